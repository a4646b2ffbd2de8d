/*
 * Exercises loading, querying, walking and saving of Script through small files written to
 * HD0:/Data. A typical test puts a text there, loads it with its values parsed at once or on first
 * use, then checks the results along with the reports made on the way. Recorder flattens each
 * callback of a walk into one string, so a single comparison covers key spelling, raw value,
 * parsed fragments and order. Reports gather in m_services, so a test takes or clears the expected
 * ones before it checks its next step.
 */
#include "engine/Script.h"

#include "engine/ErrorString.h"
#include "engine/FragmentWriter.h"
#include "engine/ScriptError.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "tests/engine/ConfigFileTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Path;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

std::string Written(BasicVector<Fragment> const& fragments)
{
    String text;
    QuoteFragmentText(fragments, text);
    return text.CStr();
}

// Every call as "name=value -> fragments"; stops after `stopAfter` calls when set.
class Recorder : public Script::KeyEnumerator {
public:
    // The default of -1 never equals a number of calls, so the walk runs to its end.
    explicit Recorder(int stopAfter = -1)
        : m_stopAfter(stopAfter)
    {
    }

    bool OnKey(Script::Key& key, String const& value, BasicVector<Fragment>& fragments) override
    {
        calls.push_back(std::string(key.Name().CStr()) + "=" + value.CStr() + " -> " + Written(fragments));
        // The call is recorded before this decision, so the one that stops the walk is in the list
        // too: with a limit of 1, one entry remains.
        return int(calls.size()) != m_stopAfter;
    }

    std::vector<std::string> calls;

private:
    int m_stopAfter;
};

class ScriptTest : public ConfigFileTest {
protected:
    // Loads the text as HD0:/Data/script.txt.
    bool Load(Script& script, std::string const& text, bool parseNow)
    {
        Put("script.txt", text);
        return script.Load(DataPath("script.txt"), parseNow);
    }
};

// Graph comes twice in different case with Other in between, and Action in three spellings, so
// lookups have to join sections and ignore case to find all three lines.
std::string const kStates = "[Graph]\r\n"
                            "Action = A, 1, B\r\n"
                            "Class=Graph\r\n"
                            "action = B, 2, C\r\n"
                            "[Other]\r\n"
                            "Action=Z\r\n"
                            "[GRAPH]\r\n"
                            "ACTION=C, 3, D\r\n";

TEST_F(ScriptTest, KeepsRepeatedKeysInFileOrder)
{
    Script script;
    ASSERT_TRUE(Load(script, kStates, false));

    String value;
    // With several matching lines, the first in the file answers.
    EXPECT_TRUE(script.GetValue("graph", "ACTION", value));
    EXPECT_STREQ(value.CStr(), "A, 1, B");

    Recorder actions;
    // The callback gets each key as its own line spells it, not as the caller asked for it, and
    // the walk carries on into the second Graph section.
    EXPECT_TRUE(script.EnumerateKey("Graph", "Action", actions));
    EXPECT_EQ(actions.calls, (std::vector<std::string> { "Action=A, 1, B -> A,1,B", "action=B, 2, C -> B,2,C",
                                                         "ACTION=C, 3, D -> C,3,D" }));

    Recorder all;
    EXPECT_TRUE(script.EnumerateKeys("Graph", all));
    EXPECT_EQ(all.calls, (std::vector<std::string> { "Action=A, 1, B -> A,1,B", "Class=Graph -> Graph",
                                                     "action=B, 2, C -> B,2,C", "ACTION=C, 3, D -> C,3,D" }));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ScriptTest, SavesEveryKeyLineAndTheValueTexts)
{
    Script script;
    ASSERT_TRUE(Load(script, "top\r\n" + kStates + "[Empty]\r\n", true));
    Path const out = DataPath("out.txt");
    ASSERT_TRUE(script.Save(out));
    // The line before any header belongs to an unnamed section, written first and without a
    // header; a key without a value gains its "=". Spaces around "=" are dropped while those
    // inside a value stay. The second Graph section is folded into the first, and a blank line
    // ends each section, even an empty one.
    EXPECT_EQ(Bytes("out.txt"), "top=\r\n\r\n"
                                "[Graph]\r\nAction=A, 1, B\r\nClass=Graph\r\naction=B, 2, C\r\nACTION=C, 3, D\r\n\r\n"
                                "[Other]\r\nAction=Z\r\n\r\n"
                                "[Empty]\r\n\r\n");
    // Saving makes the target file the path of the script.
    EXPECT_STREQ(script.GetPath().FullText(true, false).CStr(), "HD0:/Data/out.txt");
}

