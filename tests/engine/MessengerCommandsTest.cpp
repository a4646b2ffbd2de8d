/*
 * Runs text commands through a live Messenger tree and checks what each one returns, reports and
 * sends on. A command text is parsed into a message, the object handles it with the state as
 * sender, and replies travel up to the state or down to the child, which write them to a shared
 * log. Failures arrive separately as reports in the test services. Log and reports both pile up
 * until a check takes them, so a step that leaves something behind makes a later check fail.
 */
#include "engine/Messenger.h"

#include "engine/MessengerError.h"
#include "tests/engine/RecordingMessenger.h"
#include "tests/engine/TestMessengerApplication.h"
#include "tests/support/MemoryStorageTest.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::MemoryStorageTest;
using Ravo::Omk::Path;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

// Takes the bytes up to the terminating null and leaves the null out, so "ab" gives two bytes.
std::vector<unsigned char> FileBytes(char const* text)
{
    return std::vector<unsigned char>(text, text + std::string(text).size());
}

// One command with its expected outcome. The replies are written as handler, message and sender,
// as in "State Reply() Object"; the object's own entry for the command is left out because Handled
// drops it.
struct CommandRow {
    char const* text;
    bool result;
    std::vector<RecordedReport> reports;
    std::vector<std::string> replies;
};

// The tree of a running screen: the application, a state that receives the replies, the
// object that runs the commands and a child of that object, all but the application
// recording what they handle. The user folder HD0:/Users exists.
class MessengerCommandsTest : public MemoryStorageTest {
protected:
    // The order matters: the platform is reset before anything uses it, and the application is
    // initialized before messengers are hung below it. Init is checked with EXPECT because the
    // ASSERT macros return from the function and cannot be used in a constructor.
    MessengerCommandsTest()
    {
        plat::test::Reset();
        m_users = &m_hd0->AddFolder("Users");
        EXPECT_TRUE(m_application.Init());
        m_state = RecordingMessenger::Under(m_application, "State", m_log);
        m_object = RecordingMessenger::Under(*m_state, "Object", m_log);
        m_child = RecordingMessenger::Under(*m_object, "Child", m_log);
    }

    // The object handles the message with the state as the sender.
    bool Run(char const* text) { return m_object->HandleMessage(MessageOf(text), m_state); }
    // Runs each row and checks its result, its reports and what the state and the child
    // handled.
    void RunRows(std::vector<CommandRow> const& rows)
    {
        for (CommandRow const& row : rows) {
            SCOPED_TRACE(row.text);
            EXPECT_EQ(Run(row.text), row.result);
            EXPECT_TRUE(m_services.TakeReports(row.reports));
            // Handled also empties the log, so the replies of one row cannot count for the next.
            EXPECT_EQ(Handled(), row.replies);
        }
    }

    // The new Users folder holds no 1.ini, yet opening it must succeed without a report, so the
    // settings start out empty. A failing ASSERT leaves only this helper, and the calling test
    // goes on.
    void OpenUserSettings()
    {
        ASSERT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/1.ini")));
        EXPECT_TRUE(m_services.TakeReports({}));
    }

    // Fails the test when the variable does not exist, so a caller that expects "" proves that the
    // variable is stored with an empty value, not that it is missing.
    std::string Variable(char const* section, char const* key)
    {
        String value;
        EXPECT_TRUE(m_application.GetVariables().GetValue(String(section), String(key), value)) << section << "/" << key;
        return value.CStr();
    }
    // Checks for presence without failing the test, for variables that are expected to be gone.
    bool HasVariable(char const* section, char const* key)
    {
        String value;
        return m_application.GetVariables().GetValue(String(section), String(key), value);
    }
    std::string UserSetting(char const* section, char const* key)
    {
        String value;
        EXPECT_NE(m_application.GetUserSettings(), nullptr);
        // EXPECT does not stop the function, and ASSERT cannot be used where a value is returned,
        // so the null pointer has to be kept out by hand.
        if (m_application.GetUserSettings() != nullptr) {
            EXPECT_TRUE(m_application.GetUserSettings()->GetValue(String(section), String(key), value))
                << section << "/" << key;
        }
        return value.CStr();
    }
    // What the state and the child handled since the last call.
    std::vector<std::string> Handled()
    {
        std::vector<std::string> handled;
        for (std::string const& entry : m_log.handled) {
            // A match of rfind at position 0 means that the entry starts with "Object ", so the
            // commands the object itself ran are skipped. "Child Y Object" stays, since there the
            // object is only the sender.
            if (entry.rfind("Object ", 0) != 0)
                handled.push_back(entry);
        }
        // Reading uses the log up: a second call straight after the first returns nothing. Both
        // lists are cleared together so that they keep describing the same messages.
        m_log.handled.clear();
        m_log.messages.clear();
        return handled;
    }

