/*
 * Runs a StateGraph against scripted states that log their hooks and signal keys from inside them,
 * then compares the log, the current state, the pending action and the reports with what is
 * expected. Build makes a fresh graph, adds the states and then the actions, which refer to states
 * by number. Signal notes a pending action, and Update carries it out together with whatever
 * further signals the hooks make. A static count of living scripted states shows who deletes them,
 * and the fixture checks that it has returned to zero after the graph is gone.
 */
#include "framework/core/StateGraph.h"

#include "framework/core/Action.h"
#include "framework/core/State.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

using Log = std::vector<std::string>;

// What a scripted state does in its hooks.
struct StateScript {
    std::uint32_t number;
    // With this default a row such as {258} is a plain state; the start state and end states name
    // their kind.
    std::uint32_t kind = StateGraph::kPlainState;
    // A key here is signalled from inside the hook, so the graph receives it while it is still
    // busy with a transition or an update.
    std::optional<std::uint32_t> signalOnEnter = std::nullopt;
    std::optional<std::uint32_t> signalOnUpdate = std::nullopt;
    std::optional<std::uint32_t> signalOnLeave = std::nullopt;
    // Returned after the hook has made its signal, so a script can signal and refuse in the same
    // call.
    bool enters = true;
    bool leaves = true;
};

// A state that writes its hooks to the log and signals as its script says.
class ScriptedState : public State {
public:
    // The state keeps the bare log pointer, so the log has to outlive it; in the fixture the log
    // is a member and the graph is reset first.
    ScriptedState(StateScript const& script, StateGraph* graph, Log* log)
        : State(script.number, graph)
        , m_script(script)
        , m_log(log)
    {
        ++s_live;
    }
    ~ScriptedState() override { --s_live; }

    bool Enter() override
    {
        Note("Enter");
        // The signal comes before the return value, so the graph sees a pending transition before
        // it learns whether Enter succeeded.
        if (m_script.signalOnEnter)
            Signal(*m_script.signalOnEnter);
        return m_script.enters;
    }
    void Update() override
    {
        Note("Update");
        if (m_script.signalOnUpdate)
            Signal(*m_script.signalOnUpdate);
    }
    bool Leave() override
    {
        Note("Leave");
        if (m_script.signalOnLeave)
            Signal(*m_script.signalOnLeave);
        return m_script.leaves;
    }

    // Counts constructed minus destroyed scripted states across all tests, which lets a test tell
    // whether the graph deleted a state or left it alone.
    static int s_live;

private:
    // The inner parentheses matter: they build a std::string first, since adding two char pointers
    // does not compile. State 257 in Update gives "Update 257".
    void Note(char const* hook) { m_log->push_back(hook + (" " + std::to_string(Number()))); }

    StateScript m_script;
    Log* m_log;
};

int ScriptedState::s_live = 0;

// States are given by number because the objects do not exist yet when a table is written. Number
// 1 reaches the built-in end state.
struct ActionRow {
    std::uint32_t from;
    std::uint32_t to;
    std::uint32_t key;
};

// An initialised graph with scripted states and actions.
class StateGraphTest : public ReportingTest {
protected:
    ~StateGraphTest() override
    {
        // The graph must go before the count is read, because the states it holds are deleted with
        // it. States held by a test's own unique_ptr are gone already, as the test body's locals
        // end before the fixture does.
        m_graph.reset();
        EXPECT_EQ(ScriptedState::s_live, 0);
    }

    void Build(std::vector<StateScript> const& states, std::vector<ActionRow> const& actions)
    {
        // A second call in the same test replaces the graph, and the old one is deleted with its
        // states. The log is not cleared here.
        m_graph = std::make_unique<StateGraph>();
        // A failed ASSERT returns from Build alone, so the calling test runs on with a graph that
        // is only partly built.
        ASSERT_TRUE(m_graph->Initialise());
        // The graph takes over the new state. It is also handed to the state's constructor,
        // because Signal is called on the state and has to reach the graph.
        for (StateScript const& script : states)
            ASSERT_TRUE(m_graph->AddState(new ScriptedState(script, m_graph.get(), &m_log), script.kind));
        // This needs the finished state list, since StateAt looks both ends up in the graph and an
        // end that is not found cannot be connected.
        for (ActionRow const& action : actions)
            ASSERT_TRUE(m_graph->AddAction(StateAt(action.from), StateAt(action.to), action.key));
    }

