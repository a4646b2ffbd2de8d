/*
 * Tests a state graph that fills itself from a script section: one walk over the section makes the
 * states and a second adds the transitions between them. Each test loads script text, makes the
 * graph under the application or another parent, and checks its numbers, transitions, children and
 * reports. States are numbered from 257 in the order of their keys, and an event is looked up as
 * its script number plus 256. Signal and Update drive a running graph, and an event without a
 * transition leads to the built-in end state. State classes defined here count deletions or reload
 * the script in the middle of filling.
 */
#include "engine/MessengerStateGraph.h"

#include "engine/MessengerError.h"
#include "engine/MessengerFactoryError.h"
#include "engine/MessengerState.h"
#include "engine/MessengerStateGraphError.h"
#include "engine/ScriptError.h"
#include "tests/engine/ScriptedObjectTest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::Action;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::State;
using Ravo::Omk::StateGraph;
namespace StateGraphError = Ravo::Omk::StateGraphError;
using Ravo::Omk::String;

namespace {

// How often each counted state was destroyed, and whether one was still in its graph then.
std::map<std::string, int> s_destroyed;
// Set by any counted state and not reset by the later ones, so one check covers all deletions
// since the fixture was made.
bool s_destroyedInGraph = false;

// A state that records its own deletion, so that a test can tell a missing deletion from a single
// or a double one.
class CountedState : public MessengerState {
public:
    using MessengerState::MessengerState;
    ~CountedState() override
    {
        ++s_destroyed[GetName().CStr()];
        // The base parts of the object still exist here, so its graph and number can be read. If
        // the graph still found this object by its number, it would be left with a pointer to a
        // deleted state.
        if (Graph() != nullptr && Graph()->FindState(Number()) == this)
            s_destroyedInGraph = true;
    }
};

// Has the signature of a creator, so that scripts can name the class. A parent that is no graph
// reaches the constructor as null. Init decides whether the state is usable; a state that fails it
// is deleted here and counted like any other.
Messenger* CreateCountedState(String const& name, Messenger* parent, Script* script)
{
    auto* const state = new CountedState(name, dynamic_cast<MessengerStateGraph*>(parent), script);
    if (!state->Init()) {
        delete state;
        return nullptr;
    }
    return state;
}

// A state whose making reloads its script from the file, as the test has changed it.
Messenger* CreateReloadingState(String const& name, Messenger* parent, Script* script)
{
    // The path is copied out first, because Load refills the very script it was read from.
    Ravo::Omk::Path const path(script->GetPath());
    EXPECT_TRUE(script->Load(path, false));
    return CreateMessengerState(name, parent, script);
}

// The first items of the expected reports: the quoted script path, and for the graph's own reports
// its section name as well.
std::string const kP = "\"HD0:/Data/graph.ini\"";
std::string const kPG = kP + ",\"Graph\"";
// What follows every failure to fill the graph: its Initialise fails, then its creator.
RecordedReport const kInitialiseFailed{StateGraphError::kOnInitialiseFailed};
// The first item is the name of the parent, here the application, so this report fits only graphs
// that are made directly under it.
RecordedReport const kGraphNotMade{MessengerError::kCreationFailed, "\"Title\",\"Graph\""};

// The sections of plain states of those names.
std::string StateSections(std::vector<char const*> const& names, char const* className = "State")
{
    // For the single name A the result is a header [A] and the line "Class = State". The text can
    // be appended to any section that ends with a line break.
    std::string text;
    for (char const* name : names)
        text += std::string("[") + name + "]\r\nClass = " + className + "\r\n";
    return text;
}

class MessengerStateGraphTest : public ScriptedObjectTest {
protected:
    // The counters are static and outlive a test. Clearing them here also drops the states that
    // were deleted while the previous test was torn down.
    MessengerStateGraphTest()
    {
        s_destroyed.clear();
        s_destroyedInGraph = false;
    }

    // The graph "Graph" under the application, from graph.ini holding the text.
    MessengerStateGraph* Make(std::string const& text)
    {
        // A null script is noted as a failure but does not stop the call. The application is not
        // restarted here, so a test that makes several graphs named Graph has to call
        // StartApplication in between.
        Script* const script = Load("graph.ini", text);
        EXPECT_NE(script, nullptr);
        // The graph belongs to the application, so callers need not delete it. The creator is
        // called directly, which keeps the factory's own failure report out of the expected lists.
        return dynamic_cast<MessengerStateGraph*>(CreateMessengerStateGraph(String("Graph"), m_application.get(), script));
    }

