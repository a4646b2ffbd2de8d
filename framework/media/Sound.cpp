/*
 * Puts a resource front on a sound handle. The open and create forms fill a search criterion and
 * pass it through OpenFor to the current sound system; Attach then keeps the resulting handle a
 * second time, as a SoundHandle. Playback and query calls fetch that view through Forward, which
 * reports when there is none, and pass their arguments on unchanged. Since a handle can be shared,
 * pausing or seeking one Sound acts on the others that hold the same handle.
 */
#include "framework/media/Sound.h"

#include "framework/core/ApplicationServices.h"
#include "framework/media/SoundHandle.h"
#include "framework/media/SoundSearchCriterion.h"

namespace Ravo::Omk {

Sound::Sound() = default;

// Virtual calls made while this body runs still reach Sound's own overrides; once the base
// destructor runs they no longer do.
Sound::~Sound()
{
    // Closed here rather than by the base, so that the typed view is cleared with the handle.
    ReleaseHandle();
}

void Sound::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // The cast gives null for a null handle as well as for one of another kind, so the view never
    // keeps an earlier handle.
    m_soundHandle = dynamic_cast<SoundHandle*>(handle);
}

// The filter is given the address of the parameter, which lives until this call returns and so
// covers the whole of OpenThrough.
bool Sound::OpenFor(SoundSearchCriterion& criterion, std::uint32_t engineId)
{
    // The family's own id stands for any sound engine.
    if (engineId != SoundSystem::kId)
        criterion.SetEngineFilter(&engineId);
    return OpenThrough(ApplicationServices::CurrentSoundSystem(), criterion);
}

bool Sound::Open(Path const& path, bool keepFileOpen, bool streaming, std::uint32_t engineId)
{
    SoundSearchCriterion criterion;
    // The criterion only points at the caller's path, so it must not outlive this call.
    criterion.path = &path;
    criterion.keepFileOpen = keepFileOpen;
    criterion.streaming = streaming;
    return OpenFor(criterion, engineId);
}

bool Sound::Open(File const& file, bool keepFileOpen, bool streaming, std::uint32_t engineId)
{
    SoundSearchCriterion criterion;
    criterion.file = &file;
    criterion.keepFileOpen = keepFileOpen;
    criterion.streaming = streaming;
    return OpenFor(criterion, engineId);
}

bool Sound::CreateFor(SoundSearchCriterion& criterion, std::uint32_t engineId)
{
    // A creation asks for both flags, so that no sound opened from a file matches it.
    criterion.create = true;
    criterion.keepFileOpen = true;
    criterion.streaming = true;
    return OpenFor(criterion, engineId);
}

// With neither file nor path set, SoundEngine::NewHandle takes its last choice and makes an empty
// sound.
bool Sound::Create(std::uint32_t engineId)
{
    SoundSearchCriterion criterion;
    return CreateFor(criterion, engineId);
}

bool Sound::Create(Path const& path, std::uint32_t engineId)
{
    SoundSearchCriterion criterion;
    criterion.path = &path;
    return CreateFor(criterion, engineId);
}

bool Sound::Create(File const& file, std::uint32_t engineId)
{
    SoundSearchCriterion criterion;
    criterion.file = &file;
    return CreateFor(criterion, engineId);
}

// Also reports when a handle is attached that is no SoundHandle, as the view is null then too.
// Callers must test the result before using it.
SoundHandle* Sound::Forward() const
{
    if (!m_soundHandle) {
        String const context("Sound");
        ReportNoHandle(&context);
    }
    return m_soundHandle;
}

// This pattern repeats below: false can mean that there is no handle, already reported, or that
// the handle itself answered false.
bool Sound::Play()
{
    SoundHandle* handle = Forward();
    return handle && handle->Play();
}

bool Sound::Pause()
{
    SoundHandle* handle = Forward();
    return handle && handle->Pause();
}

bool Sound::Stop(bool rewind)
{
    SoundHandle* handle = Forward();
    return handle && handle->Stop(rewind);
}

