/*
 * Mixes two pictures at a level and moves that level over time. Messages and script keys store a
 * picture description and load it, or set the level directly or through a fade. Fade only records
 * its ends and starts the timer; each Tick then turns the elapsed time into a level, and SetLevel
 * asks for the repaint in which Draw blends. Draw adds its timings to one record shared by the
 * controls, which the destructor empties into the debugger output.
 */
#include "controls/CrossfadeControl.h"

#include "app/display/Bitmap.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/TextHelpers.h"
#include "framework/core/TimerSystem.h"
#include "framework/graphics/CrossFadeEffect.h"
#include "framework/graphics/RasterOp.h"

#include <win32/kernel.h>

#include <algorithm>

using Ravo::Omk::BasicVector;
using Ravo::Omk::CrossFadeEffect;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;
using Ravo::Omk::Timer;
using Ravo::Omk::TimerSystem;

namespace {

// The name is a function-local static, so it is constructed on first use, even when that use is
// the registrar's initialiser below.
String const& CrossfadeControlClassName()
{
    static String const name("CrossfadeControl");
    return name;
}

ClassRegistrar const s_registrar(CrossfadeControlClassName(), &CreateCrossfadeControl);

enum class Message : int { Level = 0, Fade = 1, FadeTo = 2, BitmapA = 3, BitmapB = 4, Other = -1 };

// The lambda fills the table once, on the first call, so that it can be const afterwards. A text
// that matches no entry gives Other, which HandleMessage passes to the base class.
KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Level", Message::Level);
        messages.Add("Fade", Message::Fade);
        messages.Add("FadeTo", Message::FadeTo);
        messages.Add("BitmapA", Message::BitmapA);
        messages.Add("BitmapB", Message::BitmapB);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

// The level from which the fallback shows B where the effect cannot blend.
constexpr std::uint32_t kHalfLevel = 128;
// A fade's ends are cut to this; only "Level" reaches B alone.
constexpr std::uint32_t kHighestFadeLevel = 255;

CrossfadeControl::BlendStatistics& SharedStatistics()
{
    static CrossfadeControl::BlendStatistics statistics;
    return statistics;
}

// A number of the message, read as a signed one and used as unsigned; the default when
// the argument is missing.
FragmentStream& ReadNumber(FragmentStream& stream, std::uint32_t& value)
{
    // Starting from the caller's value is what keeps the default when nothing is read. A script's
    // -1 comes out as 4294967295, which SetLevel takes as it is and Fade cuts to 255.
    int number = static_cast<int>(value);
    stream.ReadInt(number);
    value = static_cast<std::uint32_t>(number);
    return stream;
}

// Raises the process to the real-time class and the thread to time-critical priority while
// it lives, and puts back what they were, the thread first.
class PriorityBoost {
public:
    // The initialisers read the old class and priority before the body changes them, so the
    // destructor has the true values to put back.
    PriorityBoost()
        : m_class(GetPriorityClass(GetCurrentProcess()))
        , m_thread(GetThreadPriority(GetCurrentThread()))
    {
        SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    }
    ~PriorityBoost()
    {
        SetThreadPriority(GetCurrentThread(), m_thread);
        SetPriorityClass(GetCurrentProcess(), m_class);
    }
    // A copy would restore the priorities a second time, possibly while the first object still
    // needs them raised.
    PriorityBoost(PriorityBoost const&) = delete;
    PriorityBoost& operator=(PriorityBoost const&) = delete;

private:
    DWORD m_class;
    int m_thread;
};

}

void CrossfadeControl::BlendStatistics::Add(std::uint32_t time)
{
    // The first time replaces the initial zeros; otherwise the minimum could never rise above 0.
    // Times of 40, 25 and 70 give minimum 25, maximum 70 and sum 135, so an average of 45.
    m_minimum = m_count == 0 ? time : std::min(m_minimum, time);
    m_maximum = m_count == 0 ? time : std::max(m_maximum, time);
    m_sum += time;
    ++m_count;
}

String CrossfadeControl::BlendStatistics::Take()
{
    // Returning early avoids a division by zero and lets the destructor stay silent when nothing
    // was blended.
    if (m_count == 0)
        return String();
    // The longest text, with two ten-digit numbers and an average in exponent form, takes about 50
    // characters.
    char text[96];
    Ravo::Omk::FormatText(text, sizeof text, "Min: %u\nMax: %u\nAvg: %G\n", unsigned(m_minimum), unsigned(m_maximum),
        double(m_sum) / double(m_count));
    *this = BlendStatistics();
    return String(text);
}

Messenger* CreateCrossfadeControl(String const& name, Messenger* parent, Script* script)
{
    // The unique_ptr destroys the control when Init fails; only an initialised one is released to
    // the caller.
    auto control = std::make_unique<CrossfadeControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}

