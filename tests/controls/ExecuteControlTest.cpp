// The execute control hands the text of "Execute" and "ExecuteAndWait" whole to the
// shell's "open", answers true without a call for an empty text and false when the shell
// refuses, whatever its active state.

#include "controls/ExecuteControl.h"

#include "engine/MessengerFactory.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/support/MessageWatcher.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/shell.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::MessageWatcher;
using Ravo::Omk::String;

namespace {

class ExecuteControlTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto const c = m_drives.Add('C', "fixed");
        WriteTestFile(c / "Docs" / "Readme.txt", "read me");
        m_drives.Apply();
        ASSERT_TRUE(SetCurrentDirectoryA("C:\\Docs"));
        ASSERT_TRUE(m_screen.Init());
        m_control.reset(CreateExecuteControl(String("Opener"), &m_screen, nullptr));
        ASSERT_NE(m_control, nullptr);
    }

    // The message (as a script writes it) to the control, from the screen.
    bool Send(char const* message) { return m_control->HandleMessage(MessageOf(message), &m_screen); }

    // The files the shell was asked to open since the last call, with the verb "open".
    std::vector<std::string> Opened()
    {
        std::vector<std::string> files;
        auto const opens = plat::test::ShellOpens();
        for (std::size_t index = m_seen; index < opens.size(); ++index) {
            EXPECT_EQ(opens[index].verb, "open");
            EXPECT_EQ(opens[index].showCommand, SW_SHOWNORMAL);
            EXPECT_TRUE(opens[index].parameters.empty());
            EXPECT_TRUE(opens[index].directory.empty());
            files.push_back(opens[index].file);
        }
        m_seen = opens.size();
        return files;
    }

    TemporaryDrives m_drives;
    MessageWatcher m_screen;
    std::unique_ptr<Messenger> m_control;
    std::size_t m_seen = 0;
};

TEST_F(ExecuteControlTest, HandsTheTextWholeToTheShellAndAnswersItsResult)
{
    EXPECT_EQ(m_control->GetClassName(), String("ExecuteControl"));
    struct Row {
        char const* message;
        bool result;
        std::vector<std::string> opened;
    };
    Row const rows[] = {
        // A quoted address keeps its "//", which would start a comment unquoted.
        { "Execute(\"https://example.org/a b?c=d\")", true, { "https://example.org/a b?c=d" } },
        { "ExecuteAndWait(\"mailto:anna@example.org\")", true, { "mailto:anna@example.org" } },
        { "execute(Readme.txt)", true, { "Readme.txt" } },
        { "Execute", true, {} },
        { "Execute(\"\")", true, {} },
        { "ExecuteAndWait()", true, {} },
        { "Execute(missing.txt)", false, { "missing.txt" } },
        { "Execute(\"-x https://example.org\")", false, { "-x https://example.org" } },
        { "Execute(\"ftp://example.org\")", false, { "ftp://example.org" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.message);
        EXPECT_EQ(Send(row.message), row.result);
        EXPECT_EQ(Opened(), row.opened);
    }
    EXPECT_TRUE(plat::test::ProcessStarts().empty());
    EXPECT_TRUE(m_screen.Took({}));
}

TEST_F(ExecuteControlTest, AnInactiveControlStillExecutes)
{
    ASSERT_TRUE(Send("Active(0)"));
    EXPECT_TRUE(Send("Execute(\"https://example.org/\")"));
    EXPECT_EQ(Opened(), std::vector<std::string> { "https://example.org/" });
}

TEST_F(ExecuteControlTest, IsMadeByTheFactoryUnderItsClassName)
{
    MessengerCreator const creator = MessengerFactory::FindCreator(String("ExecuteControl"));
    ASSERT_NE(creator, nullptr);
    std::unique_ptr<Messenger> const made(creator(String("Other"), &m_screen, nullptr));
    ASSERT_NE(dynamic_cast<ExecuteControl*>(made.get()), nullptr);
}

}
