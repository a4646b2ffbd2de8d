/*
 * Registers a creator for plain controls and runs their active state. Init and the "Active"
 * message both end in SetActive, which alone changes the state and calls the hooks, so a derived
 * class reacts by overriding OnActivate and OnDeactivate.
 */
#include "engine/Control.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"

#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

// A function-local static is built on first use, so the name exists when the registrar below asks
// for it during static initialization.
String const& ControlClassName()
{
    static String const name("Control");
    return name;
}

ClassRegistrar const s_registrar(ControlClassName(), &CreateControl);

constexpr unsigned kActive = 0;

KeywordIds<unsigned> const& Messages()
{
    static KeywordIds<unsigned> const table = [] {
        KeywordIds<unsigned> messages;
        messages.Add("Active", kActive);
        return messages;
    }();
    return table;
}

}

Control::Control(String const& name, Messenger* parent, Script* script)
    : Messenger(name, parent, script)
{
}

Control::~Control() = default;

String const& Control::GetClassName() const
{
    return ControlClassName();
}

bool Control::Init()
{
    if (!Messenger::Init())
        return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure);
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return SetActive(true);
    // Stays true when the script has no "Active" key.
    bool active = true;
    BasicVector<Fragment>* value = nullptr;
    if (script->GetFragments(GetName(), String("Active"), value))
        FragmentStream(*value).ReadBool(active);
    // A script that activates a control which refuses leaves it inactive, and the control
    // is still made.
    SetActive(active);
    return true;
}

bool Control::HandleMessage(Fragment const& message, Messenger* sender)
{
    if (Messages().Find(message.Text()) != kActive)
        return Messenger::HandleMessage(message, sender);
    // Starts from the current state, which a toggle inverts and a missing argument leaves alone.
    bool active = m_active;
    FragmentStream(message.Children()).ReadBoolOrToggle(active);
    return SetActive(active);
}

void Control::Tick()
{
}

bool Control::SetActive(bool active)
{
    // A new control is inactive, so "Active" read as false in Init runs no hook.
    if (active == m_active)
        return true;
    // Set before the hook runs: IsActive already gives the new state inside it, and a nested
    // SetActive with the same value returns at once.
    m_active = active;
    if (!active) {
        OnDeactivate();
        return true;
    }
    if (!OnActivate()) {
        // Reset directly, so a refused activation does not call OnDeactivate.
        m_active = false;
        return false;
    }
    return true;
}

bool Control::OnActivate()
{
    return true;
}

void Control::OnDeactivate()
{
}

Messenger* CreateControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<Control>(name, parent, script);
    return control->Init() ? control.release() : nullptr;
}