    State* StateAt(std::uint32_t number) { return m_graph->FindState(number); }

    Log m_log;
    std::unique_ptr<StateGraph> m_graph;
};

struct Scenario {
    char const* name;
    std::vector<StateScript> states;
    std::vector<ActionRow> actions;
    // Signals made after Start, before the one Update: (state number, key).
    std::vector<std::pair<std::uint32_t, std::uint32_t>> signals;
    // Hooks expected from the signals and the Update; what Start logs is cleared beforehand. The
    // built-in end state writes nothing, so entering it leaves no line.
    Log log;
    std::uint32_t current;
    bool inEndState;
    std::vector<RecordedReport> reports;
};

}

TEST_F(StateGraphTest, AfterInitialiseOnlyTheBuiltInEndState)
{
    // A local plain graph, since the fixture's m_graph stays empty until Build is called.
    StateGraph graph;
    ASSERT_TRUE(graph.Initialise());
    ASSERT_EQ(graph.States().size(), 1u);
    State* endState = graph.BuiltInEndState();
    ASSERT_NE(endState, nullptr);
    EXPECT_EQ(endState->Number(), 1u);
    EXPECT_EQ(*graph.States().begin(), endState);
    EXPECT_EQ(graph.EndStates().size(), 1u);
    EXPECT_TRUE(graph.Actions().empty());
    EXPECT_EQ(graph.StartState(), nullptr);
    EXPECT_EQ(graph.CurrentEndState(), nullptr);

    // A state added now gets its fallback to the built-in end state.
    auto* state = new State(257, &graph);
    // The state is created with new and handed over: the graph deletes it. No action was added by
    // the test, so the fallback found next comes from AddState itself.
    ASSERT_TRUE(graph.AddState(state, StateGraph::kStartState));
    Action* fallback = graph.FindAction(257, StateGraph::kFallbackKey);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->To(), endState);
    EXPECT_EQ(graph.StartState(), state);
}

