/*
 * Runs a state machine with deferred transitions: Signal only looks up the matching action and
 * leaves it pending, and Update carries it out by leaving the current state and entering the
 * target, repeating while new signals arrive. Initialise comes before other states are added,
 * since AddState hooks up a fallback action only once the built-in end state is recorded; Start
 * then makes the first state current. The graph owns its states and actions, and deletes those
 * still in it when it is destroyed.
 */
#include "framework/core/StateGraph.h"

#include "framework/core/Error.h"

#include <memory>

namespace Ravo::Omk {

StateGraph::StateGraph(void* owner)
    : m_owner(owner)
{
}

StateGraph::~StateGraph()
{
    // Actions go first because RemoveAction reads the number of the state they start from. Each
    // pass takes the first entry afresh, as the removal erases it.
    while (!m_actions.empty()) {
        Action* action = *m_actions.begin();
        RemoveAction(action->From(), action->To(), action->Key());
    }
    m_builtInEndState = nullptr;
    while (!m_states.empty()) {
        State* state = *m_states.begin();
        RemoveState(state);
        delete state;
    }
}

void StateGraph::SetOwner(void* owner)
{
    m_owner = owner;
}

bool StateGraph::Initialise()
{
    auto endState = std::make_unique<State>(kBuiltInEndNumber, this);
    if (!endState->Initialise())
        return ReportFailure(StateGraphError::kEndStateInitialiseFailed);
    // Added before it is recorded, so that it gets no fallback action of its own.
    if (!AddState(endState.get(), kEndState))
        return ReportFailure(StateGraphError::kEndStateAddFailed);
    // Ownership passes to the graph only now; on the failures above the unique_ptr still deletes
    // the state.
    m_builtInEndState = endState.release();
    if (!OnInitialise())
        return ReportFailure(StateGraphError::kOnInitialiseFailed);
    return true;
}

bool StateGraph::Start()
{
    if (!m_startState || !m_startState->Enter()) {
        // A transition that the refused state asked for while entering is not carried out.
        m_currentState = nullptr;
        m_pendingAction = nullptr;
        return ReportFailure(StateGraphError::kStartFailed);
    }
    // Set only after Enter succeeds. A key signalled during that entry stays pending until the
    // next Update.
    m_currentState = m_startState;
    return true;
}

void StateGraph::Update()
{
    if (m_currentState)
        m_currentState->Update();
    std::uint32_t transitions = 0;
    while (m_pendingAction) {
        // With the limit at 1000, the thousandth transition still runs; if another is pending
        // after it, that one is reported and kept.
        if (transitions == kTransitionLimit) {
            ReportFailure(StateGraphError::kTooManyTransitions);
            return;
        }
        ++transitions;
        // Read before Leave, which may signal and so replace the pending action.
        State* target = m_pendingAction->To();
        // A count is compared rather than the action pointer, because Leave may signal the same
        // key and get the very same action back.
        std::uint32_t const signals = m_signals;
        if (m_currentState && !m_currentState->Leave()) {
            ReportFailure(StateGraphError::kLeaveFailed);
            target = m_builtInEndState;
        }
        // The action carried out is no longer pending; one signalled while the
        // state was left stays pending and follows at once.
        if (m_signals == signals)
            m_pendingAction = nullptr;
        // Unlike in Start, the target is already current while its Enter runs.
        m_currentState = target;
        if (target && !target->Enter()) {
            ReportFailure(StateGraphError::kEnterFailed);
            // The graph ends in the built-in end state: a transition that the refused state
            // asked for while entering would take it out again as if the entry had worked.
            m_pendingAction = nullptr;
            m_currentState = m_builtInEndState;
            if (m_currentState)
                m_currentState->Enter();
        }
        // With a transition already pending, the new state is left again without an Update;
        // otherwise it gets one in this same call, and a signal made there continues the loop.
        if (m_pendingAction)
            continue;
        if (m_currentState)
            m_currentState->Update();
    }
}

bool StateGraph::Stop()
{
    if (m_currentState) {
        m_currentState->Leave();
        m_currentState = nullptr;
    }
    // Cleared after Leave, so a key signalled while leaving is dropped too.
    m_pendingAction = nullptr;
    return true;
}

void StateGraph::Signal(State* state, std::uint32_t key)
{
    ++m_signals;
    if (!state) {
        m_pendingAction = nullptr;
        return;
    }
    // State 5 signalling key 7 looks up (5, 7), then (5, 1). The latest signal wins: with no match
    // it clears an action that was pending before.
    Action* action = FindAction(state->Number(), key);
    if (!action)
        action = FindAction(state->Number(), kFallbackKey);
    m_pendingAction = action;
}

State* StateGraph::CurrentEndState()
{
    if (m_currentState && m_endStates.contains(m_currentState->Number()))
        return m_currentState;
    return nullptr;
}

bool StateGraph::OnInitialise()
{
    return true;
}

bool StateGraph::AddState(State* state, std::uint32_t kind)
{
    if (kind == kStartState && m_startState)
        return ReportFailure(StateGraphError::kSecondStartState);
    if (m_states.contains(state->Number()))
        return ReportFailure(StateGraphError::kDuplicateState);
    // Inserted before the fallback is added, because AddAction looks its states up in the graph; a
    // failure takes it out again.
    m_states.insert(state);
    if (m_builtInEndState && !AddAction(state, m_builtInEndState, kFallbackKey)) {
        m_states.erase(state);
        return ReportFailure(StateGraphError::kFallbackFailed);
    }
    if (kind == kStartState)
        m_startState = state;
    else if (kind == kEndState)
        m_endStates.insert(state);
    return true;
}

bool StateGraph::RemoveState(State* state)
{
    std::uint32_t const number = state->Number();
    auto entry = m_states.find(number);
    if (entry == m_states.end())
        return ReportFailure(StateGraphError::kUnknownState);
    // The scan restarts after each removal, since RemoveAction erases from the set being iterated.
    for (;;) {
        Action* found = nullptr;
        for (Action* action : m_actions) {
            if (action->From()->Number() == number || action->To()->Number() == number) {
                found = action;
                break;
            }
        }
        if (!found)
            break;
        RemoveAction(found->From(), found->To(), found->Key());
    }
    if (m_startState && m_startState->Number() == number)
        m_startState = nullptr;
    if (auto endEntry = m_endStates.find(number); endEntry != m_endStates.end())
        m_endStates.erase(endEntry);
    m_states.erase(entry);
    return true;
}

bool StateGraph::AddAction(State* from, State* to, std::uint32_t key)
{
    // The action refers to the graph's own state objects, which live as long as it.
    State* ownFrom = FindState(from->Number());
    if (!ownFrom)
        return ReportFailure(StateGraphError::kUnknownFromState);
    State* ownTo = FindState(to->Number());
    if (!ownTo)
        return ReportFailure(StateGraphError::kUnknownToState);
    if (FindAction(ownFrom->Number(), key))
        return ReportFailure(StateGraphError::kDuplicateAction);
    m_actions.insert(new Action(ownFrom, ownTo, key));
    return true;
}

bool StateGraph::RemoveAction(State* from, State*, std::uint32_t key)
{
    auto entry = m_actions.find(ActionKey{from->Number(), key});
    if (entry == m_actions.end())
        return ReportFailure(StateGraphError::kUnknownAction);
    Action* action = *entry;
    m_actions.erase(entry);
    // A pending transition must not outlive its action.
    if (m_pendingAction == action)
        m_pendingAction = nullptr;
    delete action;
    return true;
}

State* StateGraph::FindState(std::uint32_t number) const
{
    auto entry = m_states.find(number);
    return entry == m_states.end() ? nullptr : *entry;
}

Action* StateGraph::FindAction(std::uint32_t from, std::uint32_t key) const
{
    auto entry = m_actions.find(ActionKey{from, key});
    return entry == m_actions.end() ? nullptr : *entry;
}

}
