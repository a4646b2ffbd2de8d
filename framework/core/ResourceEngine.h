#pragma once

#include "framework/core/ErrorFacilities.h"
#include "framework/core/String.h"

#include <cstdint>

namespace Ravo::Omk {

class Resource;
class ResourceHandle;
class ResourceSearchCriterion;
class ResourceSystem;

// Codes of the ResourceEngine facility; the context is the engine's name.
namespace ResourceEngineError {
inline constexpr ErrorId kInitialiseFailed = MakeErrorId(kResourceEngineFacility, 1);
inline constexpr ErrorId kDestroyDeactivateFailed = MakeErrorId(kResourceEngineFacility, 2);
inline constexpr ErrorId kDestroyRemoveFailed = MakeErrorId(kResourceEngineFacility, 3);
inline constexpr ErrorId kShutdownFailed = MakeErrorId(kResourceEngineFacility, 4);
inline constexpr ErrorId kNoSystem = MakeErrorId(kResourceEngineFacility, 5);
inline constexpr ErrorId kAlreadyActive = MakeErrorId(kResourceEngineFacility, 6);
inline constexpr ErrorId kActivateRefused = MakeErrorId(kResourceEngineFacility, 7);
inline constexpr ErrorId kNotActive = MakeErrorId(kResourceEngineFacility, 8);
inline constexpr ErrorId kHasHandles = MakeErrorId(kResourceEngineFacility, 9);
inline constexpr ErrorId kDeactivateRefused = MakeErrorId(kResourceEngineFacility, 10);
inline constexpr ErrorId kWrongSystem = MakeErrorId(kResourceEngineFacility, 11);
inline constexpr ErrorId kPreOpenRefused = MakeErrorId(kResourceEngineFacility, 12);
inline constexpr ErrorId kNewHandleFailed = MakeErrorId(kResourceEngineFacility, 13);
inline constexpr ErrorId kPostOpenRefused = MakeErrorId(kResourceEngineFacility, 14);
inline constexpr ErrorId kPreReopenRefused = MakeErrorId(kResourceEngineFacility, 15);
inline constexpr ErrorId kNewReopenHandleFailed = MakeErrorId(kResourceEngineFacility, 16);
inline constexpr ErrorId kPostReopenRefused = MakeErrorId(kResourceEngineFacility, 17);
inline constexpr ErrorId kPreCloseRefused = MakeErrorId(kResourceEngineFacility, 18);
inline constexpr ErrorId kDeleteHandleFailed = MakeErrorId(kResourceEngineFacility, 19);
inline constexpr ErrorId kPostCloseRefused = MakeErrorId(kResourceEngineFacility, 20);
// For derived engines.
inline constexpr ErrorId kEngineFailure = MakeErrorId(kResourceEngineFacility, 21);
// An operation that the engine does not support.
inline constexpr ErrorId kNotSupported = MakeErrorId(kResourceEngineFacility, 255);
}

// One platform implementation of a family of resources, registered with the
// family's system. It makes, shares and deletes the handles; derived engines
// override the hooks. Inactive until the first open through its system.
class ResourceEngine {
public:
    // An engine with the given id (the system's family in the high 16 bits) and name.
    ResourceEngine(std::uint32_t id, String const& name);
    ResourceEngine(ResourceEngine const&) = delete;
    ResourceEngine& operator=(ResourceEngine const&) = delete;
    virtual ~ResourceEngine();

    std::uint32_t Id() const { return m_id; }
    std::uint32_t Family() const { return m_id >> 16; }
    String const& Name() const { return m_name; }
    // The system the engine is registered with, or null.
    ResourceSystem* System() const { return m_system; }
    // The newest handle of the engine's list, or null.
    ResourceHandle* FirstHandle() const { return m_firstHandle; }
    bool IsActive() const { return m_active; }

    // Updates every handle of the engine, newest first.
    virtual void Update();

    // Makes a handle for the criterion; the base makes a plain ResourceHandle.
    // Returns null on failure; the caller owns the handle until it is opened.
    virtual ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource);

    // The engine's half of the open protocol; null on failure (reported).
    virtual ResourceHandle* Open(ResourceSearchCriterion const& criterion, ResourceSystem* system,
                                 Resource* resource);

    // The handle that shares handle; the base returns handle itself.
    virtual ResourceHandle* NewReopenHandle(ResourceHandle* handle, Resource* resource);

    // The engine's half of the reopen protocol; null on failure (reported).
    virtual ResourceHandle* Reopen(ResourceHandle* handle, ResourceSystem* system, Resource* resource);

    // Deletes the handle when nothing references it; the base always returns true.
    virtual bool DeleteHandle(ResourceHandle* handle, Resource* resource);

    // The engine's half of the close protocol; false when a step failed (reported).
    virtual bool Close(ResourceHandle* handle, ResourceSystem* system, Resource* resource);

    // Hooks; each returns true in the base.
    virtual bool Initialise();
    virtual bool Shutdown();
    virtual bool OnActivate();
    virtual bool OnDeactivate();
    virtual bool OnAttach();
    virtual bool OnDetach();
    virtual bool PreOpen(ResourceSearchCriterion const& criterion, Resource* resource);
    // Links the new handle at the head of the engine's list.
    virtual bool PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle);
    virtual bool PreReopen(ResourceHandle* handle, Resource* resource);
    virtual bool PostReopen(ResourceHandle* handle, Resource* resource, ResourceHandle* newHandle);
    // Unlinks the handle from the engine's list once nothing references it.
    virtual bool PreClose(ResourceHandle* handle, Resource* resource);
    // Runs after DeleteHandle, whose result is deleted; the handle may be gone and
    // must not be used.
    virtual bool PostClose(ResourceHandle* handle, Resource* resource, bool deleted);

    // True when the engine belongs to the criterion's system and passes its engine filter.
    virtual bool MatchSearchCriterion(ResourceSearchCriterion const& criterion);
    // The same, and the engine is active; engines override it to test whether they
    // can really serve the criterion.
    virtual bool MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion);

    // Makes the engine active. Reports ResourceEngineError::kNoSystem (no system),
    // ResourceEngineError::kAlreadyActive (active already) or
    // ResourceEngineError::kActivateRefused (OnActivate refused) and returns false.
    bool Activate();
    // Makes the engine inactive. Reports ResourceEngineError::kNoSystem (no system),
    // ResourceEngineError::kNotActive (not active), ResourceEngineError::kHasHandles (it
    // has handles) and returns false; when OnDeactivate refuses, reports 10 and returns
    // false with the engine inactive.
    bool Deactivate();

private:
    friend class ResourceSystem;
    friend bool DestroyResourceEngine(ResourceEngine* engine);

    void LinkHandle(ResourceHandle* handle);
    void UnlinkHandle(ResourceHandle* handle);
    bool ReleaseForShutdown(ResourceHandle* handle);

    std::uint32_t m_id;
    String m_name;
    ResourceSystem* m_system = nullptr;
    ResourceHandle* m_firstHandle = nullptr;
    bool m_active = false;
};

// Runs Initialise on the given engine, or on a new plain engine (id 0, "Resource Engine")
// when given is null. On failure reports ResourceEngineError::kInitialiseFailed, deletes
// the engine only when it was made here, and returns null. The caller owns the result and
// registers it with its system next.
ResourceEngine* CreateResourceEngine(ResourceEngine* given);

// Closes every handle of the engine, deactivates it, removes it from its system,
// shuts it down and deletes it. Every step runs; false when one failed (reported).
// Front objects still attached to a handle are detached.
bool DestroyResourceEngine(ResourceEngine* engine);

}
