/*
 * Exercises the table that maps class names to creator functions, and the creation of objects from
 * script sections that relies on it. Probe creators note their arguments in a shared list, which
 * tells whether, and with which script, a creator was called. The script tests load small files,
 * let creation follow Defined keys from one to the next and then compare the noted script, the
 * tree and the reports. The table is reached through static functions and outlives a single test,
 * so what a test changes in it has to be undone before the next one.
 */
#include "engine/MessengerFactory.h"

#include "engine/ClassRegistrar.h"
#include "engine/Messenger.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactoryError.h"
#include "engine/MessengerState.h"
#include "engine/MessengerStateGraph.h"
#include "engine/ScriptError.h"
#include "tests/engine/ScriptedObjectTest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using Ravo::Omk::RecordedReport;
using Ravo::Omk::ReportingTest;
using Ravo::Omk::String;

namespace {

// What the probe creators were given, one entry per call.
struct Creation {
    std::string name;
    Messenger* parent;
    // Compared by address, and in one test asked for its path, so the script must still be loaded
    // when the entry is checked.
    Script* script;
};
// Shared by the creators and the tests. Both fixtures clear it when they are built, and the
// table-driven test clears it again for every row.
std::vector<Creation> s_creations;

// A plain Messenger, made after recording the call.
Messenger* CreateProbe(String const& name, Messenger* parent, Script* script)
{
    s_creations.push_back({name.CStr(), parent, script});
    return CreateMessenger(name, parent, script);
}

// Records the call and makes nothing, without a report.
Messenger* CreateNothing(String const& name, Messenger* parent, Script* script)
{
    // The entry lets a test tell a creator that ran and failed from one that was never called.
    s_creations.push_back({name.CStr(), parent, script});
    return nullptr;
}

// Behaves like CreateProbe but has an address of its own, so a lookup shows which of the two the
// table kept.
Messenger* CreateOther(String const& name, Messenger* parent, Script* script)
{
    return CreateProbe(name, parent, script);
}

class MessengerFactoryTest : public ReportingTest {
protected:
    MessengerFactoryTest() { s_creations.clear(); }
};

// Names match in any case, so BUTTON collides with Button: the second registration is refused and
// the first creator stays. The reports quote the name as the caller wrote it.
TEST_F(MessengerFactoryTest, RegistersClassNamesWithoutRegardToCaseAndKeepsTheFirst)
{
    ScopedClass button("Button", &CreateProbe);
    EXPECT_FALSE(MessengerFactory::Register(String("BUTTON"), &CreateOther));
    EXPECT_TRUE(m_services.TakeReports({{MessengerFactoryError::kAlreadyRegistered, "\"BUTTON\""}}));
    EXPECT_EQ(MessengerFactory::FindCreator(String("button")), &CreateProbe);
    EXPECT_EQ(MessengerFactory::FindCreator(String("BuTtOn")), &CreateProbe);

    EXPECT_FALSE(MessengerFactory::Register(String(), &CreateProbe));
    // A refused registration leaves no trace, which is why Slider counts as not registered in the
    // checks below.
    EXPECT_FALSE(MessengerFactory::Register(String("Slider"), nullptr));
    EXPECT_TRUE(m_services.TakeReports({{MessengerFactoryError::kEmptyClassName},
                                        {MessengerFactoryError::kNoCreatorGiven, "\"Slider\""}}));

    EXPECT_EQ(MessengerFactory::FindCreator(String()), nullptr);
    EXPECT_EQ(MessengerFactory::FindCreator(String("Slider")), nullptr);
    EXPECT_FALSE(MessengerFactory::Unregister(String()));
    EXPECT_FALSE(MessengerFactory::Unregister(String("Slider")));
    // Lookup and removal give the same pair of reports: first the two from FindCreator, then the
    // two from Unregister.
    EXPECT_TRUE(m_services.TakeReports({{MessengerFactoryError::kEmptyClassName},
                                        {MessengerFactoryError::kNotRegistered, "\"Slider\""},
                                        {MessengerFactoryError::kEmptyClassName},
                                        {MessengerFactoryError::kNotRegistered, "\"Slider\""}}));
}

TEST_F(MessengerFactoryTest, FindsTheEngineClassesByName)
{
    struct Row {
        char const* name;
        MessengerCreator creator;
    };
    // The test registers none of these itself; they have to be in the table already. Two are asked
    // for in another case to cover that as well.
    for (Row const& row : {Row{"Messenger", &CreateMessenger}, Row{"state", &CreateMessengerState},
                           Row{"STATEGRAPH", &CreateMessengerStateGraph}}) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MessengerFactory::FindCreator(String(row.name)), row.creator);
    }
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerFactoryTest, TheTableGoesWithItsLastClassAndComesBackWithTheNextOne)
{
    // Empties the table and fills it again afterwards, whatever the test's outcome.
    struct Emptied {
        Emptied()
        {
            for (String const& name : MessengerFactory::ClassNames()) {
                // The creator must be fetched before the name is unregistered, because afterwards
                // the table can no longer give it.
                classes.emplace_back(name, MessengerFactory::FindCreator(name));
                MessengerFactory::Unregister(name);
            }
        }
        // Runs at the end of the inner scope, and also when an ASSERT returns from the test early,
        // so the engine classes are back for the tests that follow.
        ~Emptied()
        {
            for (auto const& [name, creator] : classes)
                MessengerFactory::Register(name, creator);
        }
        std::vector<std::pair<String, MessengerCreator>> classes;
    };

    // Counted while the table is still full, for comparison with what Emptied took out and with
    // what it put back.
    std::size_t const registered = MessengerFactory::ClassNames().size();
    {
        Emptied const emptied;
        ASSERT_EQ(emptied.classes.size(), registered);
        EXPECT_TRUE(MessengerFactory::ClassNames().empty());
        EXPECT_EQ(MessengerFactory::FindCreator(String("Messenger")), nullptr);
        EXPECT_FALSE(MessengerFactory::Unregister(String("Messenger")));
        // The empty table is reported before the script is looked at: with classes registered, the
        // same null script gives the missing Class key instead.
        EXPECT_EQ(MessengerFactory::CreateFromScript(String("Intro"), nullptr, nullptr), nullptr);
        // One report each for the lookup, the removal and the creation. Asking for the class names
        // of an empty table reports nothing.
        EXPECT_TRUE(m_services.TakeReports({{MessengerFactoryError::kRegistryEmpty},
                                            {MessengerFactoryError::kRegistryEmpty},
                                            {MessengerFactoryError::kRegistryEmpty}}));

        EXPECT_TRUE(MessengerFactory::Register(String("Button"), &CreateProbe));
        EXPECT_EQ(MessengerFactory::FindCreator(String("button")), &CreateProbe);
        // Button was the only class, so the table is empty again, and the next lookup reports the
        // empty registry, not an unregistered name.
        EXPECT_TRUE(MessengerFactory::Unregister(String("BUTTON")));
        EXPECT_EQ(MessengerFactory::FindCreator(String("Button")), nullptr);
        EXPECT_TRUE(m_services.TakeReports({{MessengerFactoryError::kRegistryEmpty}}));
    }
    // Emptied has gone out of scope here, so these checks see the refilled table.
    EXPECT_EQ(MessengerFactory::ClassNames().size(), registered);
    EXPECT_NE(MessengerFactory::FindCreator(String("Messenger")), nullptr);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerFactoryTest, ARegistrarUnregistersOnlyWhatItRegistered)
{
    {
        ClassRegistrar const first(String("Floater"), &CreateProbe);
        EXPECT_STREQ(first.ClassName().CStr(), "Floater");
        {
            ClassRegistrar const second(String("FLOATER"), &CreateOther);
            // An empty class name marks a registrar whose registration was refused. Its destructor
            // must then remove nothing, or it would take away the class that the first registrar
            // still holds.
            EXPECT_TRUE(second.ClassName().IsEmpty());
            EXPECT_TRUE(m_services.TakeReports({{MessengerFactoryError::kAlreadyRegistered, "\"FLOATER\""}}));
        }
        EXPECT_EQ(MessengerFactory::FindCreator(String("floater")), &CreateProbe);
    }
    // The first registrar is gone now and has taken its class with it.
    EXPECT_EQ(MessengerFactory::FindCreator(String("floater")), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{MessengerFactoryError::kNotRegistered, "\"floater\""}}));
}

