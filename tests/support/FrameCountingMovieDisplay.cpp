/*
 * Plays movies as plain counters. SetMovie only chooses a known name, and AttachMovie, which needs
 * a controller and a chosen movie, makes it the one that the frame operations work on. Playing
 * sets a direction and a flag; the frame then moves only through Advance. Operations write their
 * log entry before any check, so refused ones are logged as well, while the queries and Advance
 * leave no entry.
 */
#include "tests/support/FrameCountingMovieDisplay.h"

#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"

#include <algorithm>

void FrameCountingMovieDisplay::Advance(std::uint32_t frames)
{
    // The flag is checked before each step, so frames left over at an end are dropped: a movie of
    // 3 frames playing forward at frame 1 and advanced by 5 stops at 3.
    for (std::uint32_t i = 0; i < frames && m_playing; ++i) {
        if (m_forward)
            ++m_frame;
        else
            --m_frame;
        if (m_frame == 0 || m_frame == Frames())
            m_playing = false;
    }
}

bool FrameCountingMovieDisplay::CreateController(Ravo::Omk::Point const& size)
{
    m_log.push_back("Controller(" + std::to_string(size.x) + "," + std::to_string(size.y) + ")");
    // Refusing comes before any change, so an earlier controller and its movie stay as they were.
    if (refuseController)
        return MessengerError::Fail();
    // A new controller, as for a new instruction of the player.
    m_controller = true;
    m_current.clear();
    m_attached.clear();
    m_playing = false;
    m_frame = 0;
    return true;
}

bool FrameCountingMovieDisplay::ClearMovie()
{
    // The controller stays, so another movie can be set and attached without making a new one.
    m_log.push_back("Clear");
    m_current.clear();
    m_attached.clear();
    m_playing = false;
    m_frame = 0;
    return true;
}

bool FrameCountingMovieDisplay::SetMovie(FragmentStream const& description)
{
    Ravo::Omk::String name;
    // The name is read through a temporary stream because the description is const.
    FragmentStream(description).ReadString(name);
    m_log.push_back("Set(" + std::string(name.CStr()) + ")");
    if (m_movies.count(name.CStr()) == 0)
        return MessengerError::Fail();
    // The attached movie, its frame and its playing state stay until AttachMovie.
    m_current = name.CStr();
    return true;
}

bool FrameCountingMovieDisplay::AttachMovie()
{
    m_log.push_back("Attach");
    if (!m_controller || m_current.empty())
        return MessengerError::Fail();
    m_attached = m_current;
    m_frame = 0;
    m_playing = false;
    return true;
}

bool FrameCountingMovieDisplay::Play(bool forward, bool fromCurrent)
{
    m_log.push_back("Play(" + std::to_string(forward) + "," + std::to_string(fromCurrent) + ")");
    if (!HasMovie())
        return false;
    // From the start means from the end when playing backward: a movie of 10 frames begins at 10.
    if (!fromCurrent)
        m_frame = forward ? 0 : Frames();
    m_forward = forward;
    m_playing = true;
    return true;
}

bool FrameCountingMovieDisplay::Pause()
{
    m_log.push_back("Pause");
    if (!HasMovie())
        return false;
    m_playing = false;
    return true;
}

bool FrameCountingMovieDisplay::Stop(bool rewind)
{
    m_log.push_back("Stop(" + std::to_string(rewind) + ")");
    // Unlike Pause, this succeeds without a movie and reports nothing.
    m_playing = false;
    if (rewind)
        m_frame = 0;
    return true;
}

bool FrameCountingMovieDisplay::StepForward()
{
    m_log.push_back("StepForward");
    if (!HasMovie())
        return false;
    // Stepping past the end stays at the end, and a playing movie goes on playing.
    m_frame = std::min(m_frame + 1, Frames());
    return true;
}

bool FrameCountingMovieDisplay::StepBackward()
{
    m_log.push_back("StepBackward");
    if (!HasMovie())
        return false;
    // The frame is unsigned, so 0 - 1 would wrap to a huge number.
    m_frame = m_frame == 0 ? 0 : m_frame - 1;
    return true;
}

bool FrameCountingMovieDisplay::ToBeginning()
{
    m_log.push_back("ToBeginning");
    if (!HasMovie())
        return false;
    m_frame = 0;
    return true;
}

bool FrameCountingMovieDisplay::ToEnd()
{
    m_log.push_back("ToEnd");
    if (!HasMovie())
        return false;
    m_frame = Frames();
    return true;
}

bool FrameCountingMovieDisplay::ShowFrame(std::uint32_t frame)
{
    m_log.push_back("ShowFrame(" + std::to_string(frame) + ")");
    if (!HasMovie())
        return false;
    // A frame beyond the end shows the end: 12 of a movie of 10 frames gives 10.
    m_frame = std::min(frame, Frames());
    return true;
}

bool FrameCountingMovieDisplay::IsAtBeginning()
{
    // Without a movie the frame is 0 too, so the name is checked first to make this false.
    return !m_attached.empty() && m_frame == 0;
}

bool FrameCountingMovieDisplay::IsAtEnd()
{
    return !m_attached.empty() && m_frame == Frames();
}

std::uint32_t FrameCountingMovieDisplay::GetFrameCount()
{
    return Frames();
}

std::uint32_t FrameCountingMovieDisplay::GetFrame()
{
    return m_attached.empty() ? 0 : m_frame;
}

void FrameCountingMovieDisplay::Refresh()
{
    m_log.push_back("Refresh");
}

std::vector<std::string> FrameCountingMovieDisplay::TakeLog()
{
    std::vector<std::string> taken;
    // The swap leaves the log empty, so the next call returns only later operations.
    taken.swap(m_log);
    return taken;
}

bool FrameCountingMovieDisplay::HasMovie() const
{
    // The right side runs only when nothing is attached, so the failure is reported just then.
    return !m_attached.empty() || MessengerError::Fail();
}

std::uint32_t FrameCountingMovieDisplay::Frames() const
{
    // Looks up the attached name, not the one last set; a name not in the table counts 0 frames.
    auto const found = m_movies.find(m_attached);
    return found == m_movies.end() ? 0 : found->second;
}