bool Sound::Rewind()
{
    SoundHandle* handle = Forward();
    return handle && handle->Rewind();
}

bool Sound::GoToEnd()
{
    SoundHandle* handle = Forward();
    return handle && handle->GoToEnd();
}

bool Sound::Position(std::uint32_t time, std::uint32_t unit)
{
    SoundHandle* handle = Forward();
    return handle && handle->Position(time, unit);
}

std::uint32_t Sound::Position(std::uint32_t unit)
{
    SoundHandle* handle = Forward();
    // 0 is also a real position, so the result alone does not tell a missing handle from a sound
    // at its start.
    return handle ? handle->Position(unit) : 0;
}

bool Sound::IsAtStart()
{
    SoundHandle* handle = Forward();
    return handle && handle->IsAtStart();
}

bool Sound::IsAtEnd()
{
    SoundHandle* handle = Forward();
    return handle && handle->IsAtEnd();
}

// Not a plain query for every engine: a QuickTime handle updates its playing state in this call,
// so it should be asked rather than remembered.
bool Sound::IsPlaying()
{
    SoundHandle* handle = Forward();
    return handle && handle->IsPlaying();
}

void Sound::Idle()
{
    // Idling a Sound without a handle reports the error on each call.
    if (SoundHandle* handle = Forward())
        handle->Idle();
}

bool Sound::SetLooping(bool loop, std::uint32_t option1, std::uint32_t option2, std::uint32_t option3)
{
    SoundHandle* handle = Forward();
    return handle && handle->SetLooping(loop, option1, option2, option3);
}

bool Sound::IsLooping()
{
    SoundHandle* handle = Forward();
    return handle && handle->IsLooping();
}

bool Sound::SetActive(bool active)
{
    SoundHandle* handle = Forward();
    return handle && handle->SetActive(active);
}

bool Sound::IsActive()
{
    SoundHandle* handle = Forward();
    return handle && handle->IsActive();
}

bool Sound::Balance(float balance)
{
    SoundHandle* handle = Forward();
    return handle && handle->Balance(balance);
}

float Sound::Balance()
{
    SoundHandle* handle = Forward();
    return handle ? handle->Balance() : 0.0F;
}

std::uint32_t Sound::GetFrameCount()
{
    SoundHandle* handle = Forward();
    return handle ? handle->GetFrameCount() : 0;
}

std::uint32_t Sound::GetDuration(std::uint32_t unit)
{
    SoundHandle* handle = Forward();
    return handle ? handle->GetDuration(unit) : 0;
}

bool Sound::Volume(std::uint8_t volume)
{
    SoundHandle* handle = Forward();
    return handle && handle->Volume(volume);
}

std::uint8_t Sound::Volume()
{
    SoundHandle* handle = Forward();
    return handle ? handle->Volume() : 0;
}

bool Sound::InsertSegment(Sound& source, std::uint32_t at, std::uint32_t sourceStart, std::uint32_t sourceDuration,
    std::uint32_t unit)
{
    SoundHandle* handle = Forward();
    // The source is asked only when this Sound has a handle, so one call reports at most one
    // missing handle. When from is set, handle is therefore set too, and the line below may use it
    // untested.
    SoundHandle* from = handle ? source.Forward() : nullptr;
    return from && handle->InsertSegment(from, at, sourceStart, sourceDuration, unit);
}

bool Sound::Append(Sound& source)
{
    SoundHandle* handle = Forward();
    // As in InsertSegment, a set from implies a set handle. The handle works out the position and
    // length itself.
    SoundHandle* from = handle ? source.Forward() : nullptr;
    return from && handle->Append(from);
}

bool Sound::IsStreaming()
{
    SoundHandle* handle = Forward();
    return handle && handle->IsStreaming();
}

bool Sound::IsFileOpen()
{
    SoundHandle* handle = Forward();
    return handle && handle->IsFileOpen();
}

// Without a handle the caller's path is left as it was.
bool Sound::GetPath(Path& path)
{
    SoundHandle* handle = Forward();
    return handle && handle->GetPath(path);
}

}