TEST_F(ScriptTest, ParsesEveryValueAtOnceOnlyWhenAsked)
{
    std::string const text = "[S]\r\nGood=Play(1)\r\nBad=a, b, X(\r\nLater=Stop\r\n";

    Script eager;
    // The load stops at Bad, whose argument list is never closed. Good and Bad are already stored
    // by then, but Later is not, and the path stays empty because the load failed.
    EXPECT_FALSE(Load(eager, text, true));
    EXPECT_TRUE(m_services.TakeReports({ { ScriptError::kArgumentListAtEnd } }));
    EXPECT_TRUE(eager.GetPath().m_name.IsEmpty());
    String value;
    EXPECT_TRUE(eager.GetValue("S", "Good", value));
    EXPECT_TRUE(eager.GetValue("S", "Bad", value));
    EXPECT_FALSE(eager.GetValue("S", "Later", value));

    Script lazy;
    // The same text loads without a report here, since no value is parsed until its fragments are
    // asked for.
    ASSERT_TRUE(Load(lazy, text, false));
    EXPECT_TRUE(m_services.ReportsAre({}));
    EXPECT_TRUE(lazy.GetValue("S", "Later", value));
    BasicVector<Fragment>* fragments = nullptr;
    ASSERT_TRUE(lazy.GetFragments("S", "Good", fragments));
    ASSERT_NE(fragments, nullptr);
    EXPECT_EQ(Written(*fragments), "Play(1)");
}

TEST_F(ScriptTest, AValueThatDoesNotParseFailsOnEveryRequest)
{
    std::string const text = "[S]\r\nBad=a, b, X(\r\n";
    for (bool parseNow : { true, false }) {
        SCOPED_TRACE(parseNow ? "parsed at load" : "parsed on first use");
        Script script;
        // The result is ignored because it depends on the mode: parsing at load fails already
        // here. The clear that follows drops that load's report, so both modes start the requests
        // alike.
        Load(script, text, parseNow);
        m_services.ClearReports();
        for (int request = 0; request < 2; ++request) {
            BasicVector<Fragment> sentinel;
            // Starts out non-null, so the null check below proves that a failed request resets the
            // pointer.
            BasicVector<Fragment>* fragments = &sentinel;
            EXPECT_FALSE(script.GetFragments("S", "Bad", fragments));
            EXPECT_EQ(fragments, nullptr);
            EXPECT_TRUE(m_services.TakeReports({ { ScriptError::kArgumentListAtEnd } }));

            Recorder recorder;
            EXPECT_FALSE(script.EnumerateKey("S", "Bad", recorder));
            EXPECT_TRUE(recorder.calls.empty());
            // A walk adds its own report after the parser's, where a direct request leaves only
            // the parser's. The second round expects the same again: a failure is not remembered
            // as an empty result.
            EXPECT_TRUE(m_services.TakeReports({ { ScriptError::kArgumentListAtEnd }, { ScriptError::kValueDoesNotParse } }));
        }
    }
}

TEST_F(ScriptTest, AWalkStopsAtAValueThatDoesNotParse)
{
    Script script;
    ASSERT_TRUE(Load(script, "[S]\r\nA=1\r\nB=\"open\r\nC=3\r\n", false));
    Recorder recorder;
    EXPECT_FALSE(script.EnumerateKeys("S", recorder));
    // A is handed out before B is found to be bad, so a failed walk may already have made calls; C
    // is never reached.
    EXPECT_EQ(recorder.calls, std::vector<std::string> { "A=1 -> 1" });
    EXPECT_TRUE(m_services.TakeReports({ { ScriptError::kUnclosedQuotedText }, { ScriptError::kValueDoesNotParse } }));
}

TEST_F(ScriptTest, EmptyValuesAndCommentsParseToNoFragments)
{
    Script script;
    ASSERT_TRUE(Load(script, "[S]\r\nEmpty=\r\nBare\r\nNote=x // y\r\nComment=a/* */\r\nQuotes=\"\"\r\nOnly=// note\r\n", true));
    for (char const* key : { "Empty", "Bare", "Quotes", "Only" }) {
        SCOPED_TRACE(key);
        BasicVector<Fragment>* fragments = nullptr;
        ASSERT_TRUE(script.GetFragments("S", key, fragments));
        // No fragments is a success with an empty list, which callers can tell from the null of a
        // failure.
        ASSERT_NE(fragments, nullptr);
        EXPECT_TRUE(fragments->empty());
    }
    Recorder recorder;
    EXPECT_TRUE(script.EnumerateKeys("S", recorder));
    // A comment after some text stays in the value and is skipped only by the fragment parser, as
    // in "x // y" giving x. A value that starts with a comment is already empty as text, as Only
    // shows.
    EXPECT_EQ(recorder.calls, (std::vector<std::string> { "Empty= -> ", "Bare= -> ", "Note=x // y -> x",
                                                          "Comment=a/* */ -> a", "Quotes=\"\" -> ",
                                                          "Only= -> " }));
}

