#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceEngine.h"

#include <cstdint>

namespace Ravo::Omk {

class File;
class Path;
class SoundHandle;

// The base of the sound engines; their ids are 0x101xxxx. It makes the handle a criterion
// asks for through its open and create operations, which an engine overrides; the base's
// make plain SoundHandles. It keeps its open sounds in the order they were opened.
class SoundEngine : public ResourceEngine {
public:
    SoundEngine(std::uint32_t id, String const& name);
    // Empties the list; closes nothing.
    ~SoundEngine() override;

    // Opens or creates what a SoundSearchCriterion names. Null on failure (reported):
    // SoundEngineError::kCreateFailed or kOpenFailed when the engine gives no handle,
    // SoundSystemError::kNoFileOrPath for an open that names nothing.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Closes the sound through CloseSound once nothing references it; false (reported as
    // SoundEngineError::kCloseFailed) when that fails.
    bool DeleteHandle(ResourceHandle* handle, Resource* resource) override;
    // Appends the handle to the list, then the base step.
    bool PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle) override;
    // The base step; once the handle has no user left it leaves the list.
    bool PreClose(ResourceHandle* handle, Resource* resource) override;

    // The open and create operations return a handle that the caller owns until it is
    // opened, or null on failure. The File forms take the file's path.
    virtual SoundHandle* OpenSound(File const& file, bool keepFileOpen, bool streaming);
    // The base makes a plain handle on a copy of the path.
    virtual SoundHandle* OpenSound(Path const& path, bool keepFileOpen, bool streaming);
    // A new empty sound; the base makes a plain handle without a path.
    virtual SoundHandle* CreateSound();
    virtual SoundHandle* CreateSound(File const& file);
    // A new sound file; the base makes a plain handle on a copy of the path.
    virtual SoundHandle* CreateSound(Path const& path);
    // Releases the sound and deletes the handle; false when a step failed (the handle is
    // deleted all the same). The base deletes it; true.
    virtual bool CloseSound(SoundHandle* handle);

    // The engine's open sounds, in the order they were opened.
    BasicList<SoundHandle*> const& OpenSounds() const { return m_openSounds; }

private:
    BasicList<SoundHandle*> m_openSounds;
};

// Initialises the given engine, or a new plain one (0x1010000, "Sound Engine") when given
// is null; null on failure (reported), having deleted only an engine made here. The caller
// owns the result and adds it to the sound system.
SoundEngine* CreateSoundEngine(SoundEngine* given);

}