TEST_F(StateGraphTest, Transitions)
{
    // Update first updates the current state, then follows pending transitions until none is left,
    // then updates the state it ended in. In the row that signals while leaving, 300 is already
    // being followed when Leave 257 signals 301. So 258 is still entered, and 301 is followed
    // next, out of 258 to 259, although its action starts at 257. In the refused Leave row 258 is
    // not entered at all. In the last row the key signalled by the refusing Enter is dropped, so
    // 259 stays untouched.
    Scenario const scenarios[] = {
        {"nothing signalled", {{257, StateGraph::kStartState}}, {}, {}, {"Update 257"}, 257, false, {}},
        {"an event without a transition leads to the built-in end state",
         {{257, StateGraph::kStartState}},
         {},
         {{257, 99}},
         {"Update 257", "Leave 257"},
         1,
         true,
         {}},
        {"a signal of the built-in end state clears the pending transition",
         {{257, StateGraph::kStartState}, {258}},
         {{257, 258, 300}},
         {{257, 300}, {1, 5}},
         {"Update 257"},
         257,
         false,
         {}},
        {"a later signal replaces the pending transition",
         {{257, StateGraph::kStartState}, {258}, {259, StateGraph::kEndState}},
         {{257, 258, 300}, {257, 259, 301}},
         {{257, 300}, {257, 301}},
         {"Update 257", "Leave 257", "Enter 259", "Update 259"},
         259,
         true,
         {}},
        {"a transition signalled on entering follows in the same update",
         {{257, StateGraph::kStartState}, {.number = 258, .signalOnEnter = 300}, {259}},
         {{257, 258, 300}, {258, 259, 300}},
         {{257, 300}},
         {"Update 257", "Leave 257", "Enter 258", "Leave 258", "Enter 259", "Update 259"},
         259,
         false,
         {}},
        {"a transition signalled by the update follows in the same update",
         {{.number = 257, .kind = StateGraph::kStartState, .signalOnUpdate = 300}, {258}},
         {{257, 258, 300}},
         {},
         {"Update 257", "Leave 257", "Enter 258", "Update 258"},
         258,
         false,
         {}},
        {"a transition signalled while leaving follows at once",
         {{.number = 257, .kind = StateGraph::kStartState, .signalOnLeave = 301}, {258}, {259}},
         {{257, 258, 300}, {257, 259, 301}},
         {{257, 300}},
         {"Update 257", "Leave 257", "Enter 258", "Leave 258", "Enter 259", "Update 259"},
         259,
         false,
         {}},
        {"a refused Leave enters the built-in end state instead",
         {{.number = 257, .kind = StateGraph::kStartState, .leaves = false}, {258}},
         {{257, 258, 300}},
         {{257, 300}},
         {"Update 257", "Leave 257"},
         1,
         true,
         {{StateGraphError::kLeaveFailed}}},
        {"a refused Enter makes the built-in end state current",
         {{257, StateGraph::kStartState}, {.number = 258, .enters = false}},
         {{257, 258, 300}},
         {{257, 300}},
         {"Update 257", "Leave 257", "Enter 258"},
         1,
         true,
         {{StateGraphError::kEnterFailed}}},
        {"a refused Enter ends in the built-in end state even after signalling",
         {{257, StateGraph::kStartState}, {.number = 258, .signalOnEnter = 300, .enters = false}, {259}},
         {{257, 258, 300}, {258, 259, 300}},
         {{257, 300}},
         {"Update 257", "Leave 257", "Enter 258"},
         1,
         true,
         {{StateGraphError::kEnterFailed}}},
    };
    for (Scenario const& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        Build(scenario.states, scenario.actions);
        ASSERT_TRUE(m_graph->Start());
        // Start has logged "Enter 257", which the expected logs leave out.
        m_log.clear();
        // Signalling runs no hook by itself: the expected logs all begin with the "Update 257" of
        // the call below.
        for (auto const& [number, key] : scenario.signals)
            m_graph->Signal(StateAt(number), key);
        m_graph->Update();
        EXPECT_EQ(m_log, scenario.log);
        // Stops the test here if there is no current state, because the next line dereferences it.
        ASSERT_NE(m_graph->CurrentState(), nullptr);
        EXPECT_EQ(m_graph->CurrentState()->Number(), scenario.current);
        EXPECT_EQ(m_graph->CurrentEndState() != nullptr, scenario.inEndState);
        EXPECT_EQ(m_graph->PendingAction(), nullptr);
        EXPECT_TRUE(m_services.TakeReports(scenario.reports));
        // The states hold a pointer to m_log and to this graph, so both start afresh for the next
        // row.
        m_graph.reset();
        m_log.clear();
    }
}