    // Null if the graph has no object of that name or the object is no MessengerState.
    MessengerState* StateOf(MessengerStateGraph& graph, char const* name)
    {
        return dynamic_cast<MessengerState*>(graph.FindMessenger(String(name)));
    }

    // Lets the test scripts use "Class = CountedState", which is then made by CreateCountedState.
    ScopedClass m_counted{"CountedState", &CreateCountedState};
};

TEST_F(MessengerStateGraphTest, NumbersTheStatesInKeyOrderAndKeysEventsFrom256)
{
    // The keys are written in mixed case and Color is no key of a graph: the first must be
    // understood and the second passed over without a report. StartState comes second, so
    // numbering by kind instead of by order would show.
    Script* const script = Load("graph.ini", "[Graph]\r\n"
                                             "Class = StateGraph\r\n"
                                             "State = B\r\n"
                                             "startstate = A\r\n"
                                             "Color = Red\r\n"
                                             "ENDSTATE = C\r\n"
                                             "State = Title Screen\r\n"
                                             "Action = A, 0, B\r\n"
                                             "Action = A, 3, B\r\n"
                                             "action = B, 2147483648, C\r\n"
                                             "Action = Title Screen, 1, A\r\n"
                                             + StateSections({"A", "B", "C", "Title Screen"}));
    ASSERT_NE(script, nullptr);
    // Goes through the factory, so that the Class key of the section picks the creator.
    Messenger* const object = MessengerFactory::CreateFromScript(String("Graph"), m_application.get(), script);
    EXPECT_TRUE(m_services.TakeReports({}));
    auto* const graph = dynamic_cast<MessengerStateGraph*>(object);
    ASSERT_NE(graph, nullptr);
    EXPECT_STREQ(graph->GetClassName().CStr(), "StateGraph");
    EXPECT_EQ(graph->GetParent(), m_application.get());
    // The parent is the application, which is no state, so the graph has no owner.
    EXPECT_EQ(graph->Owner(), nullptr);
    // The counter starts at 256 and goes up by one for each state: 256 + 4 = 260.
    EXPECT_EQ(graph->StateCounter(), 260u);

    struct Row {
        char const* name;
        std::uint32_t number;
        // 0 for a State key, 1 for StartState and 2 for EndState.
        int kind;
    };
    Row const rows[] = {{"B", 257, 0}, {"A", 258, 1}, {"C", 259, 2}, {"Title Screen", 260, 0}};
    ASSERT_EQ(graph->GetChildren().size(), 4u);
    // The built-in end state is counted among the states but is no child, hence five against four.
    ASSERT_EQ(graph->States().size(), 5u);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        MessengerState* const state = StateOf(*graph, row.name);
        ASSERT_NE(state, nullptr);
        EXPECT_STREQ(state->GetClassName().CStr(), "State");
        EXPECT_EQ(state->GetDefiningScript(), script);
        EXPECT_EQ(state->Number(), row.number);
        EXPECT_EQ(state->Graph(), graph);
        EXPECT_EQ(graph->FindState(row.number), state);
        // Key 1 lies below the offset of 256, so no scripted transition can have it, and the
        // search returns the state's fallback.
        Action const* const fallback = graph->FindAction(row.number, 1);
        ASSERT_NE(fallback, nullptr);
        EXPECT_EQ(fallback->To(), graph->BuiltInEndState());
        // The range goes one beyond the valid kinds at both ends; -1 and 3 must match no state.
        for (int kind = -1; kind <= 3; ++kind)
            EXPECT_EQ(graph->HasScriptState(String(row.name), kind), kind == row.kind) << kind;
    }
    EXPECT_EQ(graph->StartState(), StateOf(*graph, "A"));
    // C and the built-in end state.
    EXPECT_EQ(graph->EndStates().size(), 2u);
    EXPECT_FALSE(graph->HasScriptState(String("Nowhere"), 0));
    // "Parent" is a name that leads to the graph's parent, here the application, which must not
    // pass for a state.
    EXPECT_FALSE(graph->HasScriptState(String("Parent"), 0));