CrossfadeControl::CrossfadeControl(String const& name, Messenger* parent, Script* script)
    : PointerControl(name, parent, script)
{
}

CrossfadeControl::~CrossfadeControl()
{
    // Take also clears the shared record, so when two controls are destroyed in turn, the second
    // reports only blends made since the first.
    String const report = SharedStatistics().Take();
    if (!report.IsEmpty())
        OutputDebugStringA(report.CStr());
    m_a.reset();
    m_b.reset();
    Invalidate();
}

String const& CrossfadeControl::GetClassName() const
{
    return CrossfadeControlClassName();
}

bool CrossfadeControl::Init()
{
    // The timer is opened only after the base Init has succeeded. Tick and Fade depend on it.
    if (!GraphicalControl::Init() || !m_fadeTimer.Open(TimerSystem::Standard, TimerSystem::kId))
        return MessengerError::Fail();
    return true;
}

bool CrossfadeControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    FragmentStream arguments(message.Children());
    switch (Messages().Find(message.Text())) {
    case Message::Level: {
        // The current level is the default, so "Level" without a number changes nothing.
        std::uint32_t level = m_level;
        ReadNumber(arguments, level);
        return SetLevel(level);
    }
    case Message::Fade: {
        std::uint32_t from = m_level;
        std::uint32_t to = m_level;
        std::uint32_t duration = 0;
        // The innermost call runs first, so the arguments are read in the order from, to,
        // duration. "Fade(0, 200)" leaves the duration at 0 and therefore jumps to 200 at once.
        ReadNumber(ReadNumber(ReadNumber(arguments, from), to), duration);
        return Fade(from, to, duration);
    }
    case Message::FadeTo: {
        std::uint32_t to = m_level;
        std::uint32_t duration = 0;
        ReadNumber(ReadNumber(arguments, to), duration);
        return FadeTo(to, duration);
    }
    case Message::BitmapA:
        return SetBitmap(true, arguments);
    case Message::BitmapB:
        return SetBitmap(false, arguments);
    case Message::Other:
        break;
    }
    return GraphicalControl::HandleMessage(message, sender);
}

void CrossfadeControl::Tick()
{
    if (!m_fadeTimer.IsRunning())
        return;
    std::uint32_t const elapsed = m_fadeTimer.Elapsed();
    // A late tick lands here too, so the fade ends exactly on its target. The level is set before
    // EndFade so that it is already final when "AtEnd" is sent.
    if (elapsed >= m_fadeDuration) {
        SetLevel(m_fadeTarget);
        EndFade();
        return;
    }
    // The signed 64-bit difference lets a fade run downwards, where unsigned subtraction would
    // wrap. From 200 to 100 over 1000 ms, 250 ms give 200 - 25 + 0.5 = 175.5, cut to 175; the 0.5
    // makes the cast round to the nearest level. The division is sound because Fade never starts
    // the timer with a duration of 0.
    double const difference = double(std::int64_t(m_fadeTarget) - std::int64_t(m_fadeStart));
    double const level = double(m_fadeStart) + difference * double(elapsed) / double(m_fadeDuration) + 0.5;
    SetLevel(static_cast<std::uint32_t>(level));
}

bool CrossfadeControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return true;
    BasicVector<Fragment>* value = nullptr;
    // A missing key is no failure and leaves the side without a picture. SetBitmap has already
    // reported a failed load, so false is returned without a second report.
    if (script->GetFragments(GetName(), String("BitmapA"), value) && !SetBitmap(true, FragmentStream(*value)))
        return false;
    if (script->GetFragments(GetName(), String("BitmapB"), value) && !SetBitmap(false, FragmentStream(*value)))
        return false;
    return true;
}

bool CrossfadeControl::HitTest(Point const&)
{
    return true;
}