TEST_F(StateGraphTest, StructureRefusals)
{
    Build({{257, StateGraph::kStartState}, {258}}, {{257, 258, 300}});
    // These three stay with the test. A refused AddState must not take them over, or they would be
    // deleted twice, once by the graph and once by the unique_ptr.
    auto stray = std::make_unique<ScriptedState>(StateScript{300}, m_graph.get(), &m_log);
    auto twin = std::make_unique<ScriptedState>(StateScript{258}, m_graph.get(), &m_log);
    auto secondStart = std::make_unique<ScriptedState>(StateScript{400}, m_graph.get(), &m_log);

    // Number 400 is free, so the refusal can only come from the kind: 257 is the start state
    // already.
    EXPECT_FALSE(m_graph->AddState(secondStart.get(), StateGraph::kStartState));
    EXPECT_FALSE(m_graph->AddState(twin.get(), StateGraph::kPlainState));
    EXPECT_FALSE(m_graph->RemoveState(stray.get()));
    EXPECT_FALSE(m_graph->AddAction(stray.get(), StateAt(258), 5));
    EXPECT_FALSE(m_graph->AddAction(StateAt(257), stray.get(), 5));
    // One action per from-state and key, whatever the target.
    EXPECT_FALSE(m_graph->AddAction(StateAt(257), StateAt(1), 300));
    // The key 300 exists, but as an action from 257; 258 has no action with that key.
    EXPECT_FALSE(m_graph->RemoveAction(StateAt(258), StateAt(257), 300));
    // The reports are expected in the order of the seven calls above, one for each refusal.
    EXPECT_TRUE(m_services.TakeReports({{StateGraphError::kSecondStartState},
                                        {StateGraphError::kDuplicateState},
                                        {StateGraphError::kUnknownState},
                                        {StateGraphError::kUnknownFromState},
                                        {StateGraphError::kUnknownToState},
                                        {StateGraphError::kDuplicateAction},
                                        {StateGraphError::kUnknownAction}}));
    // The refused duplicate must not have redirected the existing action to state 1.
    EXPECT_EQ(m_graph->FindAction(257, 300)->To(), StateAt(258));

    // A state object with a graph state's number counts as that state; RemoveAction
    // ignores the target it is given.
    EXPECT_TRUE(m_graph->RemoveAction(twin.get(), stray.get(), StateGraph::kFallbackKey));
    EXPECT_EQ(m_graph->FindAction(258, StateGraph::kFallbackKey), nullptr);
}

TEST_F(StateGraphTest, StartNeedsAStartStateThatEnters)
{
    Build({{257}}, {});
    EXPECT_FALSE(m_graph->Start());
    EXPECT_EQ(m_graph->CurrentState(), nullptr);

    // The start state signals and then refuses, so the failed Start has both a current state and a
    // pending action to undo.
    Build({{.number = 257, .kind = StateGraph::kStartState, .signalOnEnter = 300, .enters = false}, {258}},
          {{257, 258, 300}});
    EXPECT_FALSE(m_graph->Start());
    EXPECT_EQ(m_graph->CurrentState(), nullptr);
    EXPECT_EQ(m_graph->PendingAction(), nullptr);
    // Without a current state Update has to do nothing; the log below would show an extra hook.
    m_graph->Update();
    EXPECT_EQ(m_graph->CurrentState(), nullptr);
    EXPECT_EQ(m_log, (Log{"Enter 257"}));
    // One report for each failed Start, the first for lack of a start state and the second for the
    // refused Enter.
    EXPECT_TRUE(m_services.TakeReports({{StateGraphError::kStartFailed}, {StateGraphError::kStartFailed}}));
}

TEST_F(StateGraphTest, StopThenStartEntersTheStartStateAgain)
{
    Build({{257, StateGraph::kStartState}, {258}}, {{257, 258, 300}});
    ASSERT_TRUE(m_graph->Start());
    // Left pending on purpose. If Stop kept it, a later Update could follow it and log "Enter
    // 258".
    m_graph->Signal(StateAt(257), 300);
    EXPECT_TRUE(m_graph->Stop());
    EXPECT_EQ(m_graph->CurrentState(), nullptr);
    EXPECT_EQ(m_graph->PendingAction(), nullptr);
    m_graph->Update();
    ASSERT_TRUE(m_graph->Start());
    EXPECT_EQ(m_graph->CurrentState(), StateAt(257));
    EXPECT_EQ(m_log, (Log{"Enter 257", "Leave 257", "Enter 257"}));
}

