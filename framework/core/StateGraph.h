#pragma once

#include "framework/core/Action.h"
#include "framework/core/BasicSet.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/State.h"

#include <cstdint>

namespace Ravo::Omk {

// Codes of the StateGraph facility; no context.
namespace StateGraphError {
// Initialise: the built-in end state's Initialise failed.
inline constexpr ErrorId kEndStateInitialiseFailed = MakeErrorId(kStateGraphFacility, 1);
// Initialise: adding the built-in end state failed.
inline constexpr ErrorId kEndStateAddFailed = MakeErrorId(kStateGraphFacility, 2);
// Initialise: OnInitialise failed.
inline constexpr ErrorId kOnInitialiseFailed = MakeErrorId(kStateGraphFacility, 3);
// Start: no start state, or its Enter failed.
inline constexpr ErrorId kStartFailed = MakeErrorId(kStateGraphFacility, 4);
// Update: Leave failed; the built-in end state is entered instead of the target.
inline constexpr ErrorId kLeaveFailed = MakeErrorId(kStateGraphFacility, 5);
// Update: the target's Enter failed; the built-in end state becomes current.
inline constexpr ErrorId kEnterFailed = MakeErrorId(kStateGraphFacility, 6);
inline constexpr ErrorId kSecondStartState = MakeErrorId(kStateGraphFacility, 7);
inline constexpr ErrorId kDuplicateState = MakeErrorId(kStateGraphFacility, 8);
inline constexpr ErrorId kFallbackFailed = MakeErrorId(kStateGraphFacility, 9);
inline constexpr ErrorId kUnknownState = MakeErrorId(kStateGraphFacility, 10);
inline constexpr ErrorId kUnknownFromState = MakeErrorId(kStateGraphFacility, 11);
inline constexpr ErrorId kUnknownToState = MakeErrorId(kStateGraphFacility, 12);
inline constexpr ErrorId kDuplicateAction = MakeErrorId(kStateGraphFacility, 13);
inline constexpr ErrorId kUnknownAction = MakeErrorId(kStateGraphFacility, 14);
// Update: the chain of transitions reached kTransitionLimit; the rest waits for
// the next update.
inline constexpr ErrorId kTooManyTransitions = MakeErrorId(kStateGraphFacility, 15);
}

// A state machine: states identified by number, a start state, end states, and
// actions that map (state, event key) to a target. A state signals a key; the
// graph records the matching action as pending and carries it out at its next
// Update. The graph always holds a built-in end state (number 1), and every
// state added after Initialise gets a fallback action for key 1 that leads
// there, so an event without a transition of its own ends the graph.
class StateGraph {
public:
    // Kinds of AddState.
    static constexpr std::uint32_t kPlainState = 0;
    static constexpr std::uint32_t kStartState = 1;
    static constexpr std::uint32_t kEndState = 2;
    // The number of the built-in end state, and the key of the fallback actions.
    static constexpr std::uint32_t kBuiltInEndNumber = 1;
    static constexpr std::uint32_t kFallbackKey = 1;
    // The most transitions one Update carries out; states that signal one another
    // in a cycle cannot hang the frame.
    static constexpr std::uint32_t kTransitionLimit = 1000;

    // An empty graph; owner is kept for the graph's creator and never read.
    explicit StateGraph(void* owner = nullptr);
    StateGraph(StateGraph const&) = delete;
    StateGraph& operator=(StateGraph const&) = delete;
    // Removes every action, then removes and deletes every state.
    virtual ~StateGraph();

    virtual void SetOwner(void* owner);
    // Makes and adds the built-in end state, then runs OnInitialise. False on failure
    // (StateGraphError::kEndStateInitialiseFailed to StateGraphError::kOnInitialiseFailed).
    virtual bool Initialise();
    // Enters the start state, which becomes current. StateGraphError::kStartFailed and
    // false, with no transition pending, without a start state or when it refuses.
    virtual bool Start();
    // Updates the current state, then carries out the pending transitions. A state that
    // refuses to be entered leaves the graph in the built-in end state, whatever it
    // signalled while entering.
    virtual void Update();
    // Leaves the current state and clears the pending transition; true.
    virtual bool Stop();
    // Makes the action (state, key) pending, else the action (state, 1), else none.
    virtual void Signal(State* state, std::uint32_t key);
    // The current state when it is an end state, else null.
    virtual State* CurrentEndState();
    // Hook run at the end of Initialise; base true.
    virtual bool OnInitialise();
    // Adds the state, which the graph then owns, as a plain, start or end state.
    // False (StateGraphError::kSecondStartState, StateGraphError::kDuplicateState or
    // StateGraphError::kFallbackFailed) leaves it to the caller.
    virtual bool AddState(State* state, std::uint32_t kind);
    // Takes the state and every action from or to it out of the graph; the caller owns it
    // again. StateGraphError::kUnknownState and false when it is not in the graph.
    virtual bool RemoveState(State* state);
    // Adds the transition from from to to on key. False with
    // StateGraphError::kUnknownFromState, StateGraphError::kUnknownToState or
    // StateGraphError::kDuplicateAction.
    virtual bool AddAction(State* from, State* to, std::uint32_t key);
    // Removes and deletes the action (from, key); to is not compared.
    // StateGraphError::kUnknownAction and false when there is none.
    virtual bool RemoveAction(State* from, State* to, std::uint32_t key);

    void* Owner() const { return m_owner; }
    State* StartState() const { return m_startState; }
    State* BuiltInEndState() const { return m_builtInEndState; }
    State* CurrentState() const { return m_currentState; }
    Action* PendingAction() const { return m_pendingAction; }
    // The graph's own state with the number, or null.
    State* FindState(std::uint32_t number) const;
    // The action (from number, key), or null.
    Action* FindAction(std::uint32_t from, std::uint32_t key) const;
    BasicSet<State*, StateSort> const& States() const { return m_states; }
    BasicSet<State*, StateSort> const& EndStates() const { return m_endStates; }
    BasicSet<Action*, ActionSort> const& Actions() const { return m_actions; }

private:
    State* m_startState = nullptr;
    BasicSet<State*, StateSort> m_endStates;
    BasicSet<State*, StateSort> m_states;
    State* m_builtInEndState = nullptr;
    State* m_currentState = nullptr;
    BasicSet<Action*, ActionSort> m_actions;
    Action* m_pendingAction = nullptr;
    void* m_owner;
    // Counts the signals, so that Update sees one made while a state is left.
    std::uint32_t m_signals = 0;
};

}
