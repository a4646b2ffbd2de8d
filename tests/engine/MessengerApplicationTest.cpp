/*
 * Takes the application object through its life: as root of the messenger tree, through start,
 * frames and shutdown in WinMain, and as owner of the user settings and the loaded scripts.
 * WinMain is not told which application to run and takes the registered one, so a test constructs
 * its application first. Changed settings stay in memory until a switch to another file, a save or
 * the shutdown writes them. Most storage tests use a folder tree in memory; one repeats open,
 * switch and shutdown with files on disk.
 */
#include "engine/MessengerApplication.h"

#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/engine/TestMessengerApplication.h"
#include "tests/support/MemoryStorageTest.h"
#include "tests/support/Win32StorageTest.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::MemoryNode;
using Ravo::Omk::MemoryStorageTest;
using Ravo::Omk::Path;
using Ravo::Omk::ReportingTest;
using Ravo::Omk::String;

namespace {

std::vector<unsigned char> FileBytes(std::string const& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// A missing file gives a text of its own, as several tests expect a file that exists but is empty.
std::string TextOf(MemoryNode const* file)
{
    return file ? std::string(file->data.begin(), file->data.end()) : std::string("<no file>");
}

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x400000);

TEST(MessengerApplicationTest, IsTheRootOfTheTreeAndIsRecordedWhileItExists)
{
    // Declared before the application and outside its block, so that reports can still be recorded
    // after the application is gone.
    Ravo::Omk::TestServices services;
    Messenger* orphan = nullptr;
    {
        TestMessengerApplication application;
        EXPECT_EQ(MessengerApplication::GetApplication(), &application);
        EXPECT_STREQ(application.GetClassName().CStr(), "Application");
        EXPECT_STREQ(application.GetName().CStr(), "Title");
        EXPECT_EQ(application.GetParent(), nullptr);
        EXPECT_EQ(application.GetDefiningScript(), nullptr);
        EXPECT_EQ(application.GetUserSettings(), nullptr);
        EXPECT_EQ(Ravo::Omk::Application::Registered(), &application);
        // Without a parent it is not part of the application's tree, so it survives the block and
        // the test has to delete it.
        orphan = new Messenger(String("Orphan"), nullptr, nullptr);
    }
    // An object that outlives the application finds no stores instead of a destroyed one.
    EXPECT_EQ(MessengerApplication::GetApplication(), nullptr);
    // The old value must not survive a failed GetVar, so the target starts out filled.
    String value("old");
    EXPECT_FALSE(orphan->GetVar(String("Audio"), String("Volume"), value));
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_FALSE(orphan->SetVar(String("Audio"), String("Volume"), String("1")));
    // One report for GetVar and one for SetVar.
    EXPECT_TRUE(services.TakeReports({ { MessengerError::kGeneralFailure }, { MessengerError::kGeneralFailure } }));
    delete orphan;
}

class MessengerApplicationRunTest : public ReportingTest {
protected:
    void SetUp() override
    {
        // The state of the test platform is shared by the whole program, so it is reset before
        // each test sets its own command line.
        plat::test::Reset();
        plat::test::SetCommandLine("/opt/vorlund/Vorlund");
    }
};

TEST_F(MessengerApplicationRunTest, ANameTheMessengerRefusesEndsTheStartWithExitCodeTwo)
{
    // The comma makes the name invalid, and the start is given up before a frame is run.
    TestMessengerApplication application("My,Title");
    EXPECT_EQ(WinMain(kInstance, nullptr, nullptr, SW_SHOW), 2);
    // The Win32 part was not initialised, so it did not look for its start values.
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kNameHasSeparator, "\"\",\"My,Title\"" } }));
}

TEST_F(MessengerApplicationRunTest, InitialiseChecksTheNameBeforeTheWin32Part)
{
    TestMessengerApplication application("Title");
    BasicVector<String> arguments;
    // Initialise is called directly, without the instance handle that WinMain passes. This name is
    // accepted, so the start gets as far as the Win32 part and fails there.
    EXPECT_FALSE(application.Initialise(arguments));
    EXPECT_TRUE(m_services.TakeReports({ { Ravo::Omk::Win32ApplicationError::kNoInstance } }));
}

// An application whose first frame has a child run "Terminate" and whose system teardown
// saves the user settings, as the multimedia application does.
class TerminatingApplication : public TestMessengerApplication {
public:
    // Stays at 1 if the loop ends before a second frame.
    int frames = 0;

protected:
    void UpdateSystems() override
    {
        ++frames;
        // The first child gets the message, so a test has to put one under the application before
        // WinMain; otherwise nothing here ends the run.
        if (frames == 1 && !GetChildren().empty())
            (*GetChildren().begin())->HandleMessage(MessageOf("Terminate"), this);
    }
    // A failed save becomes a failed teardown. With no settings open the save succeeds.
    bool DestroySystems() override { return SaveUserSettings(); }
};

