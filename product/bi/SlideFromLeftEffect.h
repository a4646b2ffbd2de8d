#pragma once

#include "framework/core/Point.h"
#include "framework/core/Timer.h"
#include "product/bi/OpenEffect.h"

#include <cstdint>

// Slides the control in from just outside its parent's left edge to where it rests, and
// out again, over 500 ms of the millisecond clock. Opening a visible control and closing a
// hidden one change nothing; opening or closing during a slide first finishes that slide at
// once. A slide out ends with the control hidden at its resting place.
class SlideFromLeftEffect : public IOpenEffect {
public:
    static constexpr std::uint32_t kDuration = 500;

    // Opens the timer on the standard clock; a timer that does not open is reported
    // (MessengerError::kGeneralFailure), and the effect then leaves each control at the
    // start of its slide.
    SlideFromLeftEffect();
    ~SlideFromLeftEffect() override;

    bool Open(GraphicalControl& control) override;
    bool Close(GraphicalControl& control) override;
    // Places the control along the slide for the time elapsed; at 500 ms the control gets
    // its final visibility and resting place and the slide ends. Always true.
    bool Tick(GraphicalControl& control) override;
    // A new effect, not sliding, with a timer of its own.
    std::unique_ptr<IOpenEffect> Clone() const override;

    // Whether a slide is under way.
    bool IsRunning() const { return m_running; }

private:
    // Starts a slide of the control from its place, ending shown or hidden.
    void Begin(GraphicalControl& control, bool visibleAtEnd);
    // Gives the sliding control its final visibility and resting place; the slide is over.
    void Finish();

    bool m_running = false;
    bool m_visibleAtEnd = false;
    Ravo::Omk::Point m_rest;
    GraphicalControl* m_control = nullptr;
    Ravo::Omk::Timer m_timer;
    bool m_timerOpen = false;
    Ravo::Omk::Point m_start;
    Ravo::Omk::Point m_end;
};
