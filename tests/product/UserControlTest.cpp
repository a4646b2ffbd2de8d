// The user accounts on a user folder of real files: the bytes of a new account, the
// numbering, login, listing and deletion, and the names and files that are refused.

#include "product/UserControl.h"

#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "framework/storage/Path.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/engine/TestMessengerApplication.h"
#include "tests/product/FolderUserControl.h"
#include "tests/support/ApplicationFixture.h"
#include "tests/support/MessageWatcher.h"
#include "tests/support/Win32StorageTest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using Ravo::Omk::MessageWatcher;
using Ravo::Omk::Path;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

namespace fs = std::filesystem;

RecordedReport const kFailure { MessengerError::kGeneralFailure };

// Each test sends text messages to one control and checks three things: the files in the user
// folder, the settings the application holds, and the reports raised. Names travel through
// application variables, never in the message itself. Send expects true even where an operation
// fails, so a failure shows only in the reports or the unchanged state.
class UserControlTest : public Ravo::Omk::Win32StorageTest {
protected:
    UserControlTest()
    {
        // The directory must exist before the control is used on it; the test that removes it
        // later shows login failing without it. The same directory is reached as m_c / "User" by
        // the file helpers and as HD0:/User by the control.
        fs::create_directories(m_c / "User");
        m_folder = ParsedPath("HD0:/User");
        EXPECT_TRUE(m_screen.Init());
        m_users = new FolderUserControl(&m_screen, &m_script, &m_folder);
        EXPECT_TRUE(m_users->Init());
    }

    // The body of a destructor runs before members and bases are destroyed, so the application is
    // still whole when the current user's settings are saved.
    ~UserControlTest() override { m_application.SaveUserSettings(); }

    // Sends the message to the control (it always answers true).
    void Send(std::string const& message)
    {
        EXPECT_TRUE(m_users->HandleMessage(MessageOf(message.c_str()), &m_screen)) << message;
    }
    // Logs in the name through the variable Name(Login).
    void Login(std::string const& name)
    {
        // The message form puts the key first and the section in parentheses: section "Login" with
        // key "Name" is written Name(Login).
        m_application.GetVariables().SetValue(String("Login"), String("Name"), String(name.c_str()));
        Send("SetUserVar(Name(Login))");
    }
    void Delete(std::string const& name)
    {
        m_application.GetVariables().SetValue(String("Login"), String("Name"), String(name.c_str()));
        Send("DeleteUserVar(Name(Login))");
    }
    // The logged-in user's name through GetUserVar, "-" when it fails.
    std::string Current()
    {
        // The dash is stored first because a failed GetUserVar leaves the variable as it was;
        // without it, a name from an earlier call would pass for the current one.
        m_application.GetVariables().SetValue(String("Out"), String("Current"), String("-"));
        Send("GetUserVar(Current(Out))");
        String name;
        m_application.GetVariables().GetValue(String("Out"), String("Current"), name);
        return name.CStr();
    }
    // The names of the files of the user folder, sorted.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (auto const& entry : fs::directory_iterator(m_c / "User"))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order, so the names are sorted before comparison.
        // The order is by characters, not by number: "10.ini" would come before "2.ini".
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string Bytes(char const* file) const { return ReadTestFile(m_c / "User" / file); }
    void Put(char const* file, std::string const& bytes) const { WriteTestFile(m_c / "User" / file, bytes); }

    // Declared before the watcher, which takes its address; members are built in this order and
    // destroyed in reverse, so the application outlives the watcher.
    TestMessengerApplication m_application;
    MessageWatcher m_screen { "Screen", &m_application };
    Script m_script;
    Path m_folder;
    UserControl* m_users = nullptr;
};

TEST_F(UserControlTest, ANewAccountIsItsNameAloneInTheFirstFreeNumber)
{
    Login("Anna");
    EXPECT_EQ(Files(), (std::vector<std::string> { "0.ini" }));
    EXPECT_EQ(Bytes("0.ini"), "User=Anna\r\n\r\n");
    EXPECT_EQ(Current(), "Anna");
    EXPECT_TRUE(NoReports());
}

TEST_F(UserControlTest, NumbersFreedAreTakenAgainAndAFileWithoutAUserIsKept)
{
    Put("0.ini", "User=Anna\r\n\r\n");
    Put("2.ini", "User=Bert\r\n\r\n");
    Put("3.ini", "[Other]\r\nKey=1\r\n\r\n");
    Login("Carl");
    // With 0, 2 and 3 in use, the gap at 1 is filled first. The next account gets 4, because 3.ini
    // occupies its number even though it names no user.
    EXPECT_EQ(Bytes("1.ini"), "User=Carl\r\n\r\n");
    Login("Dora");
    EXPECT_EQ(Bytes("4.ini"), "User=Dora\r\n\r\n");
    EXPECT_EQ(Bytes("3.ini"), "[Other]\r\nKey=1\r\n\r\n");
    EXPECT_EQ(Files(), (std::vector<std::string> { "0.ini", "1.ini", "2.ini", "3.ini", "4.ini" }));
    EXPECT_TRUE(NoReports());
}

