/*
 * Supplies the defaults for a sound that cannot play: operations do nothing and answer false, and
 * queries answer false or 0. Only GetPath and the time conversions give real results, so an
 * engine's handle overrides whatever it supports.
 */
#include "framework/media/SoundHandle.h"

namespace Ravo::Omk {

// The path is kept as a member, so a temporary such as the one from SoundEngine::CreateSound will
// do.
SoundHandle::SoundHandle(ResourceEngine* engine, Path const& path)
    : ResourceHandle(engine)
    , m_path(path)
{
}

SoundHandle::~SoundHandle() = default;

bool SoundHandle::Play()
{
    return false;
}

bool SoundHandle::Pause()
{
    return false;
}

bool SoundHandle::Stop(bool)
{
    return false;
}

bool SoundHandle::Rewind()
{
    return false;
}

bool SoundHandle::GoToEnd()
{
    return false;
}

bool SoundHandle::Position(std::uint32_t, std::uint32_t)
{
    return false;
}

std::uint32_t SoundHandle::Position(std::uint32_t)
{
    return 0;
}

bool SoundHandle::IsAtStart()
{
    return false;
}

bool SoundHandle::IsAtEnd()
{
    return false;
}

bool SoundHandle::IsPlaying()
{
    return false;
}

void SoundHandle::Idle()
{
}

// False tells the caller that nothing was set, whatever the options are.
bool SoundHandle::SetLooping(bool, std::uint32_t, std::uint32_t, std::uint32_t)
{
    return false;
}

bool SoundHandle::IsLooping()
{
    return false;
}

bool SoundHandle::SetActive(bool)
{
    return false;
}

bool SoundHandle::IsActive()
{
    return false;
}

bool SoundHandle::Balance(float)
{
    return false;
}

float SoundHandle::Balance()
{
    return 0.0F;
}

std::uint32_t SoundHandle::GetFrameCount()
{
    return 0;
}

std::uint32_t SoundHandle::GetDuration(std::uint32_t)
{
    return 0;
}

bool SoundHandle::Volume(std::uint8_t)
{
    return false;
}

std::uint8_t SoundHandle::Volume()
{
    return 0;
}

bool SoundHandle::InsertSegment(SoundHandle*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t)
{
    return false;
}

bool SoundHandle::Append(SoundHandle*)
{
    return false;
}

bool SoundHandle::IsStreaming()
{
    return false;
}

bool SoundHandle::IsFileOpen()
{
    return false;
}

// Succeeds even for a sound made without a path; the caller then gets the empty Path.
bool SoundHandle::GetPath(Path& path)
{
    path = m_path;
    return true;
}

// Without a time scale, one unit counts as one millisecond: 1500 stays 1500 both ways. A handle
// with its own scale must override both conversions together.
std::uint32_t SoundHandle::TimeToMilliseconds(std::uint32_t time)
{
    return time;
}

std::uint32_t SoundHandle::MillisecondsToTime(std::uint32_t milliseconds)
{
    return milliseconds;
}

}
