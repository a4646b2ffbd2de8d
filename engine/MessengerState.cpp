/*
 * Registers the class "State" with its creator and supplies the steps that creators of derived
 * states share. The template checks the parent through StateGraphParent, constructs the state and
 * hands it to InitialisedState, which lets it out only after a successful Init. A wrong parent
 * stops the chain before construction, so it uses up no state number.
 */
#include "engine/MessengerState.h"

#include "engine/ClassRegistrar.h"
#include "engine/ErrorString.h"
#include "engine/MessengerError.h"
#include "engine/MessengerStateGraph.h"
#include "framework/core/Error.h"

using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::String;

namespace {

// Built on first use, so the name exists when s_registrar asks for it during static
// initialisation.
String const& StateClassName()
{
    static String const name("State");
    return name;
}

ClassRegistrar const s_registrar(StateClassName(), &CreateMessengerState);

}

MessengerState::MessengerState(String const& name, MessengerStateGraph* graph, Script* script)
    : Messenger(name, graph, script)
    , State(graph ? graph->TakeStateNumber() : 0, graph)
{
}

MessengerState::~MessengerState() = default;

String const& MessengerState::GetClassName() const
{
    return StateClassName();
}

bool MessengerState::Init()
{
    return Messenger::Init();
}

bool MessengerState::Initialise()
{
    return Init();
}

Messenger* CreateMessengerState(String const& name, Messenger* parent, Script* script)
{
    return CreateStateOfClass<MessengerState>(name, parent, script);
}

MessengerStateGraph* StateGraphParent(String const& name, Messenger* parent)
{
    if (parent == nullptr)
        return ReportFailureNull(MessengerError::kStateWithoutParent, ErrorString().Append(name));
    auto* const graph = dynamic_cast<MessengerStateGraph*>(parent);
    if (graph == nullptr)
        return ReportFailureNull(MessengerError::kStateParentNotAGraph, ErrorString().Append(name));
    return graph;
}

Messenger* InitialisedState(MessengerState* state, Messenger const& parent)
{
    if (state->Init())
        return state;
    // The context reads the state's name, so it is filled before the delete.
    ErrorString context;
    context.Append(parent.GetName()).Append(state->GetName());
    delete state;
    return ReportFailureNull(MessengerError::kCreationFailed, context);
}
