/*
 * Moves a control between its resting place and a place left of its parent, by the time elapsed on
 * a timer. Open and Close set up a slide through Begin, Tick moves it on, and Finish settles the
 * control, either when the time is up or when another slide begins.
 */
#include "product/bi/SlideFromLeftEffect.h"

#include "app/display/GraphicalControl.h"
#include "engine/MessengerError.h"
#include "framework/core/TimerSystem.h"

using Ravo::Omk::Point;
using Ravo::Omk::TimerSystem;

SlideFromLeftEffect::SlideFromLeftEffect()
{
    m_timerOpen = m_timer.Open(TimerSystem::Standard, TimerSystem::kId) || MessengerError::Fail();
}

SlideFromLeftEffect::~SlideFromLeftEffect() = default;

void SlideFromLeftEffect::Finish()
{
    if (m_running && m_control != nullptr) {
        // Visibility comes before the position, so that a control that slid out is hidden before
        // it returns to its resting place and does not flash up there.
        m_control->SetVisible(m_visibleAtEnd);
        m_control->SetPosition(m_rest);
    }
    if (m_timerOpen)
        m_timer.Stop();
    m_control = nullptr;
    m_running = false;
}

void SlideFromLeftEffect::Begin(GraphicalControl& control, bool visibleAtEnd)
{
    // The running slide must be settled before the position is read, or a place halfway along
    // would be taken for the resting place.
    Finish();
    m_control = &control;
    m_rest = control.GetPosition();
    m_running = true;
    m_visibleAtEnd = visibleAtEnd;
    Point const outside(-control.GetSize().x, m_rest.y);
    m_start = visibleAtEnd ? outside : m_rest;
    m_end = visibleAtEnd ? m_rest : outside;
    // A restart of a stopped timer would leave it stopped: both directions stop and start it.
    if (m_timerOpen) {
        m_timer.Stop();
        m_timer.Start();
    }
    // The control is placed before it is shown, so that a slide in does not first appear at the
    // resting place.
    control.SetPosition(m_start);
    control.SetVisible(true);
}

bool SlideFromLeftEffect::Open(GraphicalControl& control)
{
    if (!control.IsVisible())
        Begin(control, true);
    return true;
}

bool SlideFromLeftEffect::Close(GraphicalControl& control)
{
    if (control.IsVisible())
        Begin(control, false);
    return true;
}

bool SlideFromLeftEffect::Tick(GraphicalControl&)
{
    // The control that slides is the one the slide began with.
    if (!m_running || !m_timerOpen || m_control == nullptr)
        return true;
    std::uint32_t const elapsed = m_timer.Elapsed();
    if (elapsed >= kDuration) {
        Finish();
        return true;
    }
    auto along = [elapsed](std::int32_t start, std::int32_t end) {
        // For a slide in from -200 to 40, 250 ms gives -200 + 120 = -80, half of the way.
        return start + static_cast<std::int32_t>(double(elapsed) * double(end - start) / double(kDuration) + 0.5);
    };
    m_control->SetPosition(Point(along(m_start.x, m_end.x), along(m_start.y, m_end.y)));
    return true;
}

std::unique_ptr<IOpenEffect> SlideFromLeftEffect::Clone() const
{
    return std::make_unique<SlideFromLeftEffect>();
}