    // Four fallbacks and the scripted transitions; a number above the largest is read as it.
    struct Transition {
        std::uint32_t from;
        std::uint32_t key;
        std::uint32_t to;
    };
    // A's events 0 and 3 become the keys 256 and 259. The number 2147483648 is read as 2147483647,
    // and adding 256 gives 2147483903, which still fits into 32 unsigned bits.
    Transition const transitions[] = {{258, 256, 257}, {258, 259, 257}, {257, 2147483903u, 259}, {260, 257, 258}};
    EXPECT_EQ(graph->Actions().size(), 8u);
    for (Transition const& transition : transitions) {
        SCOPED_TRACE(transition.key);
        Action const* const action = graph->FindAction(transition.from, transition.key);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->To()->Number(), transition.to);
    }
}

// One script that must not give a graph. The reports leave out the two that follow in every case,
// which the loop appends.
struct FailureRow {
    char const* name;
    std::string text;
    std::vector<RecordedReport> reports;
};

TEST_F(MessengerStateGraphTest, AGraphThatDoesNotFillIsNotMadeAndTheReportsNameTheCauseFirst)
{
    // All three states have sections, whether a row uses them or not, so that a row fails for the
    // reason in its name and not for a missing section.
    std::string const abc = StateSections({"A", "B", "C"});
    // Left open at its end: a row adds its Action lines to the section Graph before the state
    // sections begin.
    std::string const ab = "[Graph]\r\nStartState = A\r\nState = B\r\n";
    // Names match without regard to case, so the state "a" collides with "A". The event
    // -2147483649 is read as -2147483648, the smallest number, and is refused as negative. A
    // missing target is looked up as an empty name. A second transition for one event is refused
    // by the graph itself first, and the report after it carries the event number 1 where the
    // other rows have a name.
    FailureRow const rows[] = {
        {"no section", "[Other]\r\nStartState = A\r\n" + abc, {{MessengerStateGraphError::kSectionWalkFailed, kPG}}},
        {"a value that does not parse",
         "[Graph]\r\nStartState = A\r\nAction = A, \"1, B\r\n" + abc,
         {{ScriptError::kUnclosedQuotedText}, {ScriptError::kValueDoesNotParse}, {MessengerStateGraphError::kSectionWalkFailed, kPG}}},
        {"a state without a section",
         "[Graph]\r\nStartState = A\r\nState = Intro\r\n" + abc,
         {{MessengerFactoryError::kNoClassKey, kP + ",\"Intro\""},
          {MessengerError::kStateCreationFailed, kPG + ",\"Intro\""},
          {MessengerStateGraphError::kStateFailed, kPG + ",\"Intro\""}}},
        {"a state that is no MessengerState",
         "[Graph]\r\nStartState = A\r\n" + StateSections({"A"}, "Messenger"),
         {{MessengerStateGraphError::kNotAState, kPG + ",\"A\""}, {MessengerStateGraphError::kStateFailed, kPG + ",\"A\""}}},
        {"two states of one name",
         "[Graph]\r\nStartState = A\r\nState = a\r\n" + abc,
         {{MessengerError::kDuplicateName, "\"Graph\",\"a\""},
          {MessengerError::kCreationFailed, "\"Graph\",\"a\""},
          {MessengerFactoryError::kCreatorFailed, kP + ",\"a\""},
          {MessengerError::kStateCreationFailed, kPG + ",\"a\""},
          {MessengerStateGraphError::kStateFailed, kPG + ",\"a\""}}},
        {"no start state", "[Graph]\r\nState = A\r\nEndState = B\r\n" + abc, {{MessengerStateGraphError::kNoStartState, kPG}}},
        {"two start states",
         "[Graph]\r\nStartState = A\r\nStartState = B\r\n" + abc,
         {{StateGraphError::kSecondStartState},
          {MessengerStateGraphError::kStateRefused, kPG + ",\"B\""},
          {MessengerStateGraphError::kStateFailed, kPG + ",\"B\""}}},
        {"a negative event", ab + "Action = A, -1, B\r\n" + abc, {{MessengerStateGraphError::kNegativeEvent, kPG + ",-1"}}},
        {"the smallest event",
         ab + "Action = A, -2147483649, B\r\n" + abc,
         {{MessengerStateGraphError::kNegativeEvent, kPG + ",-2147483648"}}},
        {"an unknown source", ab + "Action = X, 1, B\r\n" + abc, {{MessengerStateGraphError::kUnknownSource, kPG + ",\"X\""}}},
        {"the parent as the source",
         ab + "Action = Parent, 1, B\r\n" + abc,
         {{MessengerStateGraphError::kUnknownSource, kPG + ",\"Parent\""}}},
        {"an unknown target", ab + "Action = A, 1, X\r\n" + abc, {{MessengerStateGraphError::kUnknownTarget, kPG + ",\"X\""}}},
        {"no target", ab + "Action = A, 1\r\n" + abc, {{MessengerStateGraphError::kUnknownTarget, kPG + ",\"\""}}},
        {"a second transition for one event",
         ab + "Action = A, 1, B\r\nAction = A, 1, A\r\n" + abc,
         {{StateGraphError::kDuplicateAction}, {MessengerStateGraphError::kUnknownTarget, kPG + ",1"}}},
    };
    for (FailureRow const& row : rows) {
        SCOPED_TRACE(row.name);
        // A new application for each row, so that nothing left by one row can collide with the
        // name Graph in the next.
        StartApplication();
        EXPECT_EQ(Make(row.text), nullptr);
        std::vector<RecordedReport> expected = row.reports;
        expected.push_back(kInitialiseFailed);
        expected.push_back(kGraphNotMade);
        EXPECT_TRUE(m_services.TakeReports(expected));
        // A graph that failed to fill must also have left its parent's list of children.
        EXPECT_TRUE(m_application->GetChildren().empty());
    }
}