void CrossfadeControl::Draw(Rect const& clip)
{
    // A missing picture and a missing viewport both give a null target and share the fill below.
    Ravo::Omk::Graphic* const target = m_a != nullptr && m_b != nullptr ? GetViewport() : nullptr;
    if (target == nullptr) {
        FillRect(clip, 0, true, Ravo::Omk::kRasterOpCopy);
        return;
    }
    Rect const& sourceA = m_a->SourceRect();
    Rect const& sourceB = m_b->SourceRect();
    Point const sizeA = sourceA.Size();
    Point const sizeB = sourceB.Size();
    // The effect reads both pictures, so the area must lie within each. A clip of 300 by 200 from
    // the origin, with pictures of 200 by 150 and 250 by 100, leaves 200 by 100.
    Rect const area = clip.Intersection(Rect(0, 0, sizeA.x, sizeA.y)).Intersection(Rect(0, 0, sizeB.x, sizeB.y));
    if (!area.HasArea())
        return;
    Rect const& screen = GetScreenRect();
    // The area is in the control's coordinates: the target point adds the screen position, and
    // each source point adds the corner of that picture's source rectangle. With area.left 10 and
    // sourceA.left 32, reading starts at column 42 of A.
    CrossFadeEffect effect(target, m_a.get(), m_b.get());
    // The flag true, an averaging limit of 1: in the 16-bit formats the effect halves both
    // pictures at the middle levels 127 and 128.
    if (!effect.Init(m_level, Point(screen.left + area.left, screen.top + area.top),
            Point(area.left + sourceA.left, area.top + sourceA.top),
            Point(area.left + sourceB.left, area.top + sourceB.top), area.Size(), 1)) {
        DrawGraphic(clip, m_level < kHalfLevel ? m_a.get() : m_b.get(), clip, Ravo::Omk::kRasterOpCopy);
        return;
    }
    // The boost lasts until Draw returns, so that other threads disturb the blend and its timing
    // less. It comes after the early returns, which need no raised priority.
    PriorityBoost const boost;
    Timer timer;
    // The blend is drawn whether or not the timer works. Without it the failure is reported and
    // the blend is counted with a time of 0.
    bool const timed = timer.Open(TimerSystem::High, TimerSystem::kId) && timer.Start();
    effect.Draw();
    if (!timed)
        MessengerError::Fail();
    RecordBlend(timed ? timer.Elapsed() : 0);
}

bool CrossfadeControl::ReloadGraphics()
{
    // The descriptions outlive the pictures, so a later call with a manager can load them again.
    if (GetManager() == nullptr)
        return ClearBitmaps();
    // Every described side, so that one that failed to load before is tried again.
    if (!m_descriptionA.empty() && !LoadBitmap(true, FragmentStream(m_descriptionA)))
        return false;
    // LoadBitmap is used instead of SetBitmap because SetBitmap clears the stored description that
    // is being read here.
    if (!m_descriptionB.empty() && !LoadBitmap(false, FragmentStream(m_descriptionB)))
        return false;
    return true;
}

bool CrossfadeControl::ClearBitmaps()
{
    m_a.reset();
    m_b.reset();
    Invalidate();
    return true;
}

bool CrossfadeControl::SetBitmap(bool a, FragmentStream const& description)
{
    BasicVector<Fragment>& stored = a ? m_descriptionA : m_descriptionB;
    stored.clear();
    // Reading through a temporary copy leaves the caller's stream at its position, so LoadBitmap
    // sees the same fragments. The description is kept even when the load fails, which lets
    // ReloadGraphics retry.
    FragmentStream(description).ReadAll(stored);
    return LoadBitmap(a, description);
}

bool CrossfadeControl::SetLevel(std::uint32_t level)
{
    // Ticks often give the same rounded level. From 0 to 255 in 10 seconds each level lasts about
    // 39 ms, and repeats cost no repaint.
    if (level != m_level) {
        m_level = level;
        Invalidate();
    }
    return true;
}

bool CrossfadeControl::Fade(std::uint32_t from, std::uint32_t to, std::uint32_t duration)
{
    // This path does not cut the level, so a target of 256 stays 256. EndFade also stops a fade
    // that was still running.
    if (duration == 0) {
        SetLevel(to);
        EndFade();
        return true;
    }
    m_fadeStart = std::min(from, kHighestFadeLevel);
    SetLevel(m_fadeStart);
    m_fadeTarget = std::min(to, kHighestFadeLevel);
    m_fadeDuration = duration;
    // The stop abandons a fade in progress, which then sends no "AtEnd"; only the new one will.
    m_fadeTimer.Stop();
    m_fadeTimer.Start();
    return true;
}

bool CrossfadeControl::FadeTo(std::uint32_t to, std::uint32_t duration)
{
    return Fade(m_level, to, duration);
}

bool CrossfadeControl::LoadBitmap(bool a, FragmentStream const& description)
{
    std::unique_ptr<Bitmap>& side = a ? m_a : m_b;
    // The old picture goes first, so a failed load leaves the side empty, and the repaint is
    // requested in either case. The new picture moves into the side only once it is fully loaded.
    side.reset();
    Invalidate();
    auto picture = std::make_unique<Bitmap>();
    GraphicalControlManager* const manager = GetManager();
    if (!picture->Load(description, manager != nullptr ? &manager->GetDisplayFormat() : nullptr, GraphicSystem::System,
            nullptr, nullptr))
        return MessengerError::Fail();
    // Without a colour key each pixel is drawn, which keeps the picture opaque.
    picture->ClearDrawingColourKey();
    side = std::move(picture);
    return true;
}

void CrossfadeControl::RecordBlend(std::uint32_t time)
{
    SharedStatistics().Add(time);
}

void CrossfadeControl::EndFade()
{
    // The timer stops before the message goes out, so a fade that the parent starts in answer to
    // "AtEnd" is not stopped here.
    m_fadeTimer.Stop();
    SendMessage(String("AtEnd"), String());
}