    Ravo::Omk::MemoryNode* m_users = nullptr;
    // Declared before the application and therefore destroyed after it, so the log is still there
    // while the tree is taken down.
    MessageLog m_log;
    TestMessengerApplication m_application;
    // The fixture deletes none of these three; they are plain pointers into the tree below the
    // application.
    RecordingMessenger* m_state = nullptr;
    RecordingMessenger* m_object = nullptr;
    RecordingMessenger* m_child = nullptr;
};

// Each argument names a target and holds the messages for it, so child(play, Seek(2)) is two
// sends. The object becomes the sender of what it passes on. An empty target name ends up at the
// state, just as Parent does, while a target without messages, like the last PARENT, sends nothing
// and is no error.
TEST_F(MessengerCommandsTest, MessageSendsEveryArgumentToItsTargetWhateverTheCase)
{
    EXPECT_TRUE(Run("message(child(play, Seek(2)), Parent(Done(1)), (Empty), PARENT)"));
    EXPECT_EQ(Handled(), (std::vector<std::string> { "Child play Object", "Child Seek(2) Object", "State Done(1) Object",
                                                     "State Empty Object" }));
    EXPECT_TRUE(Run("Message"));
    EXPECT_TRUE(Handled().empty());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerCommandsTest, MessageGoesOnAfterAFailedSendAndThenFails)
{
    // No messenger is called A, which gives the first report. Y still reaches the child, and only
    // after that does the command itself fail with the second report.
    EXPECT_FALSE(Run("Message(A(X), Child(Y))"));
    EXPECT_EQ(Handled(), (std::vector<std::string> { "Child Y Object" }));
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kNotFound, "\"Object\",\"A\"" },
                                         { MessengerError::kSendingFailed, "\"Object\"" } }));
}

TEST_F(MessengerCommandsTest, TagSetsOrClearsTheTag)
{
    // Only the first argument counts as the tag.
    EXPECT_TRUE(Run("Tag(Blue, ignored)"));
    EXPECT_STREQ(m_object->GetTag().CStr(), "Blue");
    EXPECT_TRUE(Run("TAG"));
    EXPECT_TRUE(m_object->GetTag().IsEmpty());
    // A tag is set again first, so that the empty parentheses have something to clear.
    EXPECT_TRUE(Run("Tag(Red)"));
    EXPECT_TRUE(Run("Tag()"));
    EXPECT_TRUE(m_object->GetTag().IsEmpty());
}

// Unlike CommandRow, this lists what the object itself handled after the If, as bare message
// texts; the loop adds the handler and the sender.
struct IfRow {
    char const* text;
    bool result;
    std::vector<std::string> handled;
    std::vector<RecordedReport> reports;
};

