#pragma once

#include "controls/PointerControl.h"
#include "framework/core/Point.h"
#include "framework/core/Timer.h"

#include <cstdint>

// An invisible, transparent container that moves itself, and with it its children, in a
// straight line from where it stands to a target position (relative to its parent) over a
// time in milliseconds, and then sends "AtEnd" to its parent once. It draws nothing and is
// never hit; its children draw and take the mouse as usual. Messages: "SlideTo(x, y, ms)"
// (defaults 0, 0 and 1000), "SlideToVar(x, y, Key(Section))" (the time from the variable,
// 0 when it is missing or not a number), "Stop", "Pause" and "Continue".
class SlidingControl : public PointerControl {
public:
    // The control under the parent (not owned) from its script (not owned; may be null), idle.
    SlidingControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~SlidingControl() override;

    // "SlidingControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init, then the slide clock (the millisecond clock), then transparent;
    // false after MessengerError::kGeneralFailure when either fails.
    bool Init() override;
    // The slide's messages; only "SlideToVar" with an empty key fails. Other messages go to
    // the control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // While sliding: the position of the time run, or the target and "AtEnd" at its end.
    void Tick() override;
    // The control's Attach; false after MessengerError::kGeneralFailure when it fails.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // Never hit.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // Draws nothing.
    void Draw(Ravo::Omk::Rect const& clip) override;

    // A time above 0 starts a slide from the current position to the target, replacing any
    // slide running or paused. A time of 0 moves the control there at once, forgets any
    // slide and sends "AtEnd". True.
    virtual bool SlideTo(Ravo::Omk::Point const& target, std::uint32_t duration);
    // Forgets the slide where the control stands; nothing is sent.
    virtual void Stop();
    // Holds a running slide, keeping the time it has run.
    virtual void Pause();
    // Goes on with a paused slide.
    virtual void Continue();

    // Whether a slide runs (not paused), and the slide's target and time.
    bool IsSliding() { return m_clock.IsRunning(); }
    Ravo::Omk::Point const& GetTarget() const { return m_target; }
    std::uint32_t GetDuration() const { return m_duration; }

private:
    Ravo::Omk::Timer m_clock;
    Ravo::Omk::Point m_start;
    Ravo::Omk::Point m_target;
    std::uint32_t m_duration = 0;
    std::uint32_t m_elapsedBefore = 0;
};

// The creator of the class "SlidingControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateSlidingControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