// Reaches the failure of the second walk alone, which a fixed script cannot do: a section that is
// missing from the start already stops the first walk.
TEST_F(MessengerStateGraphTest, AnActionWalkThatFailsIsReported)
{
    Script* const script = Load("graph.ini", "[Graph]\r\nStartState = A\r\n[A]\r\nClass = ReloadingState\r\n");
    ASSERT_NE(script, nullptr);
    // The file as the state's making will find it: without the graph's section.
    Put("graph.ini", StateSections({"A"}));
    // The class has to be known before the graph is made, because the graph makes A during its
    // first walk. That reloads the script without the section Graph, so the walk over the actions
    // finds nothing to read.
    ScopedClass const reloading("ReloadingState", &CreateReloadingState);
    EXPECT_EQ(CreateMessengerStateGraph(String("Graph"), m_application.get(), script), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{MessengerStateGraphError::kActionWalkFailed, kPG}, kInitialiseFailed, kGraphNotMade}));
}

TEST_F(MessengerStateGraphTest, EachStateIsDeletedOnceWhenTheGraphGoesOrIsNotMade)
{
    std::string const counted = StateSections({"A", "B", "C"}, "CountedState");
    MessengerStateGraph* const graph = Make("[Graph]\r\nStartState = A\r\nState = B\r\nEndState = C\r\nAction = A, 1, B\r\n" + counted);
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(s_destroyed.empty());
    // The graph is deleted directly although the application is its parent, so it has to take
    // itself off the list of children, which is checked below.
    delete graph;
    // Comparing the whole map shows that each state went exactly once and that no other counted
    // state existed.
    EXPECT_EQ(s_destroyed, (std::map<std::string, int>{{"A", 1}, {"B", 1}, {"C", 1}}));
    EXPECT_FALSE(s_destroyedInGraph);
    EXPECT_TRUE(m_application->GetChildren().empty());
    EXPECT_TRUE(m_services.TakeReports({}));

    struct Row {
        char const* name;
        std::string graphKeys;
        // Whether the graph is made at all. If it is, its states must last until the application
        // is replaced.
        bool made;
        // A state missing here was not made: Intro has no section and stops the walk before C, and
        // the third script does not name B. In the first row C is made and then refused as a
        // second start state, so it has to be deleted too.
        std::map<std::string, int> destroyed;
    } const rows[] = {
        {"a state refused by the graph", "StartState = A\r\nState = B\r\nStartState = C\r\n", false, {{"A", 1}, {"B", 1}, {"C", 1}}},
        {"a missing state after two", "StartState = A\r\nState = B\r\nState = Intro\r\nState = C\r\n", false, {{"A", 1}, {"B", 1}}},
        {"a transition refused", "StartState = A\r\nEndState = C\r\nAction = A, 1, X\r\n", false, {{"A", 1}, {"C", 1}}},
        {"the graph's parent deleted", "StartState = A\r\nState = B\r\n", true, {{"A", 1}, {"B", 1}}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        StartApplication();
        // Cleared after the application is replaced, so that states deleted by that step do not
        // count for this row.
        s_destroyed.clear();
        bool const made = Make("[Graph]\r\n" + row.graphKeys + counted) != nullptr;
        m_services.ClearReports();
        // Replacing the application deletes a graph that was made, so the counts are complete
        // before they are compared. For a graph that was not made, the states are already gone.
        StartApplication();
        EXPECT_EQ(made, row.made);
        EXPECT_EQ(s_destroyed, row.destroyed);
        EXPECT_FALSE(s_destroyedInGraph);
    }
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerStateGraphTest, SignalsAndUpdatesDriveTheGraphToAnEndState)
{
    MessengerStateGraph* const graph = Make("[Graph]\r\nStartState = A\r\nState = B\r\nEndState = C\r\nEndState = D\r\n"
                                            "Action = A, 1, B\r\nAction = B, 2, C\r\nAction = A, 5, D\r\n"
                                            + StateSections({"A", "B", "C", "D"}));
    ASSERT_NE(graph, nullptr);
    State* const a = StateOf(*graph, "A");
    State* const b = StateOf(*graph, "B");
    State* const c = StateOf(*graph, "C");

    ASSERT_TRUE(graph->Start());
    EXPECT_EQ(graph->CurrentState(), a);
    // Event 1 becomes the key 257, which belongs to "Action = A, 1, B".
    a->Signal(1 + MessengerStateGraph::kEventKeyOffset);
    graph->Update();
    EXPECT_EQ(graph->CurrentState(), b);
    // B is no end state, so the graph has a current state but no current end state.
    EXPECT_EQ(graph->CurrentEndState(), nullptr);
    b->Signal(2 + MessengerStateGraph::kEventKeyOffset);
    graph->Update();
    EXPECT_EQ(graph->CurrentEndState(), c);

    // An event without a transition of its own ends in the built-in end state.
    ASSERT_TRUE(graph->Stop());
    ASSERT_TRUE(graph->Start());
    // The key is 99 + 256 = 355. A has no transition for it, so its fallback is taken, without a
    // report.
    a->Signal(99 + MessengerStateGraph::kEventKeyOffset);
    graph->Update();
    ASSERT_NE(graph->CurrentEndState(), nullptr);
    EXPECT_EQ(graph->CurrentEndState()->Number(), StateGraph::kBuiltInEndNumber);

    // The event number itself is no key.
    ASSERT_TRUE(graph->Stop());
    ASSERT_TRUE(graph->Start());
    // The transition from A to D for event 5 has the key 261. The bare 5 matches nothing and takes
    // the fallback, so the graph ends in the built-in end state and not in D.
    a->Signal(5);
    graph->Update();
    EXPECT_EQ(graph->CurrentEndState(), graph->BuiltInEndState());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(MessengerStateGraphTest, ASubGraphBelongsToItsStateAndItsParentIsNoStateOfIt)
{
    // B leads back to itself, so the sub-graph needs no further state.
    std::string const inner = "[Inner]\r\nClass = StateGraph\r\nStartState = B\r\nAction = B, 0, B\r\n";
    MessengerStateGraph* const graph = Make("[Graph]\r\nStartState = A\r\n" + inner + StateSections({"A", "B"}));
    ASSERT_NE(graph, nullptr);
    MessengerState* const a = StateOf(*graph, "A");
    Script* const script = graph->GetDefiningScript();

    // The state A is passed as the parent, and that alone makes it the owner of the new graph.
    auto* const sub = dynamic_cast<MessengerStateGraph*>(MessengerFactory::CreateFromScript(String("Inner"), a, script));
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->Owner(), static_cast<State*>(a));
    EXPECT_EQ(sub->GetParent(), a);
    MessengerState* const b = StateOf(*sub, "B");
    ASSERT_NE(b, nullptr);
    // Both graphs count from 256, so the parent and the sub-graph's state share a number.
    EXPECT_EQ(b->Number(), a->Number());
    // B exists, but in the sub-graph; the outer graph must not find it as one of its own.
    EXPECT_FALSE(graph->HasScriptState(String("B"), 0));
    // A and B are both number 257, and B is the start state of the sub-graph. A check that went by
    // the number alone would take the parent for B and answer true.
    EXPECT_FALSE(sub->HasScriptState(String("Parent"), 1));
    // The sub-graph goes before the next one is made, because a second child of A named Inner
    // would be refused as a duplicate.
    delete sub;
    EXPECT_TRUE(m_services.TakeReports({}));

    // Parent leads to A, whose number 257 is also that of B here. The transition must be refused
    // and not attached to B.
    Script* const other = Load("other.ini", "[Inner]\r\nClass = StateGraph\r\nStartState = B\r\nAction = Parent, 0, B\r\n"
                                            + StateSections({"B"}));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(MessengerFactory::CreateFromScript(String("Inner"), a, other), nullptr);
    std::string const p = PathItem("other.ini");
    // This graph comes from the factory and has A as its parent, so the creation report names A
    // and the factory's report follows it.
    EXPECT_TRUE(m_services.TakeReports({{MessengerStateGraphError::kUnknownSource, p + ",\"Inner\",\"Parent\""},
                                        kInitialiseFailed,
                                        {MessengerError::kCreationFailed, "\"A\",\"Inner\""},
                                        {MessengerFactoryError::kCreatorFailed, p + ",\"Inner\""}}));
    EXPECT_TRUE(a->GetChildren().empty());
}

TEST_F(MessengerStateGraphTest, TheCreatorsRefuseWhatTheyCannotMake)
{
    // A state needs a graph as its parent; null and another kind of parent are told apart in the
    // reports. Both are refused before creation begins, so no kCreationFailed follows.
    EXPECT_EQ(CreateMessengerState(String("Intro"), nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateMessengerState(String("Intro"), m_application.get(), nullptr), nullptr);
    // The name Parent is reserved for reaching the parent object, so no object may bear it.
    EXPECT_EQ(CreateMessengerStateGraph(String("Parent"), m_application.get(), nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{MessengerError::kStateWithoutParent, "\"Intro\""},
                                        {MessengerError::kStateParentNotAGraph, "\"Intro\""},
                                        {MessengerError::kNameIsParent, "\"Title\",\"Parent\""},
                                        {MessengerError::kCreationFailed, "\"Title\",\"Parent\""}}));
    EXPECT_TRUE(m_application->GetChildren().empty());

    Script* const script = Load("graph.ini", "[Graph]\r\nState = A\r\n" + StateSections({"A"}));
    ASSERT_NE(script, nullptr);
    // A graph may do without a parent, but the missing start state still refuses it. The report
    // then has an empty item where the parent's name would be.
    EXPECT_EQ(CreateMessengerStateGraph(String("Graph"), nullptr, script), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{MessengerStateGraphError::kNoStartState, kPG},
                                        kInitialiseFailed,
                                        {MessengerError::kCreationFailed, "\"\",\"Graph\""}}));

    // A state refused by its name takes a number all the same.
    std::unique_ptr<Messenger> graph(CreateMessengerStateGraph(String("Empty"), nullptr, nullptr));
    auto* const empty = dynamic_cast<MessengerStateGraph*>(graph.get());
    ASSERT_NE(empty, nullptr);
    // Without a script the graph is made empty, with nothing but the built-in end state.
    EXPECT_EQ(empty->States().size(), 1u);
    // A comma separates items in script values, so a name that holds one is refused.
    EXPECT_EQ(CreateMessengerState(String("a,b"), empty, nullptr), nullptr);
    // The counter has gone from 256 to 257, so the next state would get 258. Numbers can have gaps
    // and do not tell how many states there are.
    EXPECT_EQ(empty->StateCounter(), 257u);
    // The graph has no object named A; that gives false and, as the list below shows, no report.
    EXPECT_FALSE(empty->AddScriptState(String("A"), 0));
    // The graph could be made without a start state because it had no script to read, but it
    // cannot be started.
    EXPECT_FALSE(empty->Start());
    EXPECT_TRUE(m_services.TakeReports({{MessengerError::kNameHasSeparator, "\"Empty\",\"a,b\""},
                                        {MessengerError::kCreationFailed, "\"Empty\",\"a,b\""},
                                        {StateGraphError::kStartFailed}}));
}

}