class CreateFromScriptTest : public ScriptedObjectTest {
protected:
    CreateFromScriptTest() { s_creations.clear(); }

    ScopedClass m_probe{"Probe", &CreateProbe};
    // A known class whose creator returns null, which is a different failure from a class name
    // that nobody registered.
    ScopedClass m_nothing{"Nothing", &CreateNothing};
};

// One set of script files and the expected outcome of creating an object from the section Intro of
// the first file.
struct CreationRow {
    char const* name;
    // The files, the first one holding the section that is asked for.
    std::vector<std::pair<char const*, char const*>> files;
    // The file whose Script the creator was given; null when it was not called.
    char const* madeFrom;
    // Reports together with a madeFrom file mean that the creator was called and failed; without
    // one, creation stopped before any creator ran.
    std::vector<RecordedReport> reports;
};

TEST_F(CreateFromScriptTest, FollowsDefinedKeysToTheSectionThatNamesTheClass)
{
    // The form in which the reports name each script. A cycle lists every script once in the order
    // visited: X to Y to Z and back to Y gives the three paths joined by commas.
    std::string const x = PathItem("X.ini");
    std::string const y = PathItem("Y.ini");
    std::string const z = PathItem("Z.ini");
    // A Defined key beats a Class key in the same section, whichever comes first, and is followed
    // until a section has none; that section's script goes to the creator. Section names, keys and
    // class names match in any case. A faulty Defined does not fall back to Class: an empty one,
    // or one with two fragments, ends the creation. A missing Class is reported for the script
    // where the chain ended, so in the row with X and Y it names Y although X has a Class.
    CreationRow const rows[] = {
        {"the class of the section", {{"X.ini", "[Intro]\r\nClass = Probe\r\n"}}, "X.ini", {}},
        {"a chain of two scripts",
         {{"X.ini", "[Intro]\r\nDefined = Y.ini\r\nColor = Red\r\n"}, {"Y.ini", "[Intro]\r\nclass = probe\r\n"}},
         "Y.ini",
         {}},
        {"a chain of three scripts",
         {{"X.ini", "[Intro]\r\nDefined = Y.ini\r\n"},
          {"Y.ini", "[intro]\r\nDEFINED = Z.ini\r\n"},
          {"Z.ini", "[INTRO]\r\nClass = Probe\r\n"}},
         "Z.ini",
         {}},
        {"Defined before Class in one section",
         {{"X.ini", "[Intro]\r\nClass = Nothing\r\nDefined = Y.ini\r\n"}, {"Y.ini", "[Intro]\r\nClass = Probe\r\n"}},
         "Y.ini",
         {}},
        {"a script that names itself",
         {{"X.ini", "[Intro]\r\nDefined = X.ini\r\nClass = Probe\r\n"}},
         nullptr,
         {{MessengerFactoryError::kDefinedCycle, x}}},
        {"a cycle across two scripts",
         {{"X.ini", "[Intro]\r\nDefined = Y.ini\r\n"}, {"Y.ini", "[Intro]\r\nDefined = X.ini\r\nClass = Probe\r\n"}},
         nullptr,
         {{MessengerFactoryError::kDefinedCycle, x + "," + y}}},
        {"a cycle that comes back to the second script",
         {{"X.ini", "[Intro]\r\nDefined = Y.ini\r\n"},
          {"Y.ini", "[Intro]\r\nDefined = Z.ini\r\n"},
          {"Z.ini", "[Intro]\r\nDefined = Y.ini\r\n"}},
         nullptr,
         {{MessengerFactoryError::kDefinedCycle, x + "," + y + "," + z}}},
        {"two fragments in Defined",
         {{"X.ini", "[Intro]\r\nDefined = Y.ini, Z.ini\r\n"}, {"Y.ini", "[Intro]\r\nClass = Probe\r\n"}},
         nullptr,
         {{MessengerFactoryError::kDefinedNotOneFragment, x + ",\"Intro\""}}},
        {"an empty Defined",
         {{"X.ini", "[Intro]\r\nDefined =\r\nClass = Probe\r\n"}},
         nullptr,
         {{MessengerFactoryError::kDefinedNotOneFragment, x + ",\"Intro\""}}},
        {"a Defined that does not parse",
         {{"X.ini", "[Intro]\r\nDefined = \"Y.ini\r\n"}},
         nullptr,
         {{ScriptError::kUnclosedQuotedText}, {MessengerFactoryError::kDefinedNotOneFragment, x + ",\"Intro\""}}},
        {"a Defined script that is missing",
         {{"X.ini", "[Intro]\r\nDefined = Missing.ini\r\n"}},
         nullptr,
         {{MessengerError::kGeneralFailure, "Missing.ini"},
          {MessengerError::kGeneralFailure},
          {MessengerFactoryError::kDefinedScriptUnavailable, x + ",\"Missing.ini\",\"Intro\""}}},
        {"no Class", {{"X.ini", "[Intro]\r\nColor = Red\r\n"}}, nullptr, {{MessengerFactoryError::kNoClassKey, x + ",\"Intro\""}}},
        {"no section", {{"X.ini", "[Other]\r\nClass = Probe\r\n"}}, nullptr, {{MessengerFactoryError::kNoClassKey, x + ",\"Intro\""}}},
        {"no Class at the end of the chain",
         {{"X.ini", "[Intro]\r\nDefined = Y.ini\r\nClass = Probe\r\n"}, {"Y.ini", "[Other]\r\nClass = Probe\r\n"}},
         nullptr,
         {{MessengerFactoryError::kNoClassKey, y + ",\"Intro\""}}},
        {"an empty Class",
         {{"X.ini", "[Intro]\r\nClass =\r\n"}},
         nullptr,
         {{MessengerFactoryError::kEmptyClassName, x + ",\"Intro\""}}},
        {"an unknown class",
         {{"X.ini", "[Intro]\r\nClass = NoSuchClass\r\n"}},
         nullptr,
         {{MessengerFactoryError::kNotRegistered, "\"NoSuchClass\""},
          {MessengerFactoryError::kNoCreatorForClass, x + ",\"Intro\""}}},
        {"a creator that fails",
         {{"X.ini", "[Intro]\r\nClass = Nothing\r\n"}},
         "X.ini",
         {{MessengerFactoryError::kCreatorFailed, x + ",\"Intro\""}}},
    };
    for (CreationRow const& row : rows) {
        SCOPED_TRACE(row.name);
        // Rows reuse the file name X.ini and the object name Intro, so each starts over with its
        // application and an empty list of creations. The check for no children below depends on
        // that.
        StartApplication();
        s_creations.clear();
        Script* start = nullptr;
        std::vector<std::pair<std::string, Script*>> scripts;
        for (auto const& [file, text] : row.files) {
            Script* const script = Load(file, text);
            ASSERT_NE(script, nullptr);
            scripts.emplace_back(file, script);
            // The first file loaded is where the search starts; the others are reached only
            // through Defined.
            if (start == nullptr)
                start = script;
        }
        m_application->requests.clear();
        Messenger* const object = MessengerFactory::CreateFromScript(String("Intro"), m_application.get(), start);
        EXPECT_TRUE(m_services.TakeReports(row.reports));
        // Without a creator call there must be no object, and nothing may have been added below
        // the application.
        if (row.madeFrom == nullptr) {
            EXPECT_TRUE(s_creations.empty());
            EXPECT_EQ(object, nullptr);
            EXPECT_TRUE(m_application->GetChildren().empty());
            continue;
        }
        ASSERT_EQ(s_creations.size(), 1u);
        EXPECT_EQ(s_creations[0].name, "Intro");
        EXPECT_EQ(s_creations[0].parent, m_application.get());
        // Turns the file name of the row into the loaded script. It stays null when the name is
        // not among the row's files, and the comparison below then fails.
        Script* madeFrom = nullptr;
        for (auto const& [file, script] : scripts) {
            if (file == row.madeFrom)
                madeFrom = script;
        }
        EXPECT_EQ(s_creations[0].script, madeFrom);
        // The only row that gets here with a report uses the creator that returns null, so there
        // is no object to look at.
        if (row.reports.empty()) {
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->GetParent(), m_application.get());
            EXPECT_EQ(object->GetDefiningScript(), madeFrom);
            // The object was made as Intro and is found as intro.
            EXPECT_EQ(m_application->FindMessenger(String("intro")), object);
        }
    }
}

