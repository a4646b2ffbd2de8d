// The frame loop of MultimediaApplication. One pass pumps the window messages, updates
// the systems and the graph, ends the run in an end state, and draws and presents what
// changed. Three optional timers gate the stages: a stage runs once in a pass in which its
// timer counted at least one period, however many it counted.

#include "app/MultimediaApplication.h"

#include "app/display/ApplicationViewport.h"
#include "engine/MessengerError.h"
#include "framework/core/Error.h"
#include "framework/core/State.h"
#include "framework/core/StateGraph.h"
#include "framework/core/Timer.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/Viewport.h"

using Ravo::Omk::Graphic;
using Ravo::Omk::Rect;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::Timer;

namespace {

constexpr std::uint32_t kCopy = 3;

// A stage runs when it has no timer, its timer is stopped, or a period has passed.
bool GateOpen(Timer* timer)
{
    return timer == nullptr || !timer->IsRunning() || timer->TakeTicks() != 0;
}

bool IsEmpty(Rect const& rect)
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

void CopyToScreen(Graphic& screen, Graphic& back, Rect const& rect)
{
    screen.Blit(&rect, &back, &rect, kCopy);
}

}

void MultimediaApplication::RunFrame()
{
    MessengerApplication::RunFrame();

    // The end check runs in the pass that handles the quit message as well.
    if (Ravo::Omk::StateGraph* const graph = MainGraph()) {
        if (Ravo::Omk::State* const end = graph->CurrentEndState()) {
            if (end->Number() == Ravo::Omk::StateGraph::kBuiltInEndNumber)
                ReportFailure(MessengerError::kGeneralFailure);
            Quit();
        }
    }

    if (!GateOpen(m_drawTimer.get()) || m_viewport == nullptr)
        return;
    DrawFrame();
}

void MultimediaApplication::DrawFrame()
{
    Graphic& back = m_viewport->GetBackGraphic();
    bool const hasCursor = m_viewport->HasCursor();
    if (hasCursor)
        m_viewport->RestoreCursor();
    Rect painted;
    m_viewport->Paint(back, painted);

    Rect const oldCursor = m_cursorRect;
    Rect newCursor;
    if (hasCursor) {
        // The cursor may go anywhere on the back graphic, whatever its clip.
        Rect const* const clip = back.ClipRect();
        Rect const saved = clip ? *clip : Rect();
        Ravo::Omk::Point const size = back.GetSize();
        Rect const whole(0, 0, size.x, size.y);
        back.ClipRect(&whole);
        m_viewport->DrawCursor(m_cursorRect);
        back.ClipRect(&saved);
        newCursor = m_cursorRect;
    }

    if (!IsEmpty(painted)) {
        m_viewport->GetViewport().CopyToScreen(1, false);
        return;
    }
    // Only the cursor changed: what it left and where it went.
    Graphic& screen = m_viewport->GetScreenGraphic();
    bool const hadOld = !IsEmpty(oldCursor);
    bool const hasNew = !IsEmpty(newCursor);
    if (hadOld && hasNew && oldCursor.Intersects(newCursor)) {
        Rect both = oldCursor;
        both.Union(newCursor);
        CopyToScreen(screen, back, both);
        return;
    }
    if (hadOld)
        CopyToScreen(screen, back, oldCursor);
    if (hasNew)
        CopyToScreen(screen, back, newCursor);
}

void MultimediaApplication::UpdateSystems()
{
    // Timers count in every pass, so that they keep time while the gate is closed.
    m_systems.UpdateTimers();
    if (!GateOpen(m_systemTimer.get()))
        return;
    m_systems.Update();
    if (m_viewport != nullptr)
        m_viewport->Update();
}

void MultimediaApplication::UpdateGraph()
{
    if (!GateOpen(m_graphTimer.get()))
        return;
    MessengerApplication::UpdateGraph();
}
