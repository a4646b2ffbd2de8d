#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/String.h"

#include <cstdint>

namespace Ravo::Omk {

class Resource;
class ResourceEngine;
class ResourceHandle;
class ResourceSearchCriterion;

// Codes of the ResourceSystem facility; the context is the system's name unless
// the comment says otherwise.
namespace ResourceSystemError {
inline constexpr ErrorId kInitialiseFailed = MakeErrorId(kResourceSystemFacility, 1);
// The engine's name.
inline constexpr ErrorId kRemoveEngineFailed = MakeErrorId(kResourceSystemFacility, 2);
// The engine's name.
inline constexpr ErrorId kDestroyEngineFailed = MakeErrorId(kResourceSystemFacility, 3);
inline constexpr ErrorId kShutdownFailed = MakeErrorId(kResourceSystemFacility, 4);
// AddEngine and RemoveEngine, 5 to 14: the engine's name.
inline constexpr ErrorId kWrongFamily = MakeErrorId(kResourceSystemFacility, 5);
inline constexpr ErrorId kEngineRegistered = MakeErrorId(kResourceSystemFacility, 6);
inline constexpr ErrorId kDuplicateEngineId = MakeErrorId(kResourceSystemFacility, 7);
inline constexpr ErrorId kEngineAddedRefused = MakeErrorId(kResourceSystemFacility, 8);
inline constexpr ErrorId kAttachRefused = MakeErrorId(kResourceSystemFacility, 9);
inline constexpr ErrorId kEngineRemovedRefused = MakeErrorId(kResourceSystemFacility, 10);
inline constexpr ErrorId kEngineWithoutSystem = MakeErrorId(kResourceSystemFacility, 11);
inline constexpr ErrorId kEngineNotRegistered = MakeErrorId(kResourceSystemFacility, 12);
inline constexpr ErrorId kDeactivateFailed = MakeErrorId(kResourceSystemFacility, 13);
inline constexpr ErrorId kDetachRefused = MakeErrorId(kResourceSystemFacility, 14);
inline constexpr ErrorId kNoEngine = MakeErrorId(kResourceSystemFacility, 15);
inline constexpr ErrorId kPreOpenRefused = MakeErrorId(kResourceSystemFacility, 16);
// Also a front object's failed open (no context).
inline constexpr ErrorId kOpenFailed = MakeErrorId(kResourceSystemFacility, 17);
inline constexpr ErrorId kPostOpenRefused = MakeErrorId(kResourceSystemFacility, 18);
inline constexpr ErrorId kPreReopenRefused = MakeErrorId(kResourceSystemFacility, 19);
// Also a front object's failed share (no context).
inline constexpr ErrorId kReopenFailed = MakeErrorId(kResourceSystemFacility, 20);
inline constexpr ErrorId kPostReopenRefused = MakeErrorId(kResourceSystemFacility, 21);
inline constexpr ErrorId kPreCloseRefused = MakeErrorId(kResourceSystemFacility, 22);
// Close: the system's name; DestroyResourceSystem: the engine's name.
inline constexpr ErrorId kCloseFailed = MakeErrorId(kResourceSystemFacility, 23);
inline constexpr ErrorId kPostCloseRefused = MakeErrorId(kResourceSystemFacility, 24);
// 25 to 30: the engine's name.
inline constexpr ErrorId kActivateFailed = MakeErrorId(kResourceSystemFacility, 25);
inline constexpr ErrorId kEngineOpenFailed = MakeErrorId(kResourceSystemFacility, 26);
inline constexpr ErrorId kReserved27 = MakeErrorId(kResourceSystemFacility, 27);
inline constexpr ErrorId kEngineReopenFailed = MakeErrorId(kResourceSystemFacility, 28);
inline constexpr ErrorId kReserved29 = MakeErrorId(kResourceSystemFacility, 29);
inline constexpr ErrorId kEngineCloseFailed = MakeErrorId(kResourceSystemFacility, 30);
// Front objects, 31 to 33 and 255: no context, or the class or operation concerned.
inline constexpr ErrorId kNoHandle = MakeErrorId(kResourceSystemFacility, 31);
inline constexpr ErrorId kAlreadyOpen = MakeErrorId(kResourceSystemFacility, 32);
inline constexpr ErrorId kNoSystem = MakeErrorId(kResourceSystemFacility, 33);
inline constexpr ErrorId kReserved34 = MakeErrorId(kResourceSystemFacility, 34);
inline constexpr ErrorId kNotSupported = MakeErrorId(kResourceSystemFacility, 255);
}

// The single entry point of one family of resources. It keeps the registered
// engines (not owned) in registration order and the open handles, newest first,
// and runs the open, reopen and close protocols over its own hooks and the
// chosen engine's. Derived systems override the hooks.
class ResourceSystem {
public:
    // A system with the given id (its family in the high 16 bits) and name.
    ResourceSystem(std::uint32_t id, String const& name);
    ResourceSystem(ResourceSystem const&) = delete;
    ResourceSystem& operator=(ResourceSystem const&) = delete;
    // Releases the name and the engine list only.
    virtual ~ResourceSystem();