TEST_F(MessengerCommandsTest, IfRunsTheBranchThatTheConditionPicks)
{
    // From here on the object fails the message Bad, which serves both as a false condition and as
    // a failing branch.
    m_object->Fail("Bad");
    RecordedReport const branchFailed { MessengerError::kHandlingFailed, "\"Object\"" };
    // A condition that fails only picks the other branch, so If(Bad, Then) succeeds without a
    // report. A failing branch fails the whole If with one report. In the nested row Good
    // succeeds, so the inner If runs as an ordinary message; its own Bad fails and picks Y.
    IfRow const rows[] = {
        { "If(Good, Then, Else)", true, { "Good", "Then" }, {} },
        { "If(Bad, Then, Else)", true, { "Bad", "Else" }, {} },
        { "If(Good, Then)", true, { "Good", "Then" }, {} },
        { "If(Bad, Then)", true, { "Bad" }, {} },
        { "If(Good)", true, { "Good" }, {} },
        { "If(Good, Bad, Else)", false, { "Good", "Bad" }, { branchFailed } },
        { "If(Bad, Then, Bad)", false, { "Bad", "Bad" }, { branchFailed } },
        { "If(Good, If(Bad, X, Y))", true, { "Good", "If(Bad,X,Y)", "Bad", "Y" }, {} },
        { "If", true, {}, {} },
    };
    for (IfRow const& row : rows) {
        SCOPED_TRACE(row.text);
        // This test reads the log directly instead of through Handled, so it has to clear it for
        // each row.
        m_log.handled.clear();
        EXPECT_EQ(Run(row.text), row.result);
        // Every message, the condition and the branch included, came from the state.
        std::vector<std::string> expected { std::string("Object ") + Written(MessageOf(row.text)) + " State" };
        for (std::string const& message : row.handled)
            expected.push_back("Object " + message + " State");
        // The If comes first, as it is logged before its condition runs. Written gives the text
        // without the spaces after commas, so the log holds If(Good,Then,Else).
        EXPECT_EQ(m_log.handled, expected);
        EXPECT_TRUE(m_services.TakeReports(row.reports));
    }
}

TEST_F(MessengerCommandsTest, SetVarGetVarAndRemVarWorkOnTheVariables)
{
    // The key stands in front and its section in parentheses: Volume(Audio) is the key Volume in
    // the section Audio. Without a value the variable is stored empty, and without parentheses it
    // belongs to the section with the empty name.
    EXPECT_TRUE(Run("SetVar(Volume(Audio), 80)"));
    EXPECT_TRUE(Run("SetVar(Muted(Audio))"));
    EXPECT_TRUE(Run("SetVar(Loose, \" padded \")"));
    EXPECT_EQ(Variable("Audio", "Volume"), "80");
    EXPECT_EQ(Variable("audio", "MUTED"), "");
    EXPECT_EQ(Variable("", "Loose"), " padded ");

    EXPECT_TRUE(Run("GetVar(VolumeIs, Volume(Audio))"));
    EXPECT_TRUE(Run("GetVar(LooseIs, Loose)"));
    // The reply carries the value as its argument. The padded value is written in quotes because
    // its outer spaces would be lost otherwise; 80 needs none.
    EXPECT_EQ(Handled(), (std::vector<std::string> { "State VolumeIs(80) Object", "State LooseIs(\" padded \") Object" }));

    EXPECT_TRUE(Run("RemVar(Volume(Audio))"));
    EXPECT_FALSE(HasVariable("Audio", "Volume"));
    // Removing a variable that is already gone succeeds and reports nothing.
    EXPECT_TRUE(Run("RemVar(Volume(Audio))"));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerCommandsTest, VariableCommandsReportEmptyKeysAndMissingValues)
{
    RecordedReport const emptyReplyKey { MessengerError::kEmptyVariableKey, "\"Object\",\"\",\"\"" };
    // Commands with too few arguments succeed and do nothing. A missing variable is reported but
    // still answered, with an empty value, while an empty key fails without a reply. For GetVar
    // that report shows the section as empty too, although the row names Audio.
    std::vector<CommandRow> const rows = {
        { "SetVar((Audio), 1)", false, { { MessengerError::kEmptyVariableKey, "\"Object\",\"Audio\",\"\",\"1\"" } }, {} },
        { "SetVar", true, {}, {} },
        { "GetVar(Reply, Missing(Audio))", true, { { MessengerError::kVariableMissing, "\"Object\",\"Audio\",\"Missing\"" } },
          { "State Reply() Object" } },
        { "GetVar(Reply, (Audio))", false, { emptyReplyKey }, {} },
        { "GetVar(Reply)", true, {}, {} },
        { "GetVar", true, {}, {} },
        { "RemVar(Missing(Audio))", true, {}, {} },
    };
    RunRows(rows);
    // The refused SetVar must not have left an entry under the empty key.
    EXPECT_FALSE(HasVariable("Audio", ""));
}

