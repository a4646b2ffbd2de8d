/*
 * Turns search criteria into sound handles and tracks the open ones. NewHandle chooses between the
 * virtual create and open operations, PostOpen enters the handle in the list, PreClose takes it
 * out when its last user has gone, and DeleteHandle has CloseSound destroy it. The list holds bare
 * pointers, so a handle must leave it before it is deleted.
 */
#include "framework/media/SoundEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/media/HandleList.h"
#include "framework/media/SoundErrors.h"
#include "framework/media/SoundHandle.h"
#include "framework/media/SoundSearchCriterion.h"
#include "framework/media/SoundSystem.h"
#include "framework/storage/Path.h"

namespace Ravo::Omk {

namespace {

Path PathOfFile(File const& file)
{
    Path path;
    path.AssignFile(file);
    return path;
}

}

SoundEngine::SoundEngine(std::uint32_t id, String const& name)
    : ResourceEngine(id, name)
{
}

SoundEngine::~SoundEngine()
{
    m_openSounds.clear();
}

// A file wins over a path when both are set. A creation may name neither and gets an empty sound,
// while an open that names neither is an error, as is a criterion of another type.
ResourceHandle* SoundEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource*)
{
    auto const* sound = dynamic_cast<SoundSearchCriterion const*>(&criterion);
    if (sound && sound->create) {
        SoundHandle* handle = sound->file ? CreateSound(*sound->file)
            : sound->path                 ? CreateSound(*sound->path)
                                          : CreateSound();
        return handle ? handle : ReportFailureNull(SoundEngineError::kCreateFailed);
    }
    if (!sound || (!sound->file && !sound->path))
        return ReportFailureNull(SoundSystemError::kNoFileOrPath);
    SoundHandle* handle = sound->file ? OpenSound(*sound->file, sound->keepFileOpen, sound->streaming)
                                      : OpenSound(*sound->path, sound->keepFileOpen, sound->streaming);
    return handle ? handle : ReportFailureNull(SoundEngineError::kOpenFailed);
}

bool SoundEngine::DeleteHandle(ResourceHandle* handle, Resource*)
{
    // Other users still hold the handle, so leaving it open counts as success.
    if (handle->ReferenceCount() != 0)
        return true;
    // CloseSound deletes the handle even when it fails, so the handle must not be touched after
    // this.
    if (CloseSound(static_cast<SoundHandle*>(handle)))
        return true;
    return ReportFailure(SoundEngineError::kCloseFailed);
}

bool SoundEngine::PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle)
{
    if (auto* sound = dynamic_cast<SoundHandle*>(handle))
        m_openSounds.push_back(sound);
    return ResourceEngine::PostOpen(criterion, resource, handle);
}

bool SoundEngine::PreClose(ResourceHandle* handle, Resource* resource)
{
    // When the base refuses, the sound stays listed. The count is read only after the base step.
    if (!ResourceEngine::PreClose(handle, resource))
        return false;
    if (handle->ReferenceCount() == 0)
        RemoveById(m_openSounds, handle);
    return true;
}

SoundHandle* SoundEngine::OpenSound(File const& file, bool keepFileOpen, bool streaming)
{
    // Goes through the virtual Path form, so an engine that overrides only that one serves files
    // as well.
    return OpenSound(PathOfFile(file), keepFileOpen, streaming);
}

SoundHandle* SoundEngine::OpenSound(Path const& path, bool, bool)
{
    return new SoundHandle(this, path);
}

SoundHandle* SoundEngine::CreateSound()
{
    return new SoundHandle(this, Path());
}

SoundHandle* SoundEngine::CreateSound(File const& file)
{
    return CreateSound(PathOfFile(file));
}

SoundHandle* SoundEngine::CreateSound(Path const& path)
{
    return new SoundHandle(this, path);
}

bool SoundEngine::CloseSound(SoundHandle* handle)
{
    delete handle;
    return true;
}

// The plain engine bears the family's id, which Sound::OpenFor reads as any engine, so a Sound
// cannot ask for this one alone.
SoundEngine* CreateSoundEngine(SoundEngine* given)
{
    return CreateOnBase(given, CreateResourceEngine, SoundSystem::kId, String(DefaultResourceName("Sound Engine")));
}

}
