/*
 * Turns a script section into a working state graph. The creator runs Init, which links the
 * Messenger part and then lets the StateGraph part call OnInitialise to read the section. That
 * walks the section twice: first for the states, which the factory makes as children and
 * AddScriptState hands to the StateGraph part, then for the transitions between them. A failure at
 * any step ends the reading and passes false up to the creator, which deletes the graph.
 */
#include "engine/MessengerStateGraph.h"

#include "engine/ClassRegistrar.h"
#include "engine/ErrorString.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/MessengerState.h"
#include "engine/MessengerStateGraphError.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/core/BasicVector.h"
#include "framework/core/Error.h"
#include "framework/core/TextHelpers.h"

using Ravo::Omk::BasicVector;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::State;
using Ravo::Omk::StateGraph;
using Ravo::Omk::String;

namespace {

String const& StateGraphClassName()
{
    static String const name("StateGraph");
    return name;
}

ClassRegistrar const s_registrar(StateGraphClassName(), &CreateMessengerStateGraph);

// Compares the whole name without regard to case, so "state" matches "State" but "StartState" does
// not.
bool IsKey(Script::Key const& key, char const* name)
{
    return Ravo::Omk::CompareNoCase(key.Name().CStr(), name) == 0;
}

// The state keys of a graph's section in file order, each with its kind; other keys are
// passed over.
class MessengerStateGraphScriptStatesEnumerator : public Script::KeyEnumerator {
public:
    struct Record {
        String name;
        int kind;
    };

    MessengerStateGraphScriptStatesEnumerator() { m_records.reserve(100); }

    // Only collects; the states are made after the walk, so no factory call runs in the middle of
    // the enumeration. Other keys such as "Action" return true as well and do not count as a
    // failure.
    bool OnKey(Script::Key& key, String const& value, BasicVector<Fragment>&) override
    {
        if (IsKey(key, "StartState"))
            m_records.push_back({value, int(StateGraph::kStartState)});
        else if (IsKey(key, "EndState"))
            m_records.push_back({value, int(StateGraph::kEndState)});
        else if (IsKey(key, "State"))
            m_records.push_back({value, int(StateGraph::kPlainState)});
        return true;
    }

    BasicVector<Record> const& Records() const { return m_records; }

private:
    BasicVector<Record> m_records;
};

// (the script's full path, the graph's name).
ErrorString GraphContext(Messenger const& graph)
{
    ErrorString context;
    context.AppendScriptPath(graph.GetDefiningScript());
    return context.Append(graph.GetName());
}

// The context followed by the number, unquoted.
String WithNumber(ErrorString const& context, int number)
{
    // The longest int, -2147483648, takes 11 characters and the NUL, so 16 are enough.
    char digits[16];
    Ravo::Omk::FormatText(digits, sizeof digits, "%d", number);
    return context + "," + digits;
}

// A sub-graph belongs to the state that holds it.
void* OwnerOf(Messenger* parent)
{
    // The cast to State* must come before the pointer turns into void*: the State part lies at its
    // own address inside the object, and a void* can no longer be adjusted to it.
    auto* const state = dynamic_cast<MessengerState*>(parent);
    return state ? static_cast<State*>(state) : nullptr;
}

}

MessengerStateGraph::MessengerStateGraph(String const& name, Messenger* parent, Script* script)
    : Messenger(name, parent, script)
    , StateGraph(OwnerOf(parent))
{
}

// The StateGraph part, destroyed first, deletes the states; each takes itself out of the
// Messenger children, which the Messenger part then deletes what is left of.
MessengerStateGraph::~MessengerStateGraph() = default;

String const& MessengerStateGraph::GetClassName() const
{
    return StateGraphClassName();
}

bool MessengerStateGraph::Init()
{
    if (!Messenger::Init())
        return false;
    // The qualified call goes past this class's own Initialise, which calls Init and would recurse
    // without end. The Messenger part comes first because reading the script adds children to it.
    return StateGraph::Initialise();
}

bool MessengerStateGraph::Initialise()
{
    return Init();
}


