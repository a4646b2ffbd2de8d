/*
 * Moves a control along a straight line by time, one step per Tick, on script messages or direct
 * calls. HandleMessage turns a message into SlideTo, Stop, Pause or Continue, which set the state
 * that Tick reads. A running clock means sliding, a stopped clock with a duration above 0 means
 * paused, and a duration of 0 means idle. Init must have opened the clock before a slide starts.
 */
#include "controls/SlidingControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "framework/core/TextHelpers.h"
#include "framework/core/TimerSystem.h"

#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;
using Ravo::Omk::TimerSystem;

namespace {

String const& SlidingControlClassName()
{
    static String const name("SlidingControl");
    return name;
}

ClassRegistrar const s_registrar(SlidingControlClassName(), &CreateSlidingControl);

enum class Message : int { SlideTo = 0, SlideToVar = 1, Stop = 2, Pause = 3, Continue = 4, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("SlideTo", Message::SlideTo);
        messages.Add("SlideToVar", Message::SlideToVar);
        messages.Add("Stop", Message::Stop);
        messages.Add("Pause", Message::Pause);
        messages.Add("Continue", Message::Continue);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

constexpr int kDefaultDuration = 1000;

// The share of the offset after `elapsed` of `duration` milliseconds, to the nearest pixel
// for positive offsets (truncated toward zero after adding a half).
std::int32_t Travelled(std::int32_t offset, std::uint32_t elapsed, std::uint32_t duration)
{
    // Doubles keep the product of offset and time from overflowing 32 bits. The duration is never
    // 0 here, as Tick calls this only while elapsed is below it. An offset of 200 after 333 of
    // 1000 ms gives 66.6 + 0.5, cut to 67.
    return static_cast<std::int32_t>(double(offset) * double(elapsed) / double(duration) + 0.5);
}

}

Messenger* CreateSlidingControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<SlidingControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}

SlidingControl::SlidingControl(String const& name, Messenger* parent, Script* script)
    : PointerControl(name, parent, script)
{
}

SlidingControl::~SlidingControl() = default;

String const& SlidingControl::GetClassName() const
{
    return SlidingControlClassName();
}

bool SlidingControl::Init()
{
    if (!GraphicalControl::Init() || !m_clock.Open(TimerSystem::Standard, TimerSystem::kId))
        return MessengerError::Fail();
    SetTransparent(true);
    return true;
}

bool SlidingControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    BasicVector<Fragment> const& arguments = message.Children();
    switch (Messages().Find(message.Text())) {
    case Message::SlideTo: {
        Point target(0, 0);
        int duration = kDefaultDuration;
        FragmentStream(arguments).ReadPoint(target).ReadInt(duration);
        return SlideTo(target, static_cast<std::uint32_t>(duration));
    }
    case Message::SlideToVar: {
        Point target(0, 0);
        FragmentStream(arguments).ReadPoint(target);
        // The point takes the first two arguments and the variable is the third; without it the
        // message counts as handled, but no slide starts.
        if (arguments.size() < 3)
            return true;
        // The variable is named by its key with its section nested in it, "Time(Panel)".
        Fragment const& variable = arguments[2];
        String const key = variable.Text().ToString();
        if (key.IsEmpty())
            return false;
        String const section = variable.Children().empty() ? String() : variable.Children().front().Text().ToString();
        String value;
        GetVar(section, key, value);
        return SlideTo(target, Ravo::Omk::ParseDecimal(value.CStr()));
    }
    case Message::Stop:
        Stop();
        return true;
    case Message::Pause:
        Pause();
        return true;
    case Message::Continue:
        Continue();
        return true;
    case Message::Other:
        break;
    }
    return GraphicalControl::HandleMessage(message, sender);
}

void SlidingControl::Tick()
{
    if (!m_clock.IsRunning())
        return;
    // The clock covers only the run since the last start, so the time before pauses is added.
    // Paused at 400 of 1000 ms and continued for 250, a slide has run 650 ms, and an offset of 200
    // stands at 130.
    std::uint32_t const elapsed = m_clock.Elapsed() + m_elapsedBefore;
    if (elapsed >= m_duration) {
        // The target is set directly, so the slide ends exactly there however late the tick comes.
        // The state is cleared before "AtEnd" goes out, so a new slide begun by its receiver is
        // not wiped.
        SetPosition(m_target);
        m_duration = 0;
        m_elapsedBefore = 0;
        m_clock.Stop();
        SendMessage(String("AtEnd"), String());
        return;
    }
    SetPosition(Point(m_start.x + Travelled(m_target.x - m_start.x, elapsed, m_duration),
        m_start.y + Travelled(m_target.y - m_start.y, elapsed, m_duration)));
}

bool SlidingControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    return true;
}

bool SlidingControl::HitTest(Point const&)
{
    return false;
}

void SlidingControl::Draw(Rect const&)
{
}

bool SlidingControl::SlideTo(Point const& target, std::uint32_t duration)
{
    m_clock.Stop();
    // Time kept from a paused slide would make the new one begin partway along.
    m_elapsedBefore = 0;
    if (duration == 0) {
        // A slide paused before is forgotten, so that "Continue" cannot replay it.
        m_start = Point(0, 0);
        m_target = target;
        m_duration = 0;
        SetPosition(target);
        SendMessage(String("AtEnd"), String());
        return true;
    }
    // Starting from the present position lets one slide replace another midway without a jump.
    m_start = GetPosition();
    m_target = target;
    m_duration = duration;
    m_clock.Start();
    return true;
}

// The duration of 0 keeps Continue from reviving the slide. GetTarget gives (0, 0) afterwards,
// whereas a slide that ran to its end leaves its target readable.
void SlidingControl::Stop()
{
    m_start = Point(0, 0);
    m_target = Point(0, 0);
    m_duration = 0;
    m_elapsedBefore = 0;
    m_clock.Stop();
}

void SlidingControl::Pause()
{
    if (!m_clock.IsRunning())
        return;
    // Added, not assigned, so that several pauses within one slide sum up.
    m_elapsedBefore += m_clock.Elapsed();
    m_clock.Stop();
}

void SlidingControl::Continue()
{
    if (m_clock.IsRunning() || m_duration == 0)
        return;
    m_clock.Start();
}
