#include "framework/media/SoundSystem.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/media/HandleList.h"
#include "framework/media/SoundErrors.h"
#include "framework/media/SoundHandle.h"
#include "framework/media/SoundSearchCriterion.h"
#include "framework/storage/Path.h"

#include <optional>

namespace Ravo::Omk {

namespace {

// The path a criterion names: its file's, else its path; an empty one for an empty new
// sound, none for an open that names nothing.
std::optional<Path> WantedPath(SoundSearchCriterion const& criterion)
{
    Path wanted;
    if (criterion.file)
        wanted.AssignFile(*criterion.file);
    else if (criterion.path)
        wanted.Assign(*criterion.path);
    else if (!criterion.create)
        return std::nullopt;
    return wanted;
}

}

SoundSystem::SoundSystem()
    : ResourceSystem(kId, String(DefaultResourceName("Sound System")))
{
}

SoundSystem::~SoundSystem()
{
    m_openSounds.clear();
}

ResourceHandle* SoundSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* sound = dynamic_cast<SoundSearchCriterion const*>(&criterion);
    if (!sound)
        return ResourceSystem::Open(criterion, resource);
    std::optional<Path> const wanted = WantedPath(*sound);
    if (!wanted)
        return ReportFailureNull(SoundSystemError::kNoFileOrPath);
    for (SoundHandle* open : m_openSounds) {
        Path path;
        if (!open->GetPath(path) || !SamePath(path, *wanted))
            continue;
        if (open->IsFileOpen() != sound->keepFileOpen || open->IsStreaming() != sound->streaming)
            continue;
        if (ResourceHandle* shared = Reopen(open, resource))
            return shared;
        return ReportFailureNull(ResourceSystemError::kReopenFailed, Name());
    }
    return ResourceSystem::Open(criterion, resource);
}

bool SoundSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
    ResourceHandle* handle)
{
    if (auto* sound = dynamic_cast<SoundHandle*>(handle))
        m_openSounds.push_back(sound);
    return ResourceSystem::PostOpen(criterion, engine, resource, handle);
}

bool SoundSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    if (!ResourceSystem::PreClose(handle, engine, resource))
        return false;
    if (handle->ReferenceCount() == 0)
        RemoveById(m_openSounds, handle);
    return true;
}

SoundSystem* CreateSoundSystem(SoundSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem);
}

}