TEST_F(UserControlTest, NamesDifferInCaseButNotInTrailingBlanks)
{
    Login("Anna");
    Login("anna");
    Login("Anna  ");
    // The padded name found the account in 0.ini again: the current name comes back without its
    // blanks, and no third file appears.
    EXPECT_EQ(Current(), "Anna");
    EXPECT_EQ(Files(), (std::vector<std::string> { "0.ini", "1.ini" }));
    EXPECT_EQ(Bytes("1.ini"), "User=anna\r\n\r\n");
    // The name that logged in is the one that deletes.
    Delete("anna ");
    EXPECT_EQ(Files(), (std::vector<std::string> { "0.ini" }));
    EXPECT_TRUE(NoReports());
}

TEST_F(UserControlTest, LoggingInTheCurrentUserAgainTouchesNothing)
{
    Login("Anna");
    // This changes only the settings in memory. A save at the second login would put a [Game]
    // section in the file, and a reload would lose the 3, so the checks below tell both apart from
    // doing nothing.
    m_application.GetUserSettings()->SetValue(String("Game"), String("Level"), String("3"));
    auto const written = fs::last_write_time(m_c / "User" / "0.ini");
    Login("Anna");
    EXPECT_EQ(fs::last_write_time(m_c / "User" / "0.ini"), written);
    EXPECT_EQ(Bytes("0.ini"), "User=Anna\r\n\r\n");
    // The settings in memory are the same ones, the change unsaved.
    String level;
    EXPECT_TRUE(m_application.GetUserSettings()->GetValue(String("Game"), String("Level"), level));
    EXPECT_EQ(level, String("3"));
}

TEST_F(UserControlTest, ASwitchSavesTheFirstUserBeforeLoadingTheSecond)
{
    Put("0.ini", "User=Bert\r\n\r\n[Game]\r\nLevel=7\r\n\r\n");
    Login("Anna");
    m_application.GetUserSettings()->SetValue(String("Game"), String("Level"), String("3"));
    Login("Bert");
    // Bert's file already holds number 0, so Anna was given 1. Her level of 3 was never saved
    // explicitly; the switch wrote it.
    EXPECT_EQ(Bytes("1.ini"), "User=Anna\r\n\r\n[Game]\r\nLevel=3\r\n\r\n");
    String level;
    EXPECT_TRUE(m_application.GetUserSettings()->GetValue(String("Game"), String("Level"), level));
    EXPECT_EQ(level, String("7"));
    EXPECT_EQ(Current(), "Bert");
}

TEST_F(UserControlTest, DeletingTheCurrentUserSavesItAndLeavesNoUser)
{
    Login("Anna");
    Login("Bert");
    m_application.GetUserSettings()->SetValue(String("Game"), String("Level"), String("3"));
    Delete("Bert");
    EXPECT_EQ(m_application.GetUserSettings(), nullptr);
    EXPECT_EQ(Files(), (std::vector<std::string> { "0.ini" }));
    EXPECT_TRUE(NoReports());
    EXPECT_EQ(Current(), "-");
    // The failed GetUserVar left one report behind; taking it here lets the NoReports at the end
    // cover the deletions that follow.
    EXPECT_TRUE(TakeCause(kFailure));
    // An unknown name, and another user than the current one.
    Login("Anna");
    Delete("Nobody");
    EXPECT_EQ(Current(), "Anna");
    Login("Carl");
    Delete("Anna");
    EXPECT_EQ(Current(), "Carl");
    // Carl took number 1, freed by Bert's deletion. Deleting Anna then removes 0.ini and leaves
    // Carl logged in.
    EXPECT_EQ(Files(), (std::vector<std::string> { "1.ini" }));
    EXPECT_EQ(Bytes("1.ini"), "User=Carl\r\n\r\n");
    EXPECT_TRUE(NoReports());
}

TEST_F(UserControlTest, TheListGivesEachNameInTheVariableAtItsMessage)
{
    Put("0.ini", "User=Bert\r\n\r\n");
    Put("1.ini", "[Other]\r\nKey=1\r\n\r\n");
    Put("2.INI", "User=Anna\r\n\r\n");
    Put("10.ini", "User=Carl\r\n\r\n");
    Put("notes.txt", "User=Nobody\r\n");
    std::vector<std::string> names;
    // The name is read inside the handler because the same variable is used for each user; after
    // the listing it would no longer show the earlier names.
    m_screen.OnMessage("User", [&](Fragment const&) {
        String name;
        m_application.GetVariables().GetValue(String("List"), String("Name"), name);
        names.push_back(name.CStr());
    });
    Send("ListUsersVar(Name(List))");
    // Five files give three messages: 1.ini has no user entry and notes.txt has another extension,
    // while the upper-case 2.INI counts. As text, "10.INI" sorts before "2.INI", which puts Carl
    // ahead of Anna.
    EXPECT_TRUE(m_screen.Took({ "User", "User", "User" }));
    // The listing's order: the names upper-cased, then compared by their bytes.
    EXPECT_EQ(names, (std::vector<std::string> { "Bert", "Carl", "Anna" }));
    EXPECT_TRUE(NoReports());
}

