/*
 * Reads a screen's rules and opening messages once, when the screen is created, and then runs the
 * screen each time its graph enters it. Init fills the rule table and the action list, which the
 * later calls only read. Enter makes the controls and then handles the opening messages, Update
 * ticks the controls, and Leave or the destructor deletes them. HandleMessage finds rules by
 * message name and then sender name, and sends the actions of a matching rule back to this same
 * screen, so a "Progress" action ends as a signal to the graph.
 */
#include "engine/NavigationState.h"

#include "engine/ClassRegistrar.h"
#include "engine/Control.h"
#include "engine/ControlServices.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/MessengerStateGraph.h"
#include "engine/Script.h"
#include "engine/ScriptKeyFragmentStreamEnumerator.h"
#include "framework/core/Error.h"

#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {

String const& NavigationStateClassName()
{
    // A local static is built on first use, so the name is ready when the registrar below asks for
    // it during static initialization.
    static String const name("NavigationState");
    return name;
}

ClassRegistrar const s_registrar(NavigationStateClassName(), &CreateNavigationState);

// The screen's own commands, tried before its rules.
constexpr unsigned kProgress = 0;

KeywordIds<unsigned> const& Commands()
{
    static KeywordIds<unsigned> const table = [] {
        KeywordIds<unsigned> commands;
        commands.Add("Progress", kProgress);
        return commands;
    }();
    return table;
}


}

NavigationState::NavigationState(String const& name, MessengerStateGraph* graph, Script* script)
    : MessengerState(name, graph, script)
{
}

NavigationState::~NavigationState()
{
    DeleteControls();
}

String const& NavigationState::GetClassName() const
{
    return NavigationStateClassName();
}

bool NavigationState::Init()
{
    if (!MessengerState::Init())
        return MessengerError::Fail();
    // A state without a script is valid: it has no rules and no opening messages, and Enter then
    // makes no controls.
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    return ReadOnMessages(*script) && ReadOpenActions(*script);
}

bool NavigationState::ReadOnMessages(Script& script)
{
    ScriptKeyFragmentStreamEnumerator values;
    // A missing section fails here, but a section without any "OnMessage" key succeeds and leaves
    // the table empty.
    if (!script.EnumerateKey(GetName(), String("OnMessage"), values))
        return MessengerError::Fail();
    for (FragmentStream& value : values.Streams()) {
        Fragment const* pattern = nullptr;
        value.Next(pattern);
        if (pattern == nullptr)
            return MessengerError::Fail();
        OnMessageRecord rule;
        value.ReadAll(rule.actions);
        // Tested before the sender, so a rule without actions is skipped even when its sender is
        // missing too.
        if (rule.actions.empty())
            continue;
        BasicVector<Fragment> const& parts = pattern->Children();
        if (parts.empty() || parts.front().Text().IsEmpty())
            return MessengerError::Fail();
        // For "Click(Ok(Main), 3), Close" the sender is Ok, the tag Main, the pattern holds just 3
        // and the action is Close; the rule is filed under Click, then Ok.
        Fragment const& sender = parts.front();
        if (!sender.Children().empty()) {
            rule.tag = sender.Children().front().Text();
            rule.hasTag = true;
        }
        rule.pattern.assign(parts.begin() + 1, parts.end());
        m_onMessages[pattern->Text()][sender.Text()].push_back(std::move(rule));
    }
    return true;
}

bool NavigationState::ReadOpenActions(Script& script)
{
    ScriptKeyFragmentStreamEnumerator values;
    if (!script.EnumerateKey(GetName(), String("OpenAction"), values))
        return MessengerError::Fail();
    for (FragmentStream& value : values.Streams())
        value.ReadAll(m_openActions);
    return true;
}

bool NavigationState::HandleMessage(Fragment const& message, Messenger* sender)
{
    if (Commands().Find(message.Text()) == kProgress) {
        unsigned event = 0;
        FragmentStream(message.Children()).ReadUnsigned(event);
        // Unsigned arithmetic: every event number has a key.
        Signal(event + MessengerStateGraph::kEventKeyOffset);
        return true;
    }

    // Rules are filed by sender, so a message without one cannot match and goes to the base class.
    auto const byMessage = m_onMessages.find(message.Text());
    if (byMessage == m_onMessages.end() || sender == nullptr)
        return MessengerState::HandleMessage(message, sender);
    auto const bySender = byMessage->second.find(SubString(sender->GetName()));
    if (bySender == byMessage->second.end())
        return MessengerState::HandleMessage(message, sender);

    SubString const senderTag(sender->GetTag());
    // The loop does not end at the first match: a rule for tag Main and one without a tag both run
    // for a sender tagged Main, in script order.
    for (OnMessageRecord const& rule : bySender->second) {
        if (rule.hasTag && !rule.tag.EqualsNoCase(senderTag))
            continue;
        if (EqualFragmentsNoCase(rule.pattern, message.Children()))
            HandleMessages(rule.actions, this);
    }
    return true;
}

bool NavigationState::Enter()
{
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    ControlServices* const services = ControlServices::Current();
    if (services == nullptr || !services->HasViewport())
        return MessengerError::Fail();
    // The controls come first so that the opening messages can reach them; if making them fails,
    // the messages are not handled.
    bool const entered
        = services->CreateChildControls(script, GetName(), String("Control"), this, m_controls, services->GetRootControl())
        && HandleMessages(m_openActions, this);
    if (!entered) {
        DeleteControls();
        return MessengerError::Fail();
    }
    return true;
}

void NavigationState::Update()
{
    // By index: a tick only records transitions, so the list stays as it is.
    for (std::size_t i = 0; i < m_controls.size(); ++i)
        m_controls[i]->Tick();
}

bool NavigationState::Leave()
{
    // The rules and opening messages stay, so the screen can be entered again without another
    // Init.
    DeleteControls();
    return true;
}

void NavigationState::DeleteControls()
{
    while (!m_controls.empty()) {
        Control* const control = m_controls.back();
        // Taken off the list before it is deleted, so nothing that runs during the deletion finds
        // a dying control in GetControls.
        m_controls.pop_back();
        delete control;
    }
}

Messenger* CreateNavigationState(String const& name, Messenger* parent, Script* script)
{
    auto* const graph = dynamic_cast<MessengerStateGraph*>(parent);
    if (graph == nullptr) {
        MessengerError::Fail();
        return nullptr;
    }
    // The unique_ptr deletes the state if Init fails; release hands it to the caller only after
    // success.
    auto state = std::make_unique<NavigationState>(name, graph, script);
    if (!state->Init())
        return nullptr;
    return state.release();
}