TEST_F(ScriptTest, HandsOutTheSameFragmentsOnEveryRequest)
{
    Script script;
    ASSERT_TRUE(Load(script, "[S]\r\nK=Play(1)\r\nK=Stop\r\n", false));
    BasicVector<Fragment>* first = nullptr;
    BasicVector<Fragment>* second = nullptr;
    ASSERT_TRUE(script.GetFragments("S", "k", first));
    ASSERT_TRUE(script.GetFragments("S", "K", second));
    // Equal pointers show that the parsed list is kept in the script and that both spellings reach
    // the same key, the first of the two K lines.
    EXPECT_EQ(first, second);
    EXPECT_EQ(Written(*first), "Play(1)");
}

TEST_F(ScriptTest, WalksStopWhenTheEnumeratorSaysSoAndNeedTheSection)
{
    Script script;
    ASSERT_TRUE(Load(script, kStates, false));

    Recorder once(1);
    // Being stopped by the enumerator still counts as success.
    EXPECT_TRUE(script.EnumerateKeys("Graph", once));
    EXPECT_EQ(once.calls.size(), 1u);
    Recorder onceOfKey(1);
    EXPECT_TRUE(script.EnumerateKey("Graph", "Action", onceOfKey));
    EXPECT_EQ(onceOfKey.calls.size(), 1u);

    Recorder none;
    // A missing key in a section that exists is a walk of zero calls and succeeds; only a missing
    // section makes a walk fail.
    EXPECT_TRUE(script.EnumerateKey("Graph", "Missing", none));
    EXPECT_FALSE(script.EnumerateKey("Missing", "Action", none));
    EXPECT_FALSE(script.EnumerateKeys("Missing", none));
    EXPECT_TRUE(none.calls.empty());

    BasicVector<Fragment> sentinel;
    BasicVector<Fragment>* fragments = &sentinel;
    EXPECT_FALSE(script.GetFragments("Graph", "Missing", fragments));
    EXPECT_EQ(fragments, nullptr);
    String value("unchanged");
    EXPECT_FALSE(script.GetValue("Missing", "Action", value));
    // A failed lookup empties the caller's string instead of leaving its old text.
    EXPECT_TRUE(value.IsEmpty());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ScriptTest, TheBaseEnumeratorWalksOn)
{
    Script script;
    ASSERT_TRUE(Load(script, kStates, false));
    Script::KeyEnumerator base;
    EXPECT_TRUE(script.EnumerateKeys("Graph", base));
}

TEST_F(ScriptTest, CollectsAStreamPerKey)
{
    Script script;
    ASSERT_TRUE(Load(script, kStates, false));
    ScriptKeyFragmentStreamEnumerator streams;
    streams.Streams().reserve(50);
    ASSERT_TRUE(script.EnumerateKey("Graph", "Action", streams));
    ASSERT_EQ(streams.Streams().size(), 3u);
    std::vector<std::string> read;
    for (FragmentStream& stream : streams.Streams()) {
        String from;
        int number = 0;
        String to;
        // Each stream holds the fragments of one line, read in their order: "A, 1, B" gives A,
        // then the number 1, then B, joined to A1B.
        stream.ReadString(from).ReadInt(number).ReadString(to);
        read.push_back(std::string(from.CStr()) + std::to_string(number) + to.CStr());
    }
    EXPECT_EQ(read, (std::vector<std::string> { "A1B", "B2C", "C3D" }));
}

TEST_F(ScriptTest, AFailedLoadLeavesNoSectionsOrOnlyTheUnnamedOne)
{
    Script script;
    ASSERT_TRUE(Load(script, kStates, true));
    // A file that can't be opened still discards the sections loaded before, while the path keeps
    // naming the last script that loaded.
    EXPECT_FALSE(script.Load(DataPath("missing.txt"), true));
    String value;
    EXPECT_FALSE(script.GetValue("Graph", "Action", value));
    EXPECT_STREQ(script.GetPath().FullText(true, false).CStr(), "HD0:/Data/script.txt");
    ASSERT_TRUE(script.Save(DataPath("out.txt")));
    EXPECT_EQ(Bytes("out.txt"), "");
    EXPECT_TRUE(m_services.ReportsAre({}));

    // An empty file does load and leaves the unnamed section, so saving writes that section's
    // blank line, where the failed load above left nothing to write.
    ASSERT_TRUE(Load(script, "", true));
    ASSERT_TRUE(script.Save(DataPath("out.txt")));
    EXPECT_EQ(Bytes("out.txt"), "\r\n");
}

}

namespace {

TEST_F(ScriptTest, ErrorContextsNameTheScriptByItsFullPath)
{
    Script script;
    ASSERT_TRUE(Load(script, "[A]\r\nB=1\r\n", false));
    ErrorString context;
    context.Append("Button").AppendScriptPath(script);
    // Context items are each put in double quotes and joined by a comma; the path includes its
    // drive.
    EXPECT_STREQ(context.CStr(), "\"Button\",\"HD0:/Data/script.txt\"");
}

}
