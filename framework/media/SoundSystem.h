#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceSystem.h"

#include <cstdint>

namespace Ravo::Omk {

class SoundHandle;

// The resource system of sounds (id 0x1010000, "Sound System"). A sound opened again with
// the same path and the same two flags shares the handle that is open already; the
// system keeps the open handles in the order they were first opened.
class SoundSystem : public ResourceSystem {
public:
    // The family's id, also the engine id that stands for any sound engine.
    static constexpr std::uint32_t kId = 0x1010000;

    SoundSystem();
    // Empties the list; closes nothing.
    ~SoundSystem() override;

    // Shares the first open sound of the same path (by SamePath), keep-file-open flag and
    // streaming flag, else opens one through the engines. Null on failure (reported):
    // SoundSystemError::kNoFileOrPath for an open that names nothing,
    // ResourceSystemError::kReopenFailed with the system's name when sharing fails (no
    // fresh open is tried then), or the base open's reports.
    ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Appends a new handle to the list, then the base step.
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
        ResourceHandle* handle) override;
    // The base step; once the handle has no user left it leaves the list.
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;

    // The open sounds, each once, in the order they were first opened.
    BasicList<SoundHandle*> const& OpenSounds() const { return m_openSounds; }

private:
    BasicList<SoundHandle*> m_openSounds;
};

// Initialises the given system, or a new one when given is null; null on failure
// (reported), having deleted only a system made here. The caller owns the result.
SoundSystem* CreateSoundSystem(SoundSystem* given);

}