    std::uint32_t Id() const { return m_id; }
    std::uint32_t Family() const { return m_id >> 16; }
    String const& Name() const { return m_name; }
    // The registered engines in registration order.
    BasicList<ResourceEngine*> const& Engines() const { return m_engines; }
    // The newest open handle, or null.
    ResourceHandle* FirstOpenHandle() const { return m_firstOpenHandle; }

    // Updates every engine, in registration order.
    virtual void Update();

    // The engine's Open; null reports ResourceSystemError::kEngineOpenFailed.
    virtual ResourceHandle* EngineOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine,
                                       Resource* resource);
    // Opens a handle for the criterion on behalf of resource (which may be null);
    // null on failure (reported). The handle belongs to its engine.
    virtual ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource);
    // The engine's Reopen; null reports ResourceSystemError::kEngineReopenFailed.
    virtual ResourceHandle* EngineReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource);
    // Shares an open handle with one more user (resource may be null); null on
    // failure (reported).
    virtual ResourceHandle* Reopen(ResourceHandle* handle, Resource* resource);
    // The engine's Close; false reports ResourceSystemError::kEngineCloseFailed.
    virtual bool EngineClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource);
    // Drops one user of the handle (resource may be null); the engine deletes it
    // after the last. False when a step failed (reported). On return resource is
    // no longer in the handle's chain.
    virtual bool Close(ResourceHandle* handle, Resource* resource);

    // Hooks; each returns true in the base.
    virtual bool Initialise();
    virtual bool Shutdown();
    virtual bool OnEngineAdded(ResourceEngine* engine);
    virtual bool OnEngineRemoved(ResourceEngine* engine);

    // Activates the engine when inactive; failure reports
    // ResourceSystemError::kActivateFailed.
    virtual bool PreOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource);
    // Takes a reference, makes resource the handle's first front object and links
    // the handle into the open list.
    virtual bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
                          ResourceHandle* handle);
    // As PreOpen.
    virtual bool PreReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource);
    // Takes a reference on handle and puts resource at the head of its chain.
    virtual bool PostReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource,
                            ResourceHandle* newHandle);
    // As PreOpen for the engine; then unlinks resource from the chain, drops a
    // reference and, after the last, unlinks the handle from the open list.
    virtual bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource);
    // Runs last; the handle may have been deleted and must not be used.
    virtual bool PostClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource, bool closed);

    // The registered engine that made the handle (by id), or null.
    virtual ResourceEngine* EngineOf(ResourceHandle const* handle);
    // The engine that serves the criterion in its search mode, or null.
    virtual ResourceEngine* SelectEngine(ResourceSearchCriterion const& criterion);

    // Registers the engine (not owned). Reports ResourceSystemError::kWrongFamily to
    // ResourceSystemError::kEngineRemovedRefused and returns false when it is refused.
    bool AddEngine(ResourceEngine* engine);
    // Unregisters the engine. Reports ResourceSystemError::kEngineRemovedRefused to
    // ResourceSystemError::kDetachRefused and returns false when a step fails; from step 13
    // on the engine is unregistered all the same.
    bool RemoveEngine(ResourceEngine* engine);
    // The first registered engine after after (from the first when after is null)
    // that passes the tests of mode: 1 plain, 3 thorough, any other both. An
    // inactive engine is activated for the thorough test only. Null when none.
    ResourceEngine* FindEngine(ResourceSearchCriterion const& criterion, ResourceEngine const* after,
                               std::uint32_t mode);

protected:
    // True from the start of DestroyResourceSystem on.
    bool IsBeingDestroyed() const { return m_beingDestroyed; }

private:
    friend class ResourceEngine;
    friend bool DestroyResourceSystem(ResourceSystem* system);
    friend bool DestroyResourceEngine(ResourceEngine* engine);

    void LinkOpen(ResourceHandle* handle);
    void UnlinkOpen(ResourceHandle* handle);
    bool IsOpen(ResourceHandle const* handle) const;
    bool PassesThorough(ResourceEngine* engine, ResourceSearchCriterion const& criterion);
    bool CloseForShutdown(ResourceHandle* handle);
    void ForceOut(ResourceHandle* handle);

    std::uint32_t m_id;
    String m_name;
    BasicList<ResourceEngine*> m_engines;
    ResourceHandle* m_firstOpenHandle = nullptr;
    bool m_beingDestroyed = false;
};

// Runs Initialise on the given system, or on a new plain system (id 0, "Resource System")
// when given is null. On failure reports ResourceSystemError::kInitialiseFailed, deletes
// the system only when it was made here, and returns null. The caller owns the result and
// destroys it with DestroyResourceSystem.
ResourceSystem* CreateResourceSystem(ResourceSystem* given);

// Closes every open handle (front objects still attached are detached), removes
// and destroys every registered engine, shuts the system down and deletes it.
// Every step runs; false when one failed (reported).
bool DestroyResourceSystem(ResourceSystem* system);

}
