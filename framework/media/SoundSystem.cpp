/*
 * Lets Sounds opened on the same file share one handle. Open searches m_openSounds for a match and
 * goes to the base open when there is none; PostOpen adds the handle and PreClose takes it out
 * again, so the list must stay in step with both.
 */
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
    // An empty result ends the open here, before the list is searched or the base open is tried.
    std::optional<Path> const wanted = WantedPath(*sound, sound->create);
    if (!wanted)
        return ReportFailureNull(SoundSystemError::kNoFileOrPath);
    // Both flags are part of the match: a streaming request does not share a handle that was
    // opened without streaming, even for the same path.
    if (SoundHandle* open = FindShareable(m_openSounds, *wanted, sound->keepFileOpen, sound->streaming)) {
        if (ResourceHandle* shared = Reopen(open, resource))
            return shared;
        return ReportFailureNull(ResourceSystemError::kReopenFailed, Name());
    }
    return ResourceSystem::Open(criterion, resource);
}

bool SoundSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
    ResourceHandle* handle)
{
    // A handle of another type is not listed but still gets the base step.
    if (auto* sound = dynamic_cast<SoundHandle*>(handle))
        m_openSounds.push_back(sound);
    return ResourceSystem::PostOpen(criterion, engine, resource, handle);
}

bool SoundSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    if (!ResourceSystem::PreClose(handle, engine, resource))
        return false;
    // The count is tested after the base step. While it is above 0 the handle stays listed, and a
    // later Open can still share it.
    if (handle->ReferenceCount() == 0)
        RemoveById(m_openSounds, handle);
    return true;
}

SoundSystem* CreateSoundSystem(SoundSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem);
}

}