TEST_F(MessengerCommandsTest, UserSettingCommandsWithoutOpenSettingsReportTheGeneralFailure)
{
    RecordedReport const none { MessengerError::kGeneralFailure };
    RecordedReport const notStored { MessengerError::kStoringUserSettingFailed, "\"Object\"" };
    // With no settings open, reading and removing succeed with one general report, while storing
    // fails and adds a second report that names the object.
    std::vector<CommandRow> const rows = {
        { "GetUserSetting(Reply, Name(User))", true, { none }, { "State Reply() Object" } },
        { "SetUserSetting(Name(User), Bob)", false, { none, notStored }, {} },
        { "RemUserSetting(Name(User))", true, { none }, {} },
        { "CopyVarToUser(Name(User), Name(Temp))", false, { none, notStored }, {} },
        { "CopyUserToVar(Name(User), Name(Temp))", true, { none }, {} },
    };
    RunRows(rows);
    // The last row copied the unreadable setting as an empty value, so the variable now exists.
    EXPECT_EQ(Variable("Temp", "Name"), "");
}

TEST_F(MessengerCommandsTest, UserSettingCommandsWorkOnTheOpenSettings)
{
    OpenUserSettings();
    EXPECT_TRUE(Run("SetUserSetting(Name(User), Bob)"));
    EXPECT_TRUE(Run("SetUserSetting(Empty(User))"));
    EXPECT_EQ(UserSetting("User", "Name"), "Bob");
    EXPECT_EQ(UserSetting("User", "Empty"), "");
    EXPECT_TRUE(Run("GetUserSetting(NameIs, Name(User))"));
    EXPECT_EQ(Handled(), (std::vector<std::string> { "State NameIs(Bob) Object" }));
    EXPECT_TRUE(Run("RemUserSetting(Name(User))"));
    // The second removal finds nothing and is still no error. The rows below rely on Name being
    // gone.
    EXPECT_TRUE(Run("RemUserSetting(Name(User))"));
    EXPECT_TRUE(m_services.TakeReports({}));

    // An empty key is reported differently by the two commands: storing uses the user setting
    // error with section and value, reading uses the variable key error with both names empty.
    std::vector<CommandRow> const rows = {
        { "SetUserSetting((User), Bob)", false,
          { { MessengerError::kEmptyUserSettingKey, "\"Object\",\"User\",\"\",\"Bob\"" } }, {} },
        { "GetUserSetting(Reply, Name(User))", true,
          { { MessengerError::kUserSettingMissing, "\"Object\",\"User\",\"Name\"" } }, { "State Reply() Object" } },
        { "GetUserSetting(Reply, (User))", false, { { MessengerError::kEmptyVariableKey, "\"Object\",\"\",\"\"" } }, {} },
        { "GetUserSetting(Reply)", true, {}, {} },
    };
    RunRows(rows);
}