TEST_F(UserControlTest, AFileThatDoesNotLoadEndsTheListButNotTheLogin)
{
    Put("0.ini", "User=Anna\r\n\r\n");
    // "User=" and the line end add 7 bytes to the value, so this file is 7 bytes over the bound.
    // The later one shortens the value by 7 and meets the bound exactly.
    Put("1.ini", "User=" + std::string(UserControl::kMaxUserFileSize, 'x') + "\r\n");
    Put("2.ini", "User=Bert\r\n\r\n");
    Send("ListUsersVar(Name(List))");
    // Only Anna is announced: the listing stops at 1.ini and never reaches Bert in 2.ini. The
    // login below does search past the same file.
    EXPECT_TRUE(m_screen.Took({ "User" }));
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kGeneralFailure, "1.ini" } }));

    Login("Bert");
    EXPECT_EQ(Current(), "Bert");
    EXPECT_EQ(Files(), (std::vector<std::string> { "0.ini", "1.ini", "2.ini" }));
    // The large file was reported, and passed over.
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kGeneralFailure, "1.ini" } }));
    // A file of exactly the bound is read.
    Put("1.ini", "User=" + std::string(UserControl::kMaxUserFileSize - 7, 'x') + "\r\n");
    Send("ListUsersVar(Name(List))");
    EXPECT_TRUE(m_screen.Took({ "User", "User", "User" }));
    EXPECT_TRUE(NoReports());
}

TEST_F(UserControlTest, NamesThatCouldBreakACommandLineAreRefused)
{
    // Refused are empty or blank names, a leading blank, a quote, a trailing backslash and control
    // characters. Each must raise its report and leave no user logged in.
    for (char const* name : { "", "   ", " Anna", "A\"B", "A\\", "A\tB", "A\x7F" }) {
        SCOPED_TRACE(name);
        Login(name);
        EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kGeneralFailure, "User" } }));
        EXPECT_EQ(m_application.GetUserSettings(), nullptr);
    }
    EXPECT_EQ(Files(), std::vector<std::string> {});
    // Allowed: what the login entry lets through, and more; each comes back from its file.
    for (char const* name : { "Anna 2", "O'Neil", "A.b=c[d]", "A;b//c/*d#e", "\xC4rger" }) {
        Login(name);
        Login(name);
    }
    // Five names logged in twice give five files, so no repeat created a second account.
    EXPECT_EQ(Files().size(), 5u);
    EXPECT_EQ(Current(), "\xC4rger");
    EXPECT_TRUE(NoReports());
}

TEST_F(UserControlTest, AMissingVariableOrFolderFailsTheOperationButNotTheMessage)
{
    Send("SetUserVar(Missing(Login))");
    EXPECT_FALSE(m_services.Reports().empty());
    // The reports of the missing variable are dropped here so that the next check sees only the
    // failure of GetUserVar, which has no user to name.
    m_services.ClearReports();
    Send("GetUserVar(Current(Out))");
    EXPECT_TRUE(TakeCause(kFailure));
    // Without an argument nothing happens.
    Send("SetUserVar");
    EXPECT_TRUE(NoReports());

    fs::remove_all(m_c / "User");
    Login("Anna");
    Send("ListUsersVar(Name(List))");
    EXPECT_FALSE(m_services.Reports().empty());
    EXPECT_EQ(m_application.GetUserSettings(), nullptr);
}

TEST_F(UserControlTest, TheFactoryMakesTheControlOnlyFromAScript)
{
    // A null script yields no control at all, rather than one that fails later.
    EXPECT_EQ(CreateUserControl(String("Bare"), &m_screen, nullptr), nullptr);
    std::unique_ptr<Messenger> const made(CreateUserControl(String("Made"), &m_screen, &m_script));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassName(), String("UserControl"));
}

}

namespace {

// The accounts in the user folder of the started application, kept across the shut-down.
TEST_F(ApplicationTest, AccountsLiveInTheApplicationsUserFolder)
{
    ASSERT_TRUE(Start());
    Script script;
    // No folder is passed here, unlike in the fixture above, so the control works on the
    // application's own user folder.
    auto* const users = new UserControl(String("Users"), m_application.get(), &script);
    ASSERT_TRUE(users->Init());
    m_application->GetVariables().SetValue(String("Login"), String("Name"), String("Anna"));
    EXPECT_TRUE(users->HandleMessage(MessageOf("SetUserVar(Name(Login))"), nullptr));
    // An assertion rather than an expectation, since the next line dereferences the settings.
    ASSERT_NE(m_application->GetUserSettings(), nullptr);
    m_application->GetUserSettings()->SetValue(String("Game"), String("Level"), String("2"));
    EXPECT_TRUE(Stop());
    // The level was set after the login and nothing in the test saves it, so its presence in the
    // file shows that stopping the application writes the current user's settings.
    EXPECT_EQ(ReadTestFile(m_c / "User" / "0.ini"), "User=Anna\r\n\r\n[Game]\r\nLevel=2\r\n\r\n");
}

}