class MessengerApplicationStorageTest : public MemoryStorageTest {
protected:
    MessengerApplicationStorageTest()
    {
        // m_application is already constructed at this point, since members are initialised before
        // the body of the constructor runs.
        plat::test::Reset();
        plat::test::SetCommandLine("/opt/vorlund/Vorlund");
        m_users = &m_hd0->AddFolder("Users");
    }

    // False if no settings are open. A success changes only the settings in memory and leaves the
    // file as it was.
    bool SetSetting(char const* key, char const* value)
    {
        return m_application.GetUserSettings() != nullptr
            && m_application.GetUserSettings()->SetValue(String("User"), String(key), String(value));
    }

    // Points into the folder tree, which owns the node.
    MemoryNode* m_users = nullptr;
    // As a member of the derived class it is destroyed before the storage of the base class, which
    // it may still use until then.
    TestMessengerApplication m_application;
};

TEST_F(MessengerApplicationStorageTest, AMissingSettingsFileIsCreatedEmpty)
{
    EXPECT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    ASSERT_NE(m_application.GetUserSettings(), nullptr);
    EXPECT_STREQ(m_application.GetUserSettings()->GetPath().FullText(true, false).CStr(), "HD0:/Users/1.ini");
    ASSERT_NE(m_users->Find(String("1.ini")), nullptr);
    // The file is there as soon as the settings are open, not only after the first save.
    EXPECT_EQ(TextOf(m_users->Find(String("1.ini"))), "");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerApplicationStorageTest, AnExistingSettingsFileIsLoaded)
{
    m_users->AddFile("1.ini", FileBytes("[User]\r\nName=Bob\r\n"));
    EXPECT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    String value;
    // The file has "User" and "Name"; sections and keys are found without regard to case.
    EXPECT_TRUE(m_application.GetUserSetting(String("user"), String("name"), value));
    EXPECT_STREQ(value.CStr(), "Bob");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerApplicationStorageTest, OpeningTheSameFileAgainChangesNothing)
{
    ASSERT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    // Kept to show that the second open leaves the same object in place. Loading the file again
    // would lose the name set below, as it has not been written yet.
    Config* const settings = m_application.GetUserSettings();
    ASSERT_TRUE(SetSetting("Name", "Bob"));
    int const writes = m_memory->Writes();
    EXPECT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    EXPECT_EQ(m_application.GetUserSettings(), settings);
    EXPECT_EQ(m_memory->Writes(), writes);
    // Still empty, so the second open did not save the change either.
    EXPECT_EQ(TextOf(m_users->Find(String("1.ini"))), "");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerApplicationStorageTest, SwitchingUsersWritesTheFirstUsersFileFirst)
{
    m_users->AddFile("2.ini", FileBytes("[User]\r\nName=Carol\r\n"));
    ASSERT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    ASSERT_TRUE(SetSetting("Name", "Bob"));
    EXPECT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/2.ini")));
    // The section is followed by an empty line, hence the second line end.
    EXPECT_EQ(TextOf(m_users->Find(String("1.ini"))), "[User]\r\nName=Bob\r\n\r\n");
    String value;
    // The same key now gives the value from 2.ini.
    EXPECT_TRUE(m_application.GetUserSetting(String("User"), String("Name"), value));
    EXPECT_STREQ(value.CStr(), "Carol");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerApplicationStorageTest, APathWithoutAResolvedFolderLeavesNoSettingsOpen)
{
    ASSERT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    ASSERT_TRUE(SetSetting("Name", "Bob"));
    Path unresolved;
    // Only the name is filled in, so the path has no folder in which the file could be opened or
    // created.
    unresolved.m_name = "3.ini";
    EXPECT_FALSE(m_application.OpenUserSettings(unresolved));
    // The earlier settings are not put back when the new ones can't be opened.
    EXPECT_EQ(m_application.GetUserSettings(), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kGeneralFailure } }));
    // The settings that were open were saved first.
    EXPECT_EQ(TextOf(m_users->Find(String("1.ini"))), "[User]\r\nName=Bob\r\n\r\n");
}

TEST_F(MessengerApplicationStorageTest, AFileThatCannotBeCreatedLeavesNoSettingsOpen)
{
    // The file does not exist yet, and a folder that can't be written to refuses to create it.
    m_users->writeable = false;
    EXPECT_FALSE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    EXPECT_EQ(m_application.GetUserSettings(), nullptr);
    EXPECT_EQ(m_users->Find(String("1.ini")), nullptr);
    // The cause is reported first, by the code below the application. How many reports that takes
    // is left open; only the last one, from the application, is fixed.
    ASSERT_GE(m_services.Reports().size(), 2u);
    EXPECT_EQ(m_services.Reports().back(), Ravo::Omk::RecordedReport(MessengerError::kGeneralFailure));
}

