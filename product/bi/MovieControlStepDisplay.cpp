/*
 * Drives the step and transition movies of a building instruction by passing playback calls to a
 * movie control. The frame methods do work of their own: they walk the controller's frame times
 * from 0, because the control is positioned by time and not by frame number. ShowFrame turns a
 * number into a time and GetFrame turns the time shown back into a number, both in the movie's own
 * units. Without a controller that has a movie, the counts are 0 and ShowFrame leaves the request
 * to the control's ToEnd.
 */
#include "product/bi/MovieControlStepDisplay.h"

#include "controls/MovieControl.h"
#include "engine/FragmentStream.h"
#include "framework/media/Movie.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieHandle.h"

using Ravo::Omk::MovieController;
using Ravo::Omk::MovieHandle;
using Ravo::Omk::Point;

namespace {

// The controller when a movie is attached to it, else null.
MovieController* ControllerWithMovie(MovieControl& control)
{
    MovieController* const controller = control.GetController();
    return controller != nullptr && controller->GetMovie() != nullptr ? controller : nullptr;
}

}

MovieControlStepDisplay::MovieControlStepDisplay(MovieControl& control)
    : m_control(control)
{
}

MovieControlStepDisplay::~MovieControlStepDisplay() = default;

bool MovieControlStepDisplay::CreateController(Point const& size)
{
    // Only 0 by 0 becomes null; a size with a single 0, such as 0 by 100, is passed on as it is.
    return m_control.CreateController(size == Point(0, 0) ? nullptr : &size);
}

bool MovieControlStepDisplay::ClearMovie()
{
    return m_control.ClearMovie();
}

bool MovieControlStepDisplay::SetMovie(FragmentStream const& description)
{
    FragmentStream stream(description);
    return m_control.SetMovie(stream);
}

bool MovieControlStepDisplay::AttachMovie()
{
    return m_control.AttachMovie();
}

bool MovieControlStepDisplay::Play(bool forward, bool fromCurrent)
{
    return m_control.Play(forward, fromCurrent);
}

bool MovieControlStepDisplay::Pause()
{
    return m_control.Pause();
}

bool MovieControlStepDisplay::Stop(bool rewind)
{
    return m_control.Stop(rewind);
}

bool MovieControlStepDisplay::StepForward()
{
    return m_control.StepForward();
}

bool MovieControlStepDisplay::StepBackward()
{
    return m_control.StepBackward();
}

bool MovieControlStepDisplay::ToBeginning()
{
    return m_control.ToBeginning();
}

bool MovieControlStepDisplay::ToEnd()
{
    return m_control.ToEnd();
}

bool MovieControlStepDisplay::ShowFrame(std::uint32_t frame)
{
    MovieController* const controller = ControllerWithMovie(m_control);
    // This check also keeps the walk below within the movie's frames: with 3 frames, 0 to 2 are
    // walked to and 3 goes to the end.
    if (controller == nullptr || frame >= GetFrameCount())
        return m_control.ToEnd();
    std::int32_t time = 0;
    // One call per frame passed: with frames beginning at 0, 40 and 80, frame 2 takes two calls
    // and gives 80, while frame 0 takes none and stays at time 0.
    for (std::uint32_t passed = 0; passed < frame; ++passed)
        time = controller->NextFrameTime(time, MovieHandle::kOwnUnits);
    return m_control.SetPosition(static_cast<std::uint32_t>(time), MovieHandle::kOwnUnits);
}

bool MovieControlStepDisplay::IsAtBeginning()
{
    return m_control.IsAtBeginning();
}

bool MovieControlStepDisplay::IsAtEnd()
{
    return m_control.IsAtEnd();
}

std::uint32_t MovieControlStepDisplay::GetFrameCount()
{
    MovieController* const controller = ControllerWithMovie(m_control);
    if (controller == nullptr)
        return 0;
    std::int32_t const count = controller->GetMovie()->GetFrameCount();
    // A negative count must not reach the cast, which would turn -1 into 4294967295 frames.
    return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

std::uint32_t MovieControlStepDisplay::GetFrame()
{
    MovieController* const controller = ControllerWithMovie(m_control);
    if (controller == nullptr)
        return 0;
    // The end counts as one past the last frame, so a movie of 3 frames gives 3 here, and
    // ShowFrame(3) leads back to the end.
    if (controller->IsAtEnd())
        return GetFrameCount();
    // The frames that begin at or before the time shown, the first one not counted.
    std::int32_t const now = controller->Position(MovieHandle::kOwnUnits);
    std::uint32_t frame = 0;
    for (std::int32_t time = 0;;) {
        std::int32_t const next = controller->NextFrameTime(time, MovieHandle::kOwnUnits);
        // With frames at 0, 40, 80 and 120 and the time at 100, the walk counts 40 and 80, stops
        // at 120 and returns 2. A next time that does not advance also ends the walk, which would
        // otherwise never finish.
        if (next <= time || next > now)
            return frame;
        ++frame;
        time = next;
    }
}

void MovieControlStepDisplay::Refresh()
{
    m_control.Invalidate();
}
