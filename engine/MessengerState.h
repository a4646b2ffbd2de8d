#pragma once

#include "engine/Messenger.h"
#include "framework/core/State.h"

class MessengerStateGraph;

// A state of a script graph: a Messenger child of the graph, made by the factory from the
// section named like the state, and a State of the graph's StateGraph part, which owns it
// and deletes it. Its number is taken from the graph's state counter when it is made. The
// hooks are the base State's; derived states do their work in them.
class MessengerState : public Messenger, public Ravo::Omk::State {
public:
    // The Messenger under the graph (not owned; null for none) and the next state number of
    // the graph (0 without one). Init links it under the graph.
    MessengerState(Ravo::Omk::String const& name, MessengerStateGraph* graph, Script* script);
    ~MessengerState() override;

    // "State".
    Ravo::Omk::String const& GetClassName() const override;
    // The Messenger's Init.
    bool Init() override;
    // Runs Init on the whole object.
    bool Initialise() override;
};

// The creator of the class "State": a MessengerState under the graph after its Init. Null
// after MessengerError::kStateWithoutParent without a parent or
// MessengerError::kStateParentNotAGraph when the parent is no state graph (context: the
// name), or after MessengerError::kCreationFailed when Init refuses it (context: the
// parent's name, the name). The parent owns the state once it is linked.
Messenger* CreateMessengerState(Ravo::Omk::String const& name, Messenger* parent, Script* script);

// The steps of the state creators: the parent as a state graph, or null after
// MessengerError::kStateWithoutParent or MessengerError::kStateParentNotAGraph (context:
// the name).
MessengerStateGraph* StateGraphParent(Ravo::Omk::String const& name, Messenger* parent);
// The state after its Init, or null after MessengerError::kCreationFailed (context: the
// parent's name, the state's name) when Init refuses it; the state is then deleted.
Messenger* InitialisedState(MessengerState* state, Messenger const& parent);

// The creator of a state class built on MessengerState, following those steps.
template <class StateClass>
Messenger* CreateStateOfClass(Ravo::Omk::String const& name, Messenger* parent, Script* script)
{
    MessengerStateGraph* const graph = StateGraphParent(name, parent);
    return graph ? InitialisedState(new StateClass(name, graph, script), *parent) : nullptr;
}
