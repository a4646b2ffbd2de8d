#include "product/driver/ReplayControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentWriter.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/TextLocale.h"
#include "framework/core/Error.h"
#include "product/driver/HeadlessApplication.h"

#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

HeadlessApplication* Headless()
{
    return dynamic_cast<HeadlessApplication*>(MessengerApplication::GetApplication());
}

void Trace(String const& line)
{
    if (HeadlessApplication* const application = Headless())
        application->Trace(line);
}

String Written(BasicVector<Fragment> const& fragments)
{
    String text;
    QuoteFragmentText(fragments, text);
    return text;
}

// The unique_ptr deletes a control whose Init fails, so the trace then has a "delete" line with no
// "make" line before it. On success release() hands the control to the caller.
template <char const* kClassName>
Messenger* CreateReplayControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<ReplayControl>(name, parent, script, String(kClassName));
    return control->Init() ? control.release() : nullptr;
}

// Named arrays, since a string literal cannot be a template argument.
constexpr char kReplayControl[] = "ReplayControl";
constexpr char kButtonControl[] = "ButtonControl";
constexpr char kSoundControl[] = "SoundControl";

ClassRegistrar const s_replayControl(String(kReplayControl), &CreateReplayControl<kReplayControl>);
ClassRegistrar const s_buttonControl(String(kButtonControl), &CreateReplayControl<kButtonControl>);
ClassRegistrar const s_soundControl(String(kSoundControl), &CreateReplayControl<kSoundControl>);

}

ReplayControl::ReplayControl(String const& name, Messenger* parent, Script* script, String const& className)
    : Control(name, parent, script)
    , m_className(className)
{
}

ReplayControl::~ReplayControl()
{
    Trace("delete " + GetName());
}

bool ReplayControl::Init()
{
    if (!Control::Init())
        return false;
    String line = "make " + GetName() + " (" + m_className + ")";
    if (m_className == kButtonControl)
        line += " \"" + Caption() + "\"";
    Trace(line);
    return true;
}

String ReplayControl::Caption()
{
    Script* const script = GetDefiningScript();
    BasicVector<Fragment>* text = nullptr;
    if (script == nullptr || !script->GetFragments(GetName(), String("Text"), text) || text->empty())
        return String();
    // One value is the caption itself. With two, the first names the locale file and the second
    // the key; further values are ignored.
    if (text->size() == 1)
        return text->front().Text().ToString();
    HeadlessApplication* const application = Headless();
    TextLocale* const locale = application ? application->GetTextLocale(text->front()) : nullptr;
    String caption;
    if (locale != nullptr && !locale->GetText((*text)[1].Text().ToString(), caption))
        Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure, (*text)[1].Text().ToString());
    return caption;
}

bool ReplayControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    BasicVector<Fragment> one;
    one.push_back(message);
    Trace(GetName() + " <- " + Written(one) + " from " + (sender ? sender->GetName() : String("-")));
    return Control::HandleMessage(message, sender);
}

void ReplayControl::Tick()
{
    HeadlessApplication* const application = Headless();
    BasicVector<Fragment> messages;
    if (application == nullptr || !application->TakeEvent(*this, messages))
        return;
    // Traced before sending, so that lines written by the receivers follow the one that caused
    // them.
    Trace(GetName() + " sends " + Written(messages));
    SendMessages(messages, String());
}
