/*
 * Runs the life of handles inside one engine, from making and sharing to closing and tear-down.
 * Open, Reopen and Close are fixed sequences of a Pre step, the work itself and a Post step, whose
 * defaults here mostly just agree. They share the list at m_firstHandle: PostOpen adds to it,
 * Update walks it, PreClose takes a handle out at its last reference, and Deactivate refuses while
 * it holds one. An engine needs its system before Activate or Open, and DestroyResourceEngine
 * empties the list before it deactivates, removes, shuts down and deletes the engine.
 */
#include "framework/core/ResourceEngine.h"

#include "framework/core/Error.h"
#include "framework/core/LinkedChain.h"
#include "framework/core/Resource.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/ResourceSearchCriterion.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/TextHelpers.h"

namespace Ravo::Omk {

ResourceEngine::ResourceEngine(std::uint32_t id, String const& name)
    : m_id(id)
    , m_name(name)
{
}

ResourceEngine::~ResourceEngine() = default;

void ResourceEngine::Update()
{
    for (ResourceHandle* handle = m_firstHandle; handle;) {
        // Read before the update, so the walk can go on even when the update closes and deletes
        // this very handle.
        ResourceHandle* next = handle->m_nextInEngine;
        handle->Update();
        handle = next;
    }
}

ResourceHandle* ResourceEngine::NewHandle(ResourceSearchCriterion const&, Resource*)
{
    return new ResourceHandle(this);
}

ResourceHandle* ResourceEngine::Open(ResourceSearchCriterion const& criterion, ResourceSystem* system,
                                     Resource* resource)
{
    // The caller's system must be the one this engine belongs to; the two are compared by id.
    if (!system || !m_system || system->Id() != m_system->Id())
        return ReportFailureNull(ResourceEngineError::kWrongSystem, m_name);
    if (!PreOpen(criterion, resource))
        return ReportFailureNull(ResourceEngineError::kPreOpenRefused, m_name);
    ResourceHandle* handle = NewHandle(criterion, resource);
    if (!handle)
        return ReportFailureNull(ResourceEngineError::kNewHandleFailed, m_name);
    if (!PostOpen(criterion, resource, handle)) {
        ReportFailure(ResourceEngineError::kPostOpenRefused, m_name);
        // The handle already exists here, so a refusal closes it through the system instead of
        // just dropping the pointer.
        system->Close(handle, resource);
        return nullptr;
    }
    return handle;
}

// By default sharing makes no new object: the front objects use the same handle, and Reopen tells
// the two cases apart by id.
ResourceHandle* ResourceEngine::NewReopenHandle(ResourceHandle* handle, Resource*)
{
    return handle;
}

ResourceHandle* ResourceEngine::Reopen(ResourceHandle* handle, ResourceSystem* system, Resource* resource)
{
    if (!system || !m_system || system->Id() != m_system->Id())
        return ReportFailureNull(ResourceEngineError::kWrongSystem, m_name);
    if (!PreReopen(handle, resource))
        return ReportFailureNull(ResourceEngineError::kPreReopenRefused, m_name);
    ResourceHandle* result = NewReopenHandle(handle, resource);
    if (!result)
        return ReportFailureNull(ResourceEngineError::kNewReopenHandleFailed, m_name);
    if (!PostReopen(handle, resource, result)) {
        ReportFailure(ResourceEngineError::kPostReopenRefused, m_name);
        // The system takes the new reference only after this step, so closing the
        // shared handle itself would drop a reference that another user holds.
        if (result->Id() != handle->Id())
            system->Close(result, resource);
        return nullptr;
    }
    return result;
}

// True also when references remain and the handle is kept, so the result does not tell whether the
// handle still exists.
bool ResourceEngine::DeleteHandle(ResourceHandle* handle, Resource*)
{
    if (handle->ReferenceCount() == 0)
        delete handle;
    return true;
}

// A refused step does not stop the later ones; it only turns the result false. The handle must
// leave the list before DeleteHandle, or Update would walk into freed memory.
bool ResourceEngine::Close(ResourceHandle* handle, ResourceSystem* system, Resource* resource)
{
    if (!system || !m_system || system->Id() != m_system->Id())
        return ReportFailure(ResourceEngineError::kWrongSystem, m_name);
    bool result = true;
    if (!PreClose(handle, resource)) {
        // DeleteHandle runs all the same: a handle it deletes must not stay in the list.
        if (handle->ReferenceCount() == 0)
            UnlinkHandle(handle);
        result = ReportFailure(ResourceEngineError::kPreCloseRefused, m_name);
    }
    bool const deleted = DeleteHandle(handle, resource);
    if (!deleted)
        result = ReportFailure(ResourceEngineError::kDeleteHandleFailed, m_name);
    // The handle may be gone by now, so PostClose must not look into it; deleted is true for a
    // kept handle too.
    if (!PostClose(handle, resource, deleted))
        result = ReportFailure(ResourceEngineError::kPostCloseRefused, m_name);
    return result;
}

bool ResourceEngine::Initialise()
{
    return true;
}

bool ResourceEngine::Shutdown()
{
    return true;
}

bool ResourceEngine::OnActivate()
{
    return true;
}

bool ResourceEngine::OnDeactivate()
{
    return true;
}

bool ResourceEngine::OnAttach()
{
    return true;
}

bool ResourceEngine::OnDetach()
{
    return true;
}

bool ResourceEngine::PreOpen(ResourceSearchCriterion const&, Resource*)
{
    return true;
}

// The link made here is what lets Update and DestroyResourceEngine find the handle, so a
// replacement for this step has to keep it.
bool ResourceEngine::PostOpen(ResourceSearchCriterion const&, Resource*, ResourceHandle* handle)
{
    LinkHandle(handle);
    return true;
}

bool ResourceEngine::PreReopen(ResourceHandle*, Resource*)
{
    return true;
}

bool ResourceEngine::PostReopen(ResourceHandle*, Resource*, ResourceHandle*)
{
    return true;
}

bool ResourceEngine::PreClose(ResourceHandle* handle, Resource*)
{
    // A handle that others still share stays in the list and goes on being updated.
    if (handle->ReferenceCount() == 0)
        UnlinkHandle(handle);
    return true;
}

bool ResourceEngine::PostClose(ResourceHandle*, Resource*, bool)
{
    return true;
}

bool ResourceEngine::MatchSearchCriterion(ResourceSearchCriterion const& criterion)
{
    if (!m_system || m_system->Id() != criterion.SystemId())
        return false;
    // Without an engine filter any engine of the system matches; with filter 7 only an engine
    // whose id is 7 does.
    return !criterion.EngineFilter() || *criterion.EngineFilter() == m_id;
}

bool ResourceEngine::MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion)
{
    // The qualified call uses this class's own match, whatever a derived engine answers; the
    // engine must also be active.
    return ResourceEngine::MatchSearchCriterion(criterion) && m_active;
}