TEST_F(MessengerApplicationStorageTest, SavingWritesAndClosesTheSettings)
{
    // With nothing open there is nothing to save, which counts as success.
    EXPECT_TRUE(m_application.SaveUserSettings());
    ASSERT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    ASSERT_TRUE(SetSetting("Name", "Bob"));
    EXPECT_TRUE(m_application.SaveUserSettings());
    EXPECT_EQ(m_application.GetUserSettings(), nullptr);
    EXPECT_EQ(TextOf(m_users->Find(String("1.ini"))), "[User]\r\nName=Bob\r\n\r\n");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerApplicationStorageTest, AFailedSaveIsReportedAndTheSettingsAreClosedAllTheSame)
{
    ASSERT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    ASSERT_TRUE(SetSetting("Name", "Bob"));
    MemoryNode* const file = m_users->Find(String("1.ini"));
    ASSERT_NE(file, nullptr);
    // Folder and file are both locked, so that the save can neither write the file in place nor
    // put a new one beside it.
    m_users->writeable = false;
    file->writeable = false;
    EXPECT_FALSE(m_application.SaveUserSettings());
    // The settings are closed even though the change to the name was not written.
    EXPECT_EQ(m_application.GetUserSettings(), nullptr);
    ASSERT_GE(m_services.Reports().size(), 2u);
    EXPECT_EQ(m_services.Reports().back(), Ravo::Omk::RecordedReport(MessengerError::kGeneralFailure));
    // The old file is kept.
    EXPECT_EQ(TextOf(m_users->Find(String("1.ini"))), "");
}