TEST_F(MessengerCommandsTest, CopiesTakeTheUserSettingFirstAndTheVariableSecond)
{
    OpenUserSettings();
    ASSERT_TRUE(Run("SetVar(Name(Temp), Alice)"));
    ASSERT_TRUE(Run("SetUserSetting(Level(User), 3)"));

    // The user setting is the first argument in both directions, so here it is the destination and
    // in CopyUserToVar below it is the source.
    EXPECT_TRUE(Run("CopyVarToUser(Name(User), Name(Temp))"));
    EXPECT_EQ(UserSetting("User", "Name"), "Alice");
    EXPECT_EQ(Variable("Temp", "Name"), "Alice");
    EXPECT_TRUE(Run("CopyUserToVar(Level(User), Level(Temp))"));
    EXPECT_EQ(Variable("Temp", "Level"), "3");
    // A missing variable copies as an empty value without a report.
    EXPECT_TRUE(Run("CopyVarToUser(Level(User), Missing(Temp))"));
    EXPECT_EQ(UserSetting("User", "Level"), "");
    EXPECT_TRUE(m_services.TakeReports({}));

    std::vector<CommandRow> const rows = {
        { "CopyUserToVar((User), Name(Temp))", false,
          { { MessengerError::kEmptyUserSettingKey, "\"Object\",\"User\",\"\"" } }, {} },
        { "CopyVarToUser((User), Name(Temp))", false,
          { { MessengerError::kEmptyUserSettingKey, "\"Object\",\"User\",\"\"" } }, {} },
        { "CopyUserToVar(Name(User), (Temp))", false,
          { { MessengerError::kEmptyVariableKey, "\"Object\",\"Temp\",\"\"" } }, {} },
        { "CopyVarToUser(Name(User), (Temp))", false,
          { { MessengerError::kEmptyVariableKey, "\"Object\",\"Temp\",\"\"" } }, {} },
        { "CopyUserToVar(Name(User))", true, {}, {} },
        // A missing user setting is reported and copies as an empty value.
        { "CopyUserToVar(Missing(User), Name(Temp))", true,
          { { MessengerError::kUserSettingMissing, "\"Object\",\"User\",\"Missing\"" } }, {} },
    };
    RunRows(rows);
    // Alice was still stored here until the last row overwrote it with the empty value.
    EXPECT_EQ(Variable("Temp", "Name"), "");
}

// Refuses every store without a report of its own.
class RefusingMessenger : public Messenger {
public:
    using Messenger::Messenger;
    bool SetVar(String const&, String const&, String const&) override { return false; }
    bool SetUserSetting(String const&, String const&, String const&) override { return false; }
};

// The commands store through the virtual SetVar and SetUserSetting, so an override decides the
// result. When it returns false, the command adds the report, since the override makes none.
// CopyVarToUser ends in SetUserSetting and therefore gives the user setting error.
TEST_F(MessengerCommandsTest, CommandsUseTheObjectsOwnStoreOperations)
{
    OpenUserSettings();
    auto* const refusing = new RefusingMessenger(String("Refusing"), m_state, nullptr);
    ASSERT_TRUE(refusing->Init());
    auto const run = [&](char const* text) { return refusing->HandleMessage(MessageOf(text), m_state); };
    EXPECT_FALSE(run("SetVar(Volume(Audio), 1)"));
    EXPECT_FALSE(run("SetUserSetting(Name(User), Bob)"));
    EXPECT_FALSE(run("CopyVarToUser(Name(User), Name(Temp))"));
    EXPECT_TRUE(m_services.TakeReports({ { MessengerError::kStoringVariableFailed, "\"Refusing\"" },
                                         { MessengerError::kStoringUserSettingFailed, "\"Refusing\"" },
                                         { MessengerError::kStoringUserSettingFailed, "\"Refusing\"" } }));
    // The copy into a variable writes the store directly.
    ASSERT_TRUE(Run("SetUserSetting(Name(User), Bob)"));
    EXPECT_TRUE(run("CopyUserToVar(Name(User), Name(Temp))"));
    EXPECT_EQ(Variable("Temp", "Name"), "Bob");
}