TEST_F(StateGraphTest, RemovingWhatAPendingTransitionUsesClearsIt)
{
    struct Row {
        char const* name;
        bool removeState;
    };
    for (Row const row : {Row{"its action", false}, Row{"its target state", true}}) {
        SCOPED_TRACE(row.name);
        Build({{257, StateGraph::kStartState}, {258}}, {{257, 258, 300}});
        ASSERT_TRUE(m_graph->Start());
        m_graph->Signal(StateAt(257), 300);
        ASSERT_NE(m_graph->PendingAction(), nullptr);
        std::unique_ptr<State> removed;
        if (row.removeState) {
            // The pointer must be fetched while the graph can still find 258. From here on the
            // test owns the state, which RemoveState releases without deleting.
            removed.reset(StateAt(258));
            EXPECT_TRUE(m_graph->RemoveState(removed.get()));
        } else {
            EXPECT_TRUE(m_graph->RemoveAction(StateAt(257), StateAt(258), 300));
        }
        EXPECT_EQ(m_graph->PendingAction(), nullptr);
        m_log.clear();
        m_graph->Update();
        // A pending transition that survived would use a removed action or state here; instead 257
        // is updated once and stays current.
        EXPECT_EQ(m_log, (Log{"Update 257"}));
        EXPECT_EQ(m_graph->CurrentState(), StateAt(257));
        m_graph.reset();
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(StateGraphTest, RemovedStateLeavesItsActionsAndIsNotDeleted)
{
    Build({{257, StateGraph::kStartState}, {258, StateGraph::kEndState}}, {{257, 258, 300}, {258, 257, 301}});
    std::unique_ptr<State> removed(StateAt(258));
    EXPECT_TRUE(m_graph->RemoveState(removed.get()));
    EXPECT_EQ(m_graph->FindState(258), nullptr);
    // The one left is the built-in end state, so 258 has gone from this list as well.
    EXPECT_EQ(m_graph->EndStates().size(), 1u);
    // Every action from or to it is gone; the start state keeps only its fallback.
    for (Action const* action : m_graph->Actions()) {
        EXPECT_NE(action->From()->Number(), 258u);
        EXPECT_NE(action->To()->Number(), 258u);
    }
    EXPECT_EQ(m_graph->Actions().size(), 1u);
    // 257 in the graph and 258 in the unique_ptr are both alive. Resetting the graph deletes just
    // the first, which leaves one.
    EXPECT_EQ(ScriptedState::s_live, 2);
    m_graph.reset();
    EXPECT_EQ(ScriptedState::s_live, 1);
}

TEST_F(StateGraphTest, CycleOfSignallingStatesIsBoundedPerUpdate)
{
    // Entering 257 signals the way to 258 and entering 258 signals the way back, so the chain
    // would not end without a limit.
    Build({{.number = 257, .kind = StateGraph::kStartState, .signalOnEnter = 300}, {.number = 258, .signalOnEnter = 300}},
          {{257, 258, 300}, {258, 257, 300}});
    ASSERT_TRUE(m_graph->Start());
    for (int update = 0; update < 2; ++update) {
        SCOPED_TRACE(update);
        m_log.clear();
        m_graph->Update();
        auto const entered = std::count_if(m_log.begin(), m_log.end(),
                                           [](std::string const& call) { return call.starts_with("Enter"); });
        // Counts entries rather than log lines, since each transition also logs a Leave.
        EXPECT_EQ(entered, StateGraph::kTransitionLimit);
        // The rest of the chain waits for the next update.
        EXPECT_NE(m_graph->PendingAction(), nullptr);
        // The second round expects a single report again, so the limit is counted afresh in each
        // Update.
        EXPECT_TRUE(m_services.TakeReports({{StateGraphError::kTooManyTransitions}}));
    }
}

TEST_F(StateGraphTest, FailedInitialise)
{
    class RefusingGraph : public StateGraph {
    public:
        // Makes Initialise fail through the hook a derived graph can override.
        bool OnInitialise() override { return false; }
    };
    RefusingGraph graph;
    EXPECT_FALSE(graph.Initialise());
    // The built-in end state exists all the same and is deleted with the graph.
    EXPECT_NE(graph.BuiltInEndState(), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{StateGraphError::kOnInitialiseFailed}}));
}

TEST_F(StateGraphTest, OwnerIsKeptForTheCreator)
{
    // An int serves as owner because the graph merely hands the pointer back; Initialise is not
    // needed for that.
    int owner = 0;
    StateGraph graph(&owner);
    EXPECT_EQ(graph.Owner(), &owner);
    graph.SetOwner(nullptr);
    EXPECT_EQ(graph.Owner(), nullptr);
}