bool ResourceEngine::Activate()
{
    if (!m_system)
        return ReportFailure(ResourceEngineError::kNoSystem, m_name);
    if (m_active)
        return ReportFailure(ResourceEngineError::kAlreadyActive, m_name);
    // The hook runs while the engine still counts as inactive, and a refusal leaves it so.
    if (!OnActivate())
        return ReportFailure(ResourceEngineError::kActivateRefused, m_name);
    m_active = true;
    return true;
}

bool ResourceEngine::Deactivate()
{
    if (!m_system)
        return ReportFailure(ResourceEngineError::kNoSystem, m_name);
    if (!m_active)
        return ReportFailure(ResourceEngineError::kNotActive, m_name);
    if (m_firstHandle)
        return ReportFailure(ResourceEngineError::kHasHandles, m_name);
    // Cleared before the hook, so the engine stays inactive even when OnDeactivate refuses and
    // false is returned.
    m_active = false;
    if (!OnDeactivate())
        return ReportFailure(ResourceEngineError::kDeactivateRefused, m_name);
    return true;
}

void ResourceEngine::LinkHandle(ResourceHandle* handle)
{
    LinkAtHead(m_firstHandle, handle, &ResourceHandle::m_nextInEngine, &ResourceHandle::m_previousInEngine);
}

void ResourceEngine::UnlinkHandle(ResourceHandle* handle)
{
    UnlinkFromChain(m_firstHandle, handle, &ResourceHandle::m_nextInEngine, &ResourceHandle::m_previousInEngine);
}

// Does one close for DestroyResourceEngine's loop and makes sure that the loop gets further.
bool ResourceEngine::ReleaseForShutdown(ResourceHandle* handle)
{
    // Noted before the close, which may delete the handle; afterwards only these copies are
    // compared.
    std::uint32_t const id = handle->Id();
    std::uint32_t const count = handle->ReferenceCount();
    Resource* const resource = handle->FirstResource();
    if (!m_system) {
        // Nothing can close the handle: detach its front objects and take it out
        // of the list; it is deleted when nothing references it any more.
        handle->DetachResources();
        UnlinkHandle(handle);
        return DeleteHandle(handle, resource);
    }
    bool const attached = resource && resource->Handle() == handle;
    bool const closed = m_system->Close(handle, resource);
    // The front object keeps no pointer to a handle that is going away.
    if (attached)
        resource->Attach(nullptr);
    ResourceHandle* head = m_firstHandle;
    // Same head, count and first front object mean that the close changed nothing. A count going
    // from 3 to 2 is progress, and the next pass closes again; 3 staying 3 with the same front
    // object is stuck.
    bool const stuck = head && head->Id() == id && head->ReferenceCount() == count
        && head->FirstResource() == resource;
    if (stuck) {
        // The close could not release the handle; force it out so that the
        // shut-down ends, and delete it.
        m_system->ForceOut(head);
        UnlinkHandle(head);
        DeleteHandle(head, nullptr);
    }
    return closed;
}

ResourceEngine* CreateResourceEngine(ResourceEngine* given)
{
    auto const initialise = [](ResourceEngine* engine) {
        // The report uses the engine's name here, before CreateOnBase deletes an engine it made
        // itself.
        return engine->Initialise() || ReportFailure(ResourceEngineError::kInitialiseFailed, engine->Name());
    };
    return CreateOnBase(given, initialise, 0, DefaultResourceName("Resource Engine"));
}

// A failed step only turns the result false: any engine passed in is deleted, so the pointer is
// invalid afterwards even when false is returned.
bool DestroyResourceEngine(ResourceEngine* engine)
{
    if (!engine)
        return false;
    bool result = true;
    // The head is read afresh on each pass, since a shared handle can need several closes.
    while (ResourceHandle* handle = engine->m_firstHandle) {
        if (!engine->ReleaseForShutdown(handle))
            result = ReportFailure(ResourceEngineError::kDeleteHandleFailed, engine->Name());
    }
    // Comes after the loop because Deactivate refuses while handles remain, and before
    // RemoveEngine because it needs m_system.
    if (engine->m_active && !engine->Deactivate())
        result = ReportFailure(ResourceEngineError::kDestroyDeactivateFailed, engine->Name());
    if (engine->m_system && !engine->m_system->RemoveEngine(engine))
        result = ReportFailure(ResourceEngineError::kDestroyRemoveFailed, engine->Name());
    if (!engine->Shutdown())
        result = ReportFailure(ResourceEngineError::kShutdownFailed, engine->Name());
    delete engine;
    return result;
}

}
