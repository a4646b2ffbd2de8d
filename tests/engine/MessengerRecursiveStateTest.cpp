/*
 * Tests a state that runs a whole sub-graph while it is the current state of an outer graph, and
 * turns the end state reached there into an event of the outer graph. Script text goes in as
 * chapter.ini, objects are built from it, and the reports are compared with an expected list, the
 * cause first. The fixture keeps the outer graph in m_main, which Make replaces and Chapter reads,
 * so Make has to succeed before Chapter is used. Events are signalled as keys, the script's number
 * plus 256, and an Update of the outer graph then moves both graphs. Further tests cover refused
 * scripts, limits on nesting and states made without a script.
 */
#include "engine/MessengerRecursiveState.h"

#include "engine/MessengerError.h"
#include "engine/MessengerFactoryError.h"
#include "engine/MessengerRecursiveStateError.h"
#include "engine/MessengerStateGraph.h"
#include "engine/MessengerStateGraphError.h"
#include "engine/ScriptError.h"
#include "tests/engine/ScriptedObjectTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::RecordedReport;
using Ravo::Omk::StateGraph;
namespace StateGraphError = Ravo::Omk::StateGraphError;
using Ravo::Omk::String;

namespace {

// The outer graph Main runs the sub-graph Sub inside its state Chapter; Sub's end states
// Won and Lost map to the outer events 2 and 3, Stray has no mapping.
std::string const kChapter = "[Main]\r\n"
                             "Class = StateGraph\r\n"
                             "StartState = Intro\r\n"
                             "State = Chapter\r\n"
                             "EndState = Done\r\n"
                             "EndState = Aborted\r\n"
                             "Action = Intro, 0, Chapter\r\n"
                             "Action = Chapter, 2, Done\r\n"
                             "Action = Chapter, 3, Aborted\r\n"
                             "[Chapter]\r\n"
                             "Class = RecursiveState\r\n"
                             "Graph = Sub\r\n"
                             "Graph = Ignored\r\n"
                             "AutoProgress = Won, 2\r\n"
                             "AutoProgress = Lost, 3\r\n"
                             "AutoProgress = Late, 5\r\n"
                             "[Sub]\r\n"
                             "Class = StateGraph\r\n"
                             "StartState = Play\r\n"
                             "EndState = Won\r\n"
                             "EndState = Lost\r\n"
                             "EndState = Stray\r\n"
                             "EndState = Late\r\n"
                             "Action = Play, 0, Won\r\n"
                             "Action = Play, 1, Lost\r\n"
                             "Action = Play, 4, Stray\r\n"
                             "Action = Play, 5, Late\r\n"
                             "[Intro]\r\nClass = State\r\n[Done]\r\nClass = State\r\n[Aborted]\r\nClass = State\r\n"
                             "[Play]\r\nClass = State\r\n[Won]\r\nClass = State\r\n[Lost]\r\nClass = State\r\n"
                             "[Stray]\r\nClass = State\r\n[Late]\r\nClass = State\r\n";

// Report arguments are quoted items joined by commas. A report about the state Chapter starts with
// the script's path and the section name; a row appends what else it expects, such as a graph or
// state name.
std::string const kP = "\"HD0:/Data/chapter.ini\"";
std::string const kPR = kP + ",\"Chapter\"";

class MessengerRecursiveStateTest : public ScriptedObjectTest {
protected:
    // The graph Main from chapter.ini holding the text, or null.
    MessengerStateGraph* Make(std::string const& text)
    {
        // The old graph is deleted before StartApplication replaces the application it was made
        // under.
        m_main.reset();
        StartApplication();
        Script* const script = Load("chapter.ini", text);
        EXPECT_NE(script, nullptr);
        // Main gets no parent that would delete it, so m_main has to own it. A failed creation
        // gives null, which the cast passes on to the caller.
        m_main.reset(dynamic_cast<MessengerStateGraph*>(MessengerFactory::CreateFromScript(String("Main"), nullptr, script)));
        return m_main.get();
    }