// Stored text that looks like commands must reach the receiver as one plain argument. If it were
// pasted into the reply and parsed again, x),Terminate( would close the reply early and start a
// command of its own.
TEST_F(MessengerCommandsTest, AStoredValueComesBackAsOneArgumentUnchanged)
{
    OpenUserSettings();
    struct Row {
        char const* stored;
        char const* argument;
    } const rows[] = {
        { "x),Terminate(", "x),Terminate(" },
        { "x),Message(Parent(SetVar(Owned(Temp), 1)))", "x),Message(Parent(SetVar(Owned(Temp), 1)))" },
        { "say \"hi\"", "say \"hi\"" },
        { "\"", "\"" },
        { "a, b // not a comment", "a, b // not a comment" },
        // A padded value is kept in quotes by the settings file; the quotes are not part of it.
        { "\" padded\"", " padded" },
        { "", "" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.stored);
        // Both stores are filled directly, so the raw text does not pass through the command
        // parser on its way in.
        ASSERT_TRUE(m_application.GetVariables().SetValue(String("Temp"), String("Value"), String(row.stored)));
        ASSERT_TRUE(m_application.GetUserSettings()->SetValue(String("User"), String("Value"), String(row.stored)));
        EXPECT_TRUE(Run("GetVar(Reply, Value(Temp))"));
        EXPECT_TRUE(Run("GetUserSetting(Reply, Value(User))"));
        // The log holds the object's GetVar, the state's Reply, the object's GetUserSetting and
        // the state's second Reply, so the replies are at 1 and 3. The ASSERT keeps those indexes
        // in range.
        ASSERT_EQ(m_log.messages.size(), 4u);
        for (std::size_t i : { 1, 3 }) {
            Fragment const& reply = m_log.messages[i];
            EXPECT_EQ(std::string(reply.Text().Data(), reply.Text().Length()), "Reply");
            ASSERT_EQ(reply.Children().size(), 1u);
            SubString const& argument = reply.Children().front().Text();
            EXPECT_EQ(std::string(argument.Data(), argument.Length()), row.argument);
            // Nested parentheses in the value must not have become child fragments.
            EXPECT_TRUE(reply.Children().front().Children().empty());
        }
        m_log.messages.clear();
        m_log.handled.clear();
    }
    EXPECT_TRUE(m_services.TakeReports({}));
    // Owned is what the embedded SetVar would have stored. The frame is run because Terminate
    // takes effect only at the next pump, so checking the quit request right away would prove
    // nothing.
    EXPECT_FALSE(HasVariable("Temp", "Owned"));
    m_application.RunFrame();
    EXPECT_FALSE(m_application.IsQuitRequested());
}

TEST_F(MessengerCommandsTest, AnEditedSettingsFileCannotAddCommandsToTheReply)
{
    // The text is put into the file itself, so it is read by the settings loader and has never
    // been through a command.
    m_users->AddFile("2.ini", FileBytes("[User]\r\nName=x),Terminate(\r\nPadded=\" abc\"\r\n"));
    ASSERT_TRUE(m_application.OpenUserSettings(ParsedPath("HD0:/Users/2.ini")));
    EXPECT_TRUE(Run("GetUserSetting(NameIs, Name(User))"));
    EXPECT_TRUE(Run("GetUserSetting(PaddedIs, Padded(User))"));
    // The quotes belong to the written form of the reply and show that each value is a single
    // argument.
    EXPECT_EQ(Handled(), (std::vector<std::string> { "State NameIs(\"x),Terminate(\") Object", "State PaddedIs(\" abc\") Object" }));
    m_application.RunFrame();
    EXPECT_FALSE(m_application.IsQuitRequested());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerCommandsTest, TerminateAsksToQuitAndTheHandlingGoesOn)
{
    BasicVector<Fragment> messages;
    // The list parses into three messages, so the two behind Terminate can show that handling is
    // not cut short.
    ASSERT_TRUE(ParseFragments(String("Terminate, Tag(After), Message(Parent(Done))"), messages));
    EXPECT_TRUE(m_object->HandleMessages(messages, m_state));
    EXPECT_STREQ(m_object->GetTag().CStr(), "After");
    EXPECT_EQ(Handled(), (std::vector<std::string> { "State Done Object" }));
    EXPECT_FALSE(m_application.IsQuitRequested());
    // The next pump meets the quit message.
    m_application.RunFrame();
    EXPECT_TRUE(m_application.IsQuitRequested());
    EXPECT_TRUE(m_application.ExitFlag());
    EXPECT_TRUE(m_services.TakeReports({}));
}

}
