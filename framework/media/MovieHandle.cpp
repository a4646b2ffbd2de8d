/*
 * Gives movies a base that does almost nothing: playback, editing and query calls refuse or answer
 * zero, so an engine that overrides only some of them still has a definite answer for the rest.
 * What the base keeps is the path and a link to one controller. Attaching and detaching change
 * only the movie's side of that link; the controller must be told separately.
 */
#include "framework/media/MovieHandle.h"

namespace Ravo::Omk {

MovieHandle::MovieHandle(ResourceEngine* engine, Path const& path)
    : ResourceHandle(engine)
    , m_path(path)
{
}

MovieHandle::~MovieHandle() = default;

bool MovieHandle::Play(bool) { return false; }
bool MovieHandle::Pause() { return false; }
bool MovieHandle::Stop(bool) { return false; }
bool MovieHandle::Resume() { return false; }
bool MovieHandle::StepForward() { return false; }
bool MovieHandle::StepBackward() { return false; }
bool MovieHandle::Rewind() { return false; }
bool MovieHandle::GoToEnd() { return false; }
bool MovieHandle::Position(std::int32_t, std::int32_t) { return false; }
// This 0 looks the same as a movie standing at its start, so it is no sign that the operation is
// lacking.
std::int32_t MovieHandle::Position(std::int32_t) { return 0; }
std::int32_t MovieHandle::NextFrameTime(std::int32_t, std::int32_t) { return 0; }
std::int32_t MovieHandle::PreviousFrameTime(std::int32_t, std::int32_t) { return 0; }
bool MovieHandle::IsAtStart() { return false; }
bool MovieHandle::IsAtEnd() { return false; }
bool MovieHandle::IsPlaying() { return false; }
void MovieHandle::Idle() { }
bool MovieHandle::Preroll(bool, std::int32_t) { return false; }
bool MovieHandle::SetLooping(bool, bool, bool, bool) { return false; }
bool MovieHandle::IsLooping() { return false; }
bool MovieHandle::SetActive(bool) { return false; }
bool MovieHandle::IsActive() { return false; }
Point MovieHandle::GetBox() { return Point(); }
std::int32_t MovieHandle::ReservedValue1() { return 0; }
std::int32_t MovieHandle::ReservedValue2() { return 0; }
std::int32_t MovieHandle::ReservedValue3() { return 0; }
bool MovieHandle::Balance(float) { return false; }
float MovieHandle::Balance() { return 0.0F; }
std::int32_t MovieHandle::GetFrameCount() { return 0; }
std::int32_t MovieHandle::GetDuration(std::int32_t) { return 0; }
bool MovieHandle::Volume(std::uint8_t) { return false; }
std::uint8_t MovieHandle::Volume() { return 0; }

bool MovieHandle::InsertSegment(MovieHandle*, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return false;
}

bool MovieHandle::InsertVisualSegment(MovieHandle*, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return false;
}

bool MovieHandle::InsertAudioSegment(MovieHandle*, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return false;
}

bool MovieHandle::AppendSegment(MovieHandle*) { return false; }
bool MovieHandle::AppendVisualSegment(MovieHandle*) { return false; }
bool MovieHandle::AppendAudioSegment(MovieHandle*) { return false; }
bool MovieHandle::IsStreaming() { return false; }
bool MovieHandle::IsFileOpen() { return false; }

bool MovieHandle::GetPath(Path& path)
{
    // Succeeds for an empty path too, so a caller that needs a file must test the path it gets.
    path.Assign(m_path);
    return true;
}

bool MovieHandle::AttachController(MovieControllerHandle* controller)
{
    // The virtual call lets an engine's override let go of the old controller before its pointer
    // is overwritten. Its result is not looked at, so the new controller is kept either way.
    // Attaching the same controller again also detaches it first.
    if (m_controller)
        DetachController();
    m_controller = controller;
    return true;
}

bool MovieHandle::DetachController()
{
    m_controller = nullptr;
    return true;
}

// Both conversions treat one unit as one millisecond, so 1500 stays 1500. An engine with another
// time scale must override the two together, or a time converted there and back would change.
std::int32_t MovieHandle::TimeToMilliseconds(std::int32_t time) { return time; }
std::int32_t MovieHandle::MillisecondsToTime(std::int32_t milliseconds) { return milliseconds; }

}