TEST_F(MessengerApplicationStorageTest, TheRunEndsAtTerminateAndTheSettingsAreSavedOnTheWayOut)
{
    MessageLog log;
    // Replaces the fixture's application as the registered and recorded one.
    TerminatingApplication application;
    // The child to which UpdateSystems sends "Terminate".
    RecordingMessenger::Under(application, "State", log);
    ASSERT_TRUE(application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    ASSERT_TRUE(application.GetUserSettings()->SetValue(String("User"), String("Name"), String("Bob")));

    // The first frame asks for the end, the loop stops before a second one, and DestroySystems
    // then saves and closes the settings. A normal end gives 0, where a refused start gave 2.
    EXPECT_EQ(WinMain(kInstance, nullptr, nullptr, SW_SHOW), 0);
    // The frame that ran "Terminate" finished; the next one met the quit message.
    EXPECT_EQ(application.frames, 1);
    EXPECT_EQ(application.GetUserSettings(), nullptr);
    EXPECT_EQ(TextOf(m_users->Find(String("1.ini"))), "[User]\r\nName=Bob\r\n\r\n");
    EXPECT_TRUE(m_services.TakeReports({}));
}

class MessengerApplicationDiskTest : public Ravo::Omk::Win32StorageTest {
protected:
    MessengerApplicationDiskTest()
    {
        plat::test::SetCommandLine("/opt/vorlund/Vorlund");
        // m_c is the directory behind HD0:, so this file is opened below as HD0:/Users/2.ini.
        WriteTestFile(m_c / "Users" / "2.ini", "[User]\r\nName=Carol\r\n");
    }

    std::vector<std::string> UserFiles() const
    {
        std::vector<std::string> names;
        for (auto const& entry : std::filesystem::directory_iterator(m_c / "Users"))
            names.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(MessengerApplicationDiskTest, TheUserFilesOnDiskFollowOpenSwitchAndShutdown)
{
    MessageLog log;
    TerminatingApplication application;
    RecordingMessenger::Under(application, "State", log);

    ASSERT_TRUE(application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
    // Opening the settings has already created 1.ini next to the file from the constructor.
    EXPECT_EQ(UserFiles(), (std::vector<std::string> { "1.ini", "2.ini" }));
    EXPECT_EQ(ReadTestFile(m_c / "Users" / "1.ini"), "");
    ASSERT_TRUE(application.GetUserSettings()->SetValue(String("User"), String("Name"), String("Bob")));

    ASSERT_TRUE(application.OpenUserSettings(ParsedPath("HD0:/Users/2.ini")));
    // Written by the switch. This file was new when it was opened, so its text begins with the
    // section itself, unlike that of 2.ini at the end.
    EXPECT_EQ(ReadTestFile(m_c / "Users" / "1.ini"), "[User]\r\nName=Bob\r\n\r\n");
    String value;
    EXPECT_TRUE(application.GetUserSetting(String("User"), String("Name"), value));
    EXPECT_STREQ(value.CStr(), "Carol");
    // Not saved here: this change reaches the disk through the shutdown in WinMain.
    ASSERT_TRUE(application.GetUserSettings()->SetValue(String("User"), String("Name"), String("Dave")));

    EXPECT_EQ(WinMain(kInstance, nullptr, nullptr, SW_SHOW), 0);
    // A loaded file has the unnamed section in front, written as an empty line.
    EXPECT_EQ(ReadTestFile(m_c / "Users" / "2.ini"), "\r\n[User]\r\nName=Dave\r\n\r\n");
    // Saving has left no further file behind, such as a temporary one.
    EXPECT_EQ(UserFiles(), (std::vector<std::string> { "1.ini", "2.ini" }));
    EXPECT_TRUE(NoReports());
}

class GetScriptTest : public MessengerApplicationStorageTest {
protected:
    GetScriptTest()
    {
        // Common.ini exists in two places with the same section but a different class, so the
        // value read from it tells which file was loaded.
        m_hd0->AddFolder("Scripts").AddFile("Common.ini", FileBytes("[Button]\r\nClass=Button\r\n"));
        // The '(' at the end of the value is a syntax error, but only once the value is parsed as
        // fragments.
        m_hd0->AddFolder("Scripts").AddFile("Bad.ini", FileBytes("[Button]\r\nClass=Button(\r\n"));
        m_rd0->AddFolder("Disc").AddFile("Common.ini", FileBytes("[Button]\r\nClass=DiscButton\r\n"));
        // The empty name is the location of a request without an argument; "CD" is that of
        // Common.ini(CD).
        m_application.SetFolder("", "HD0:/Scripts");
        m_application.SetFolder("CD", "RD0:/Disc");
    }

    static std::string ClassOf(Script* script)
    {
        String value;
        // EXPECT does not leave the function, so the pointer is tested again before it is used. A
        // null script gives an empty class.
        EXPECT_NE(script, nullptr);
        if (script != nullptr)
            script->GetValue(String("Button"), String("Class"), value);
        return value.CStr();
    }
};

TEST_F(GetScriptTest, TheLocationArgumentReachesTheFinder)
{
    Script* const disc = m_application.GetScript(MessageOf("Common.ini(CD)"), false);
    Script* const installed = m_application.GetScript(MessageOf("Common.ini"), false);
    EXPECT_EQ(ClassOf(disc), "DiscButton");
    EXPECT_EQ(ClassOf(installed), "Button");
    // Each entry is the file name and the location as they reached the finder, with nothing behind
    // the bar if no location was given.
    EXPECT_EQ(m_application.requests, (std::vector<std::string> { "Common.ini|CD", "Common.ini|" }));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(GetScriptTest, EachFileIsLoadedOnceAndGivesTheSameScript)
{
    Script* const first = m_application.GetScript(MessageOf("Common.ini"), true);
    ASSERT_NE(first, nullptr);
    // Taken after the first load, so that the equal count below shows that neither of the next two
    // calls read a file.
    int const reads = m_memory->Reads();
    // The script loaded with true is also given to a caller that passes false.
    EXPECT_EQ(m_application.GetScript(MessageOf("Common.ini"), false), first);
    EXPECT_EQ(m_application.GetScript(MessageOf("Common.ini(Nowhere)"), false), nullptr);
    EXPECT_EQ(m_memory->Reads(), reads);
    // Both reports come from the unknown location "Nowhere": the first names the file, the second
    // has no context.
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kGeneralFailure, "Common.ini" },
                                         { MessengerError::kGeneralFailure } }));
}

TEST_F(GetScriptTest, AScriptThatDoesNotLoadIsReportedWithItsPathAndTriedAgainLater)
{
    // With true the values are parsed at load, so the open '(' makes the load fail.
    EXPECT_EQ(m_application.GetScript(MessageOf("Bad.ini"), true), nullptr);
    ASSERT_FALSE(m_services.Reports().empty());
    // The reports about the cause come earlier; the last one adds the full path of the script.
    EXPECT_EQ(m_services.Reports().back(),
              Ravo::Omk::RecordedReport(MessengerError::kGeneralFailure, "\"HD0:/Scripts/Bad.ini\""));
    // Leaves only the reports of the second call for the check at the end.
    m_services.ClearReports();
    // Not parsed at load, the same file loads; its value fails when it is first used.
    Script* const script = m_application.GetScript(MessageOf("Bad.ini"), false);
    ASSERT_NE(script, nullptr);
    // The finder was asked in both calls, so the first failure did not settle the answer to the
    // second.
    EXPECT_EQ(m_application.requests.size(), 2u);
    EXPECT_TRUE(m_services.TakeReports({}));
}

}
