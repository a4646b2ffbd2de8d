/*
 * Checks the message watcher by placing small senders under it and comparing what it received with
 * expected lists. Each test sends through real child messengers, then asks the watcher to take the
 * messages, which also empties its list. The cases cover order, the text of a failure, selection
 * by sender, and actions or failures tied to a message.
 */
#include "tests/support/MessageWatcher.h"

#include "engine/FragmentParser.h"
#include "framework/core/String.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Ravo::Omk {
namespace {

// A control stand-in under the watcher, sending to its parent as controls do.
class Sender : public ::Messenger {
public:
    Sender(char const* name, ::Messenger* parent)
        : ::Messenger(String(name), parent, nullptr)
    {
    }
    // The result is that of the send itself, so a test sees here whether the watcher let the
    // message succeed.
    bool Send(char const* text) { return SendMessage(String(text), String()); }
};

class MessageWatcherTest : public ReportingTest {
protected:
    MessageWatcher m_screen;
    Sender* Child(char const* name)
    {
        auto* const child = new Sender(name, &m_screen);
        EXPECT_TRUE(child->Init());
        return child;
    }
};

TEST_F(MessageWatcherTest, TakesTheExactSequenceAsTheScriptWritesIt)
{
    Sender* button = Child("Button");
    EXPECT_TRUE(button->Send("Pressed(2)"));
    EXPECT_TRUE(button->Send("Clicked"));
    EXPECT_TRUE(m_screen.Took({"Pressed(2)", "Clicked"}));
    // Taken means forgotten.
    EXPECT_TRUE(m_screen.Took({}));
}

TEST_F(MessageWatcherTest, AFailureNamesTheFirstDifferenceAndEachSender)
{
    Sender* button = Child("Button");
    Sender* timer = Child("Timer");
    EXPECT_TRUE(button->Send("Pressed(1)"));
    EXPECT_TRUE(timer->Send("Tick"));
    ::testing::AssertionResult const wrongOrder = m_screen.Took({"Tick", "Pressed(1)"});
    // The messages arrived as Pressed(1), Tick, so the two lists already differ at their first
    // entry. The text calls it message 1, which shows that counting starts at one.
    ASSERT_FALSE(wrongOrder);
    std::string const text = wrongOrder.message();
    EXPECT_NE(text.find("first difference is message 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Pressed(1)  from Button"), std::string::npos) << text;
    EXPECT_NE(text.find("Tick  from Timer"), std::string::npos) << text;
    // One message missing at the end is a difference too.
    EXPECT_TRUE(timer->Send("AtEnd"));
    EXPECT_FALSE(m_screen.Took({}));
}

TEST_F(MessageWatcherTest, TakesTheMessagesOfOneSenderAndKeepsTheOthers)
{
    Sender* button = Child("Button");
    Sender* timer = Child("Timer");
    EXPECT_TRUE(timer->Send("Tick"));
    EXPECT_TRUE(button->Send("Clicked"));
    EXPECT_TRUE(timer->Send("Tick"));
    // The two ticks match although Clicked arrived between them, and taking them leaves Clicked
    // for the next check.
    EXPECT_TRUE(m_screen.TookFrom("Timer", {"Tick", "Tick"}));
    EXPECT_TRUE(m_screen.Took({"Clicked"}));
}

TEST_F(MessageWatcherTest, RunsTheTestsActionAndFailsTheMessagesItIsTold)
{
    Sender* timer = Child("Timer");
    int ticks = 0;
    // The names given here differ in case from the messages sent, so the test also shows that
    // matching ignores case.
    m_screen.OnMessage("tick", [&](Fragment const&) { ++ticks; });
    m_screen.Fail("ATEND");
    EXPECT_TRUE(timer->Send("Tick"));
    EXPECT_EQ(ticks, 1);
    // A failed message reports the send's failure, as a failing screen would.
    EXPECT_FALSE(timer->Send("AtEnd"));
    m_services.ClearReports();
    // A message that was told to fail is still recorded, in its place in the sequence.
    EXPECT_TRUE(m_screen.Took({"Tick", "AtEnd"}));
}

}
}
