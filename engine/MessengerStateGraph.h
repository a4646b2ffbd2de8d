#pragma once

#include "engine/Messenger.h"
#include "framework/core/StateGraph.h"

#include <cstdint>

// A state graph that a script section defines: a Messenger made by the factory, and a
// StateGraph whose states are its MessengerState children. The section named like the
// graph, in the graph's script, lists the states ("State", "StartState" and "EndState",
// whose value text, taken whole, names the state and its section) and the transitions
// ("Action = from, n, to"). States are numbered from 257 in the order of their keys; the
// event n has the key n + 256, apart from the key 1 that leads every state to the built-in
// end state. Destroying the graph deletes its states, each once, through the StateGraph
// part; each state takes itself out of the graph's children as it goes.
class MessengerStateGraph : public Messenger, public Ravo::Omk::StateGraph {
public:
    // The counter before the first state's number.
    static constexpr std::uint32_t kFirstStateCounter = 256;
    // What a scripted event number adds to make the event key.
    static constexpr std::uint32_t kEventKeyOffset = 256;

    // The Messenger under the parent (not owned; null for a root), and a StateGraph owned
    // by the parent's State part when the parent is a state, else by nothing.
    MessengerStateGraph(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~MessengerStateGraph() override;

    // "StateGraph".
    Ravo::Omk::String const& GetClassName() const override;
    // The Messenger's Init, then the StateGraph's Initialise, which reads the script. False
    // after the first of them fails; states made so far stay until the graph is deleted.
    bool Init() override;
    // Runs Init on the whole object.
    bool Initialise() override;
    // Makes the states and the transitions that the script lists; true without a script.
    // False after a report (MessengerStateGraphError::kSectionWalkFailed to
    // MessengerStateGraphError::kUnknownTarget).
    bool OnInitialise() override;

    // Makes the state of that name from the graph's script and adds it with the kind (0 a
    // plain state, 1 the start state, 2 an end state). False after
    // MessengerError::kStateCreationFailed or MessengerStateGraphError::kNotAState or
    // MessengerStateGraphError::kStateRefused, the state made being deleted again; false
    // without a report when the graph has no script.
    virtual bool AddScriptState(Ravo::Omk::String const& name, int kind);
    // True when the child of that name is a state of this graph of the kind: 1 the start
    // state, 2 an end state, 0 a state that is neither.
    bool HasScriptState(Ravo::Omk::String const& name, int kind);

    // Advances the state counter and returns it: the number of the state being made.
    std::uint32_t TakeStateNumber() { return ++m_stateCounter; }
    // The number of the last state made, 256 before the first.
    std::uint32_t StateCounter() const { return m_stateCounter; }

    // The graph's own state of that name, or null when the child of that name is no state of
    // this graph.
    Ravo::Omk::State* FindScriptState(Ravo::Omk::String const& name);

private:
    std::uint32_t m_stateCounter = kFirstStateCounter;
};

// The creator of the class "StateGraph": a MessengerStateGraph after its Init, under any
// parent or none. Null after MessengerError::kCreationFailed (context: the parent's name or
// "", the name) when Init refuses it; the graph and its states are then deleted. The parent
// owns the graph once it is linked.
Messenger* CreateMessengerStateGraph(Ravo::Omk::String const& name, Messenger* parent, Script* script);