bool MessengerStateGraph::OnInitialise()
{
    Script* const script = GetDefiningScript();
    // This return also skips the start state check, so a graph without a script may be empty.
    if (script == nullptr)
        return true;

    MessengerStateGraphScriptStatesEnumerator states;
    if (!script->EnumerateKeys(GetName(), states))
        return ReportFailure(MessengerStateGraphError::kSectionWalkFailed, GraphContext(*this));
    // All states are made before any action is read, so an action may name a state whose key
    // stands further down.
    for (auto const& record : states.Records()) {
        // AddScriptState has usually reported the cause already; this report adds which graph and
        // state it struck. A section of another class gives kNotAState, then kStateFailed here,
        // then kCreationFailed from the creator.
        if (!AddScriptState(record.name, record.kind))
            return ReportFailure(MessengerStateGraphError::kStateFailed, GraphContext(*this).Append(record.name));
    }
    if (StartState() == nullptr)
        return ReportFailure(MessengerStateGraphError::kNoStartState, GraphContext(*this));

    ScriptKeyFragmentStreamEnumerator actions;
    if (!script->EnumerateKey(GetName(), String("Action"), actions))
        return ReportFailure(MessengerStateGraphError::kActionWalkFailed, GraphContext(*this));
    for (FragmentStream& action : actions.Streams()) {
        String from;
        String to;
        int event = 0;
        // "Action = idle, 3, run" gives from "idle", event 3 and to "run", and is added under the
        // key 3 + 256 = 259.
        action.ReadString(from).ReadInt(event).ReadString(to);
        // Must precede the conversion to unsigned: -255 would wrap round to the key 1, which
        // belongs to the built-in end state.
        if (event < 0)
            return ReportFailure(MessengerStateGraphError::kNegativeEvent, WithNumber(GraphContext(*this), event));
        State* const source = FindScriptState(from);
        if (source == nullptr)
            return ReportFailure(MessengerStateGraphError::kUnknownSource, GraphContext(*this).Append(from));
        State* const target = FindScriptState(to);
        if (target == nullptr)
            return ReportFailure(MessengerStateGraphError::kUnknownTarget, GraphContext(*this).Append(to));
        // In unsigned arithmetic: the largest event number still has a key.
        if (!AddAction(source, target, std::uint32_t(event) + kEventKeyOffset))
            return ReportFailure(MessengerStateGraphError::kUnknownTarget, WithNumber(GraphContext(*this), event));
    }
    return true;
}

bool MessengerStateGraph::AddScriptState(String const& name, int kind)
{
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return false;
    // The state's constructor takes its number from this graph during this call, so a state that
    // is rejected below leaves a gap in the numbers.
    Messenger* const object = MessengerFactory::CreateFromScript(name, this, script);
    if (object == nullptr)
        return ReportFailure(MessengerError::kStateCreationFailed, GraphContext(*this).Append(name));
    auto* const state = dynamic_cast<MessengerState*>(object);
    if (state == nullptr) {
        delete object;
        return ReportFailure(MessengerStateGraphError::kNotAState, GraphContext(*this).Append(name));
    }
    // The StateGraph part owns the state only once AddState accepts it; until then a failure has
    // to delete it here.
    if (!AddState(state, std::uint32_t(kind))) {
        delete object;
        return ReportFailure(MessengerStateGraphError::kStateRefused, GraphContext(*this).Append(name));
    }
    return true;
}

bool MessengerStateGraph::HasScriptState(String const& name, int kind)
{
    State const* const state = FindScriptState(name);
    if (state == nullptr)
        return false;
    std::uint32_t const number = state->Number();
    // There is no start state until one has been added, hence the null test. States are compared
    // by number, which the counter gives out once per graph.
    bool const isStart = StartState() != nullptr && StartState()->Number() == number;
    bool const isEnd = EndStates().contains(number);
    switch (kind) {
    case int(kStartState):
        return isStart;
    case int(kEndState):
        return isEnd;
    // The start state 257 answers true for kind 1 and false for kind 0. The look into States()
    // matters because a child can point to this graph before AddState has taken it.
    case int(kPlainState):
        return States().contains(number) && !isStart && !isEnd;
    default:
        return false;
    }
}

State* MessengerStateGraph::FindScriptState(String const& name)
{
    // The name may find the parent, which can be a state of another graph; its number says
    // nothing about this one.
    auto* const state = dynamic_cast<MessengerState*>(FindMessenger(name));
    // A missing name and a child of another class both arrive here as null, since dynamic_cast
    // passes null through.
    if (state == nullptr || state->Graph() != static_cast<StateGraph*>(this))
        return nullptr;
    return state;
}

Messenger* CreateMessengerStateGraph(String const& name, Messenger* parent, Script* script)
{
    auto* const graph = new MessengerStateGraph(name, parent, script);
    if (!graph->Init()) {
        // Deleting first is possible because the context below uses only the parent and the name
        // passed in.
        delete graph;
        ErrorString context;
        context.Append(parent ? parent->GetName() : String()).Append(name);
        return ReportFailureNull(MessengerError::kCreationFailed, context);
    }
    return graph;
}
