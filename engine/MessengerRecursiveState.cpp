/*
 * Runs a nested state graph inside one state of an outer graph. Init calls ReadScript, which
 * builds the sub-graph and turns the "AutoProgress" keys into m_records, from end state number to
 * outer event key. While the state is current, Enter starts the sub-graph, Update steps it and
 * passes a reached end state to OnSubGraphState, which signals the outer graph, and Leave stops
 * it. Creating a sub-graph can create further recursive states, so IsInsideItself and
 * EnclosingDepth limit the nesting beforehand.
 */
#include "engine/MessengerRecursiveState.h"

#include "engine/ClassRegistrar.h"
#include "engine/ErrorString.h"
#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/MessengerRecursiveStateError.h"
#include "engine/MessengerStateGraph.h"
#include "engine/MessengerStateGraphError.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/core/Error.h"
#include "framework/core/TextHelpers.h"

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::StateGraph;
using Ravo::Omk::String;

namespace {

String const& RecursiveStateClassName()
{
    static String const name("RecursiveState");
    return name;
}

ClassRegistrar const s_registrar(RecursiveStateClassName(), &CreateMessengerRecursiveState);

// (the script's full path, the state's name), then the item when there is one.
ErrorString StateContext(Messenger const& state, String const* item = nullptr)
{
    // A state made without a script has no path: its item is empty.
    ErrorString context;
    context.AppendScriptPath(state.GetDefiningScript());
    context.Append(state.GetName());
    if (item != nullptr)
        context.Append(*item);
    return context;
}

bool Fail(ErrorId code, Messenger const& state, String const* item = nullptr)
{
    return ReportFailure(code, StateContext(state, item));
}

}

MessengerRecursiveState::MessengerRecursiveState(String const& name, MessengerStateGraph* graph, Script* script)
    : MessengerState(name, graph, script)
{
}

// The sub-graph goes with the other children.
MessengerRecursiveState::~MessengerRecursiveState() = default;

String const& MessengerRecursiveState::GetClassName() const
{
    return RecursiveStateClassName();
}

bool MessengerRecursiveState::Init()
{
    if (!MessengerState::Init())
        return false;
    if (!ReadScript())
        return ReportFailure(MessengerRecursiveStateError::kReadScriptFailed, ErrorString().Append(GetName()));
    return true;
}

bool MessengerRecursiveState::ReadScript()
{
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;

    BasicVector<Fragment>* graphValue = nullptr;
    if (!script->GetFragments(GetName(), String("Graph"), graphValue))
        return Fail(MessengerRecursiveStateError::kNoGraphKey, *this);
    String section;
    FragmentStream(*graphValue).ReadString(section);
    if (section.IsEmpty())
        return Fail(MessengerRecursiveStateError::kNoGraphSection, *this);
    // This check and the next must come before CreateFromScript: making the sub-graph can make
    // further recursive states, whose own ReadScript arrives here one level deeper.
    if (IsInsideItself())
        return Fail(MessengerRecursiveStateError::kEnclosingGraph, *this, &section);
    // Distinct sections can still chain sub-graphs as deep as the script is long.
    if (EnclosingDepth() >= kMaxSubGraphDepth)
        return Fail(MessengerRecursiveStateError::kSubGraphTooDeep, *this, &section);

    Messenger* const object = MessengerFactory::CreateFromScript(section, this, script);
    if (object == nullptr)
        return Fail(MessengerError::kStateCreationFailed, *this, &section);
    // "Class" in that section may name another registered class, so the type is checked here. An
    // object that is no graph is deleted, or it would stay behind as a child of this state.
    m_subGraph = dynamic_cast<MessengerStateGraph*>(object);
    if (m_subGraph == nullptr) {
        delete object;
        return Fail(MessengerRecursiveStateError::kNotAGraph, *this, &section);
    }

    ScriptKeyFragmentStreamEnumerator values;
    values.Streams().reserve(50);
    if (!script->EnumerateKey(GetName(), String("AutoProgress"), values))
        return Fail(MessengerRecursiveStateError::kAutoProgressWalkFailed, *this);
    for (FragmentStream& value : values.Streams()) {
        String name;
        unsigned event = 0;
        value.ReadString(name).ReadUnsigned(event);
        Ravo::Omk::State const* const state = m_subGraph->FindScriptState(name);
        if (state == nullptr) {
            ReportFailure(MessengerStateGraphError::kNoSuchSubGraphState, ErrorString().Append(name));
            return Fail(MessengerRecursiveStateError::kNoSuchState, *this, &name);
        }
        if (m_records.contains(state->Number()))
            return Fail(MessengerRecursiveStateError::kDuplicateState, *this, &name);
        // Update looks at end states only, so a record for another state could never take effect.
        if (!m_subGraph->HasScriptState(name, int(StateGraph::kEndState)))
            return Fail(MessengerRecursiveStateError::kNotAnEndState, *this, &name);
        // No range check: the key wraps as the unsigned sum does.
        m_records.insert({state->Number(), event + MessengerStateGraph::kEventKeyOffset});
    }
    return true;
}