    // Looks the state up by name on each call, so the result follows the graph that the last Make
    // left in m_main. That graph must not be null, and it keeps ownership of the state. The result
    // is null if the name is absent or belongs to another class.
    MessengerRecursiveState* Chapter()
    {
        return dynamic_cast<MessengerRecursiveState*>(m_main->FindMessenger(String("Chapter")));
    }

    // The name of the graph's current state, "end" for its built-in end state.
    static std::string Current(MessengerStateGraph const& graph)
    {
        // A graph without a current state is not running. The tests rely on "-" to see that a
        // sub-graph has not been started yet or has been stopped.
        if (graph.CurrentState() == nullptr)
            return "-";
        // This comparison has to come before the cast below, whose result is dereferenced
        // unchecked and therefore needs a state that is a MessengerState.
        if (graph.CurrentState() == graph.BuiltInEndState())
            return "end";
        return dynamic_cast<MessengerState const*>(graph.CurrentState())->GetName().CStr();
    }

    // Owns the outer graph. As a member of the derived fixture it is destroyed before the members
    // of the base fixture.
    std::unique_ptr<MessengerStateGraph> m_main;
};

// One graph is built once and then started and stopped for each row, so the pointers to Chapter
// and its sub-graph stay valid throughout and the rows also show that both graphs can run again.
TEST_F(MessengerRecursiveStateTest, TheSubGraphRunsWhileTheStateIsCurrentAndItsEndsBecomeOuterEvents)
{
    ASSERT_NE(Make(kChapter), nullptr);
    MessengerRecursiveState* const chapter = Chapter();
    ASSERT_NE(chapter, nullptr);
    EXPECT_STREQ(chapter->GetClassName().CStr(), "RecursiveState");
    MessengerStateGraph* const sub = chapter->GetSubGraph();
    ASSERT_NE(sub, nullptr);
    EXPECT_STREQ(sub->GetName().CStr(), "Sub");
    EXPECT_EQ(sub->GetParent(), chapter);
    // The parent link is that of the Messenger tree, while the owner is a State; the cast selects
    // that part of the object for the comparison.
    EXPECT_EQ(sub->Owner(), static_cast<Ravo::Omk::State*>(chapter));
    ASSERT_EQ(chapter->GetRecords().size(), 3u);
    // Records are looked up by the number of the sub-graph's end state. Sub numbers its states in
    // key order from 257, so Play is 257, Won 258, Lost 259, Stray 260 and Late 261. The event key
    // is 2 + 256 = 258, which equals Won's number by coincidence.
    EXPECT_EQ(chapter->GetRecords().find(258u)->eventKey, 258u);
    // Ignored has no section, so trying to make it would leave a report. The empty list shows that
    // the second Graph key has no effect.
    EXPECT_TRUE(m_services.TakeReports({}));

    struct Row {
        char const* name;
        // The event that the sub-graph's start state signals.
        std::uint32_t subEvent;
        // The outer state expected after the sub-graph has ended, in the form that Current
        // returns.
        char const* outer;
        std::vector<RecordedReport> reports;
    };
    // Late has a record for the outer event 5, but Chapter has no Action for it, so the outer
    // graph falls back to its built-in end state without a report. Stray reaches the same state
    // for want of a record, and that is reported with its number 260. Event 9 has no Action in
    // Play, so the sub-graph itself falls into its built-in end state, which needs no record and
    // gives no report.
    Row const rows[] = {
        {"a mapped end state", 0, "Done", {}},
        {"another mapped end state", 1, "Aborted", {}},
        {"an end state without a record", 4, "end", {{MessengerRecursiveStateError::kUnmappedEndState, kPR + ",260"}}},
        {"a mapped event without an outer transition", 5, "end", {}},
        {"the sub-graph's built-in end state", 9, "end", {}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(m_main->Start());
        // Starting the outer graph does not start the sub-graph; that waits until Chapter is
        // entered.
        EXPECT_EQ(Current(*sub), "-");
        // Key 256 is event 0 of "Action = Intro, 0, Chapter". The Update after it makes the
        // transition, and entering Chapter starts the sub-graph at Play.
        m_main->FindState(m_main->StartState()->Number())->Signal(0 + 256);
        m_main->Update();
        EXPECT_EQ(Current(*m_main), "Chapter");
        EXPECT_EQ(Current(*sub), "Play");
        // An Update without a signal leaves Chapter current, because the sub-graph has not reached
        // an end state.
        m_main->Update();
        EXPECT_EQ(Current(*m_main), "Chapter");

        // The signal goes to the sub-graph, yet the outer graph is the one updated: a single
        // Update carries it all the way. For event 0, key 256 leads from Play to Won, Won's record
        // gives key 258, and that leads from Chapter to Done.
        sub->StartState()->Signal(row.subEvent + 256);
        m_main->Update();
        EXPECT_EQ(Current(*m_main), row.outer);
        // Leaving the state stopped its sub-graph.
        EXPECT_EQ(Current(*sub), "-");
        EXPECT_TRUE(m_services.TakeReports(row.reports));
        // The graph has to be stopped before the next row can start it from Intro again.
        ASSERT_TRUE(m_main->Stop());
    }
}

TEST_F(MessengerRecursiveStateTest, EventNumbersAreReadUnsignedWithoutARangeCheck)
{
    std::string text = kChapter;
    // The counts 21 and 22 are the lengths of the texts replaced and must change with them. If
    // kChapter no longer held a text, find would return npos and replace would throw.
    text.replace(text.find("AutoProgress = Won, 2"), 21, "AutoProgress = Won, -256");
    text.replace(text.find("AutoProgress = Lost, 3"), 22, "AutoProgress = Lost");
    ASSERT_NE(Make(text), nullptr);
    auto const& records = Chapter()->GetRecords();
    // The offset is added to -256 without a check, and the sum is 0, a key below those of the
    // ordinary events.
    EXPECT_EQ(records.find(258u)->eventKey, 0u);
    // Without a number the event is read as 0, which gives the key 256.
    EXPECT_EQ(records.find(259u)->eventKey, 256u);
}

// Each row spoils one thing in the section Chapter and expects the reports from the innermost
// failure outwards, ending with the two that any refused script brings here.
TEST_F(MessengerRecursiveStateTest, KeysThatNameNoUsableGraphOrEndStateRefuseTheState)
{
    // Won is the one end state of Sub, and Play is its start state, so a record for Play names a
    // state that exists but has the wrong kind.
    std::string const states = "[Sub]\r\nClass = StateGraph\r\nStartState = Play\r\nEndState = Won\r\n"
                               "[Play]\r\nClass = State\r\n[Won]\r\nClass = State\r\n";
    struct Row {
        char const* name;
        std::string keys;
        // The reports of this row's own cause; the loop appends the common ones.
        std::vector<RecordedReport> cause;
    };
    // A Graph value that does not parse counts as no key, while an empty one counts as a key
    // without a section. Play fails while it is being made, since a state needs a graph as its
    // parent and here gets Chapter; Plain is made but turns out to be no graph. State names match
    // without regard to case, so "won" repeats "Won" and is quoted as the second key spells it.
    Row const rows[] = {
        {"no Graph key", "AutoProgress = Won, 1\r\n", {{MessengerRecursiveStateError::kNoGraphKey, kPR}}},
        {"a Graph value that does not parse",
         "Graph = Sub(\r\n",
         {{ScriptError::kArgumentListAtEnd}, {MessengerRecursiveStateError::kNoGraphKey, kPR}}},
        {"an empty Graph value", "Graph = \r\n", {{MessengerRecursiveStateError::kNoGraphSection, kPR}}},
        {"a Graph without a section",
         "Graph = Nowhere\r\n",
         {{MessengerFactoryError::kNoClassKey, kP + ",\"Nowhere\""},
          {MessengerError::kStateCreationFailed, kPR + ",\"Nowhere\""}}},
        {"a Graph that is no graph",
         "Graph = Play\r\n",
         {{MessengerError::kStateParentNotAGraph, "\"Play\""},
          {MessengerFactoryError::kCreatorFailed, kP + ",\"Play\""},
          {MessengerError::kStateCreationFailed, kPR + ",\"Play\""}}},
        {"a Graph of another class", "Graph = Plain\r\n", {{MessengerRecursiveStateError::kNotAGraph, kPR + ",\"Plain\""}}},
        {"an AutoProgress that does not parse",
         "Graph = Sub\r\nAutoProgress = \"Won, 1\r\n",
         {{ScriptError::kUnclosedQuotedText}, {ScriptError::kValueDoesNotParse},
          {MessengerRecursiveStateError::kAutoProgressWalkFailed, kPR}}},
        {"an AutoProgress that names no state",
         "Graph = Sub\r\nAutoProgress = Nowhere, 1\r\n",
         {{MessengerStateGraphError::kNoSuchSubGraphState, "\"Nowhere\""},
          {MessengerRecursiveStateError::kNoSuchState, kPR + ",\"Nowhere\""}}},
        {"an AutoProgress that names the sub-graph's parent",
         "Graph = Sub\r\nAutoProgress = Parent, 1\r\n",
         {{MessengerStateGraphError::kNoSuchSubGraphState, "\"Parent\""},
          {MessengerRecursiveStateError::kNoSuchState, kPR + ",\"Parent\""}}},
        {"two AutoProgress keys for one state",
         "Graph = Sub\r\nAutoProgress = Won, 1\r\nAutoProgress = won, 2\r\n",
         {{MessengerRecursiveStateError::kDuplicateState, kPR + ",\"won\""}}},
        {"an AutoProgress for a state that is no end state",
         "Graph = Sub\r\nAutoProgress = Play, 1\r\n",
         {{MessengerRecursiveStateError::kNotAnEndState, kPR + ",\"Play\""}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        StartApplication();
        // The row's keys are spliced in behind the header of Chapter, so each line of them must
        // end with a line break; otherwise the header of Sub would run into the last key.
        Script* const script
            = Load("chapter.ini", "[Chapter]\r\nClass = RecursiveState\r\n" + row.keys + states + "[Plain]\r\nClass = Messenger\r\n");
        ASSERT_NE(script, nullptr);
        std::unique_ptr<Messenger> graph(CreateMessengerStateGraph(String("Outer"), nullptr, nullptr));
        ASSERT_NE(graph, nullptr);
        // The creator is called directly and not through the factory, so no kCreatorFailed report
        // follows the two appended below.
        EXPECT_EQ(CreateMessengerRecursiveState(String("Chapter"), graph.get(), script), nullptr);
        std::vector<RecordedReport> expected = row.cause;
        expected.push_back({MessengerRecursiveStateError::kReadScriptFailed, "\"Chapter\""});
        expected.push_back({MessengerError::kCreationFailed, "\"Outer\",\"Chapter\""});
        EXPECT_TRUE(m_services.TakeReports(expected));
        // A refused state must not stay behind among the children of its graph.
        EXPECT_TRUE(graph->GetChildren().empty());
    }

    // The parent is checked before anything is made: null and a parent that is no graph give
    // different reports, and neither is followed by a kCreationFailed.
    EXPECT_EQ(CreateMessengerRecursiveState(String("Chapter"), nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateMessengerRecursiveState(String("Chapter"), m_application.get(), nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{MessengerError::kStateWithoutParent, "\"Chapter\""},
                                        {MessengerError::kStateParentNotAGraph, "\"Chapter\""}}));
}

// Graphs nested through `states` distinct recursive states: Main holds R0, whose sub-graph
// G1 holds R1, and so on; the last graph holds a plain state.
std::string NestedChain(unsigned states)
{
    std::string text;
    // The loop includes `states` itself, because a chain has one graph more than it has recursive
    // states. NestedChain(1) gives Main with R0, which runs G1, and G1 with the plain state R1.
    for (unsigned i = 0; i <= states; ++i) {
        std::string const graph = i == 0 ? "Main" : "G" + std::to_string(i);
        std::string const state = "R" + std::to_string(i);
        text += "[" + graph + "]\r\nClass = StateGraph\r\nStartState = " + state + "\r\n";
        if (i < states)
            text += "[" + state + "]\r\nClass = RecursiveState\r\nGraph = G" + std::to_string(i + 1) + "\r\n";
        else
            text += "[" + state + "]\r\nClass = State\r\n";
    }
    return text;
}

TEST_F(MessengerRecursiveStateTest, AnUnmappedEndStateOfAStateWithoutScriptIsReportedWithAnEmptyPath)
{
    std::unique_ptr<Messenger> graph(CreateMessengerStateGraph(String("Outer"), nullptr, nullptr));
    ASSERT_NE(graph, nullptr);
    auto* const state = dynamic_cast<MessengerRecursiveState*>(CreateMessengerRecursiveState(String("Bare"), graph.get(), nullptr));
    ASSERT_NE(state, nullptr);
    // The call stands in for a sub-graph that has reached its state 300. Without a script there
    // are no records, so the number is unmapped, and the path item of the report is an empty pair
    // of quotes.
    state->OnSubGraphState(300);
    EXPECT_TRUE(m_services.TakeReports({{MessengerRecursiveStateError::kUnmappedEndState, "\"\",\"Bare\",300"}}));
}

TEST_F(MessengerRecursiveStateTest, SubGraphsOfDistinctSectionsNestOnlyToTheBound)
{
    unsigned const bound = MessengerRecursiveState::kMaxSubGraphDepth;
    // A chain of exactly `bound` recursive states is still allowed; its deepest sub-graph is G
    // followed by the bound.
    EXPECT_NE(Make(NestedChain(bound)), nullptr);
    EXPECT_TRUE(m_services.Reports().empty());

    // One level more, and a chain as deep as the stack would not hold, are refused at the
    // state that would make the graph below the bound.
    for (unsigned const states : {bound + 1, 5000u}) {
        SCOPED_TRACE(states);
        // The previous chain left more reports than the one compared, and the first report must
        // belong to this chain.
        m_services.ClearReports();
        EXPECT_EQ(Make(NestedChain(states)), nullptr);
        ASSERT_FALSE(m_services.Reports().empty());
        std::string const refused = std::to_string(bound);
        // Both chains fail at the same place, since graphs are made from the outside in. With a
        // bound of 2, R0 makes G1, R1 makes G2, and R2 is refused G3 however long the chain is.
        // Only the first report is compared, because the enclosing objects add their own failures
        // behind it.
        EXPECT_EQ(m_services.Reports().front(),
                  RecordedReport(MessengerRecursiveStateError::kSubGraphTooDeep,
                                 kP + ",\"R" + refused + "\",\"G" + std::to_string(bound + 1) + "\""));
    }
}

TEST_F(MessengerRecursiveStateTest, AGraphKeyThatNamesAnEnclosingGraphIsReportedInsteadOfNestingForEver)
{
    struct Row {
        char const* name;
        std::string text;
        // The section that the repeated state would make again.
        char const* section;
    };
    // The repeated state is what counts, not the repeated graph. In the second row Chapter makes
    // Sub, Inner makes another Main, and the Chapter in that one is refused, so the report names
    // Chapter and Sub and not Inner and Main.
    Row const rows[] = {
        {"the graph itself",
         "[Main]\r\nClass = StateGraph\r\nStartState = Chapter\r\n"
         "[Chapter]\r\nClass = RecursiveState\r\nGraph = Main\r\n",
         "Main"},
        {"through another sub-graph",
         "[Main]\r\nClass = StateGraph\r\nStartState = Chapter\r\n"
         "[Chapter]\r\nClass = RecursiveState\r\nGraph = Sub\r\n"
         "[Sub]\r\nClass = StateGraph\r\nStartState = Inner\r\n"
         "[Inner]\r\nClass = RecursiveState\r\nGraph = Main\r\n",
         "Sub"},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Make(row.text), nullptr);
        ASSERT_FALSE(m_services.Reports().empty());
        EXPECT_EQ(m_services.Reports().front(),
                  RecordedReport(MessengerRecursiveStateError::kEnclosingGraph, kPR + ",\"" + row.section + "\""));
        m_services.ClearReports();
    }

    // A state of the same name from another script is no repetition: nesting ends there.
    Put("other.ini", "[Sub]\r\nClass = StateGraph\r\nStartState = Chapter\r\n"
                     "[Chapter]\r\nClass = RecursiveState\r\nGraph = Leaf\r\n"
                     "[Leaf]\r\nClass = StateGraph\r\nStartState = Play\r\n[Play]\r\nClass = State\r\n");
    // Sub is defined in other.ini, so the Chapter inside it shares its name with the outer one but
    // comes from another script.
    MessengerStateGraph* const main = Make("[Main]\r\nClass = StateGraph\r\nStartState = Chapter\r\n"
                                           "[Chapter]\r\nClass = RecursiveState\r\nGraph = Sub\r\n"
                                           "[Sub]\r\nDefined = other.ini\r\n");
    ASSERT_NE(main, nullptr);
    // Chapter() gives the outer state; the search in its sub-graph finds the inner one.
    MessengerRecursiveState* const inner
        = dynamic_cast<MessengerRecursiveState*>(Chapter()->GetSubGraph()->FindMessenger(String("Chapter")));
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->GetSubGraph(), nullptr);
    EXPECT_STREQ(inner->GetSubGraph()->GetName().CStr(), "Leaf");
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerRecursiveStateTest, WithoutASubGraphTheStateLeadsToTheBuiltInEndState)
{
    std::unique_ptr<MessengerStateGraph> graph(
        dynamic_cast<MessengerStateGraph*>(CreateMessengerStateGraph(String("Outer"), nullptr, nullptr)));
    ASSERT_NE(graph, nullptr);
    auto* const state = dynamic_cast<MessengerRecursiveState*>(CreateMessengerRecursiveState(String("Bare"), graph.get(), nullptr));
    ASSERT_NE(state, nullptr);
    // A state made without a script is a child of the graph but not yet one of its states, so it
    // is added by hand, here as the start state.
    ASSERT_TRUE(graph->AddState(state, StateGraph::kStartState));
    ASSERT_TRUE(graph->Start());
    // No signal is needed: with nothing to run, the state moves on by itself in the first Update.
    graph->Update();
    EXPECT_EQ(Current(*graph), "end");

    // A sub-graph that cannot start makes the entry fail.
    ASSERT_NE(Make(kChapter + "[Broken]\r\nClass = StateGraph\r\nStartState = Play\r\n"), nullptr);
    MessengerStateGraph* const sub = Chapter()->GetSubGraph();
    // Without its start state the sub-graph cannot start, so the failure comes when Chapter is
    // entered and not when the script is read.
    ASSERT_TRUE(sub->RemoveState(sub->StartState()));
    ASSERT_TRUE(m_main->Start());
    m_main->StartState()->Signal(256);
    m_main->Update();
    EXPECT_EQ(Current(*m_main), "end");
    // The order follows the calls back out: the sub-graph's Start fails, Chapter reports that by
    // name, and the outer graph reports the failed entry before it goes to its built-in end state.
    EXPECT_TRUE(m_services.TakeReports({{StateGraphError::kStartFailed},
                                        {MessengerRecursiveStateError::kStartFailed, "\"Chapter\""},
                                        {StateGraphError::kEnterFailed}}));
}

}