// Defined may carry more than a file name. Common.ini(CD) reaches the application whole, as the
// file Common.ini with the argument CD, and is resolved through the folder set for CD to
// HD0:/Data/Disc/Common.ini. The comment behind it in the script is not part of the value.
TEST_F(CreateFromScriptTest, AsksTheApplicationForTheWholeDefinedFragment)
{
    m_application->SetFolder("CD", "HD0:/Data/Disc");
    m_data->AddFolder("Disc").AddFile("Common.ini", ToBytes("[Intro]\r\nClass = Probe\r\n"));
    Script* const start = Load("X.ini", "[Intro]\r\nDefined = Common.ini(CD) // on the disc\r\n");
    ASSERT_NE(start, nullptr);
    // Drops whatever loading X.ini has asked for, so that the list holds only the request made
    // during creation.
    m_application->requests.clear();

    Messenger* const object = MessengerFactory::CreateFromScript(String("Intro"), m_application.get(), start);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(m_application->requests, std::vector<std::string>{"Common.ini|CD"});
    ASSERT_EQ(s_creations.size(), 1u);
    EXPECT_STREQ(s_creations[0].script->GetPath().FullText(true, false).CStr(), "HD0:/Data/Disc/Common.ini");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(CreateFromScriptTest, WithoutAScriptTheSectionHasNoClass)
{
    EXPECT_EQ(MessengerFactory::CreateFromScript(String("Intro"), m_application.get(), nullptr), nullptr);
    // The path in the report is empty because there is no script to name.
    EXPECT_TRUE(m_services.TakeReports({{MessengerFactoryError::kNoClassKey, "\"\",\"Intro\""}}));
}

}