// Example: state S belongs to graph G and its "Graph" names G. The S inside the second G meets the
// outer S on its way up and makes no third G. Scripts are compared by address, which works because
// the application keeps one object per file.
bool MessengerRecursiveState::IsInsideItself() const
{
    // Making a state is determined by its name and script, so a state that meets itself
    // among the objects enclosing it would make the same graphs again below itself.
    for (Messenger const* enclosing = GetParent(); enclosing != nullptr; enclosing = enclosing->GetParent()) {
        auto const* const state = dynamic_cast<MessengerRecursiveState const*>(enclosing);
        if (state != nullptr && state->GetDefiningScript() == GetDefiningScript()
            && Ravo::Omk::CompareNoCase(state->GetName().CStr(), GetName().CStr()) == 0)
            return true;
    }
    return false;
}

// The count starts at the parent, so this state is not included. With the limit of 32, a state
// with 31 recursive states around it may still make its sub-graph, and one with 32 is refused.
unsigned MessengerRecursiveState::EnclosingDepth() const
{
    unsigned depth = 0;
    for (Messenger const* enclosing = GetParent(); enclosing != nullptr; enclosing = enclosing->GetParent()) {
        if (dynamic_cast<MessengerRecursiveState const*>(enclosing) != nullptr)
            ++depth;
    }
    return depth;
}

// Example: with "AutoProgress = Won, 3" the record of Won holds 3 plus kEventKeyOffset. ReadScript
// has added the offset already, so eventKey goes to Signal as it is.
void MessengerRecursiveState::OnSubGraphState(std::uint32_t number)
{
    if (number == StateGraph::kBuiltInEndNumber) {
        Signal(StateGraph::kFallbackKey);
        return;
    }
    auto const record = m_records.find(number);
    if (record != m_records.end()) {
        Signal(record->eventKey);
        return;
    }
    char digits[16];
    Ravo::Omk::FormatText(digits, sizeof digits, "%u", unsigned(number));
    ReportFailure(MessengerRecursiveStateError::kUnmappedEndState, StateContext(*this) + "," + digits);
    // Signalled despite the report; otherwise the outer graph would get no event from this end
    // state, and the next update would report it again.
    Signal(StateGraph::kFallbackKey);
}

bool MessengerRecursiveState::Enter()
{
    if (m_subGraph != nullptr && !m_subGraph->Start())
        return ReportFailure(MessengerRecursiveStateError::kStartFailed, ErrorString().Append(GetName()));
    return true;
}

void MessengerRecursiveState::Update()
{
    if (m_subGraph == nullptr) {
        Signal(StateGraph::kFallbackKey);
        return;
    }
    m_subGraph->Update();
    // Tested after the step, so an end state reached in this update is signalled in the same one.
    // Nothing records that it was signalled: while the sub-graph stands there, a further update
    // signals again.
    if (Ravo::Omk::State const* const end = m_subGraph->CurrentEndState())
        OnSubGraphState(end->Number());
}

// The sub-graph is stopped, not deleted, so it and m_records serve the next Enter.
bool MessengerRecursiveState::Leave()
{
    if (m_subGraph != nullptr && !m_subGraph->Stop())
        return ReportFailure(MessengerRecursiveStateError::kStopFailed, ErrorString().Append(GetName()));
    return true;
}

Messenger* CreateMessengerRecursiveState(String const& name, Messenger* parent, Script* script)
{
    return CreateStateOfClass<MessengerRecursiveState>(name, parent, script);
}
