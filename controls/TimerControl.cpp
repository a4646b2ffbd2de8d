/*
 * Joins a script control to a system timer: Init turns the script's words into timer settings and
 * opens the timer, messages then drive it, and OnTick turns elapsed periods into "Tick" messages.
 * Init has to succeed before the control is used, which the creator function ensures for the
 * controls it returns. Both Init and HandleMessage read time scale words through one table, so a
 * word means the same in a key and in a message.
 */
#include "controls/TimerControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"
#include "framework/core/TimerSystem.h"

#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;
using Ravo::Omk::TimerSystem;

namespace {

String const& TimerControlClassName()
{
    static String const name("TimerControl");
    return name;
}

// Passing the name through a function ensures that the string is built before the registrar uses
// it, since the order of static objects across source files is not fixed.
ClassRegistrar const s_registrar(TimerControlClassName(), &CreateTimerControl);

enum class Message : int { Start = 0, Stop = 1, Reset = 2, Interval = 3, TimeScale = 4, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Start", Message::Start);
        messages.Add("Stop", Message::Stop);
        messages.Add("Reset", Message::Reset);
        messages.Add("Interval", Message::Interval);
        messages.Add("TimeScale", Message::TimeScale);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

KeywordIds<std::uint32_t> const& Precisions()
{
    static KeywordIds<std::uint32_t> const table = [] {
        KeywordIds<std::uint32_t> precisions;
        precisions.Add("High", TimerSystem::High);
        precisions.Add("Standard", TimerSystem::Standard);
        precisions.Add("Low", TimerSystem::Low);
        // The default serves two cases: Find returns it for a word not listed, and FirstWordId
        // returns it when there is no word. A misspelt precision therefore opens a Standard timer.
        precisions.SetDefaultId(TimerSystem::Standard);
        return precisions;
    }();
    return table;
}

KeywordIds<std::uint32_t> const& TimeScales()
{
    static KeywordIds<std::uint32_t> const table = [] {
        KeywordIds<std::uint32_t> scales;
        scales.Add("Native", TimerSystem::Native);
        scales.Add("MicroSecond", TimerSystem::MicroSecond);
        scales.Add("MilliSecond", TimerSystem::MilliSecond);
        scales.Add("Second", TimerSystem::Second);
        scales.SetDefaultId(TimerSystem::MilliSecond);
        return scales;
    }();
    return table;
}

// The id of the first fragment's word in the table; the table's id for other words when
// there is none.
std::uint32_t FirstWordId(BasicVector<Fragment> const* fragments, KeywordIds<std::uint32_t> const& table)
{
    if (fragments == nullptr || fragments->empty())
        return table.DefaultId();
    return table.Find(fragments->front().Text());
}


}

TimerControl::TimerControl(String const& name, Messenger* parent, Script* script)
    : Control(name, parent, script)
{
}

TimerControl::~TimerControl() = default;

String const& TimerControl::GetClassName() const
{
    return TimerControlClassName();
}

bool TimerControl::Init()
{
    // The base class is set up first, and its failure returns before a timer is opened.
    if (!Control::Init())
        return false;
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return Open(TimerSystem::Standard, TimerSystem::kId) || MessengerError::Fail();

    BasicVector<Fragment>* value = nullptr;
    // The conditional reads the pointer only after GetFragments has set it, and turns a missing
    // key into null, for which FirstWordId gives the table's default.
    std::uint32_t const precision
        = FirstWordId(script->GetFragments(GetName(), String("Precision"), value) ? value : nullptr, Precisions());
    std::uint32_t const timeScale
        = FirstWordId(script->GetFragments(GetName(), String("TimeScale"), value) ? value : nullptr, TimeScales());
    // A missing "Interval" key leaves 0, a timer without a period. With "Interval" 5 and
    // "TimeScale" Second, a period lasts five seconds; without the "TimeScale" key the same 5
    // means milliseconds.
    unsigned interval = 0;
    if (script->GetFragments(GetName(), String("Interval"), value))
        FragmentStream(*value).ReadUnsigned(interval);
    return Open(precision, interval, timeScale, TimerSystem::kId) || MessengerError::Fail();
}

bool TimerControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    switch (Messages().Find(message.Text())) {
    case Message::Start:
        return Start();
    case Message::Stop:
        return Stop();
    case Message::Reset:
        return Restart();
    case Message::Interval: {
        unsigned interval = 0;
        FragmentStream(message.Children()).ReadUnsigned(interval);
        return SetPeriod(interval);
    }
    case Message::TimeScale:
        // No word, or an unknown one, selects MilliSecond rather than keeping the present scale.
        // MessengerError::Fail runs only when the timer refuses the change.
        return SetTimeScale(FirstWordId(&message.Children(), TimeScales())) || MessengerError::Fail();
    default:
        return Control::HandleMessage(message, sender);
    }
}

std::uint32_t TimerControl::OnTick(std::uint32_t ticks)
{
    // The base class counts the periods before a handler can run, so the count is already up to
    // date when the parent receives its first "Tick".
    Timer::OnTick(ticks);
    if (GetDefiningScript() == nullptr)
        return ticks;
    // Each "Tick" is handled to its end before the next; a handler that stops the timer
    // wants no more of them, not the rest of a long frame's periods.
    for (std::uint32_t sent = 0; sent < ticks && IsRunning(); ++sent)
        SendMessage(String("Tick"), String());
    return ticks;
}

Messenger* CreateTimerControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<TimerControl>(name, parent, script);
    // When Init fails, the smart pointer deletes the control as the function returns.
    return control->Init() ? control.release() : nullptr;
}
