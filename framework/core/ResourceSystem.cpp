/*
 * Picks an engine for a search criterion and runs open, reopen and close on it. An operation goes
 * through a Pre hook, the engine's half and a Post hook; the base hooks activate the engine, keep
 * the handle's reference count and front-object chain, and maintain the list of open handles.
 * Engines must be added with AddEngine before an open can find them, and lookup goes by engine id.
 * Destroying a system closes its handles while its engines are still registered, then removes and
 * deletes the engines, then runs Shutdown.
 */
#include "framework/core/ResourceSystem.h"

#include "framework/core/Error.h"
#include "framework/core/LinkedChain.h"
#include "framework/core/Resource.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/ResourceSearchCriterion.h"
#include "framework/core/TextHelpers.h"

namespace Ravo::Omk {

ResourceSystem::ResourceSystem(std::uint32_t id, String const& name)
    : m_id(id)
    , m_name(name)
{
}

ResourceSystem::~ResourceSystem() = default;

void ResourceSystem::Update()
{
    // Runs in registration order and includes inactive engines.
    for (ResourceEngine* engine : m_engines)
        engine->Update();
}

ResourceHandle* ResourceSystem::EngineOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine,
                                           Resource* resource)
{
    ResourceHandle* handle = engine->Open(criterion, this, resource);
    // This report names the engine; Open then adds a second one, kOpenFailed, that names the
    // system.
    if (!handle)
        ReportFailure(ResourceSystemError::kEngineOpenFailed, engine->Name());
    return handle;
}

ResourceHandle* ResourceSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    ResourceEngine* engine = SelectEngine(criterion);
    if (!engine)
        return ReportFailureNull(ResourceSystemError::kNoEngine, m_name);
    // The base hook activates the engine here. If a later step fails, Open does not deactivate it
    // again.
    if (!PreOpen(criterion, engine, resource))
        return ReportFailureNull(ResourceSystemError::kPreOpenRefused, m_name);
    ResourceHandle* handle = EngineOpen(criterion, engine, resource);
    if (!handle)
        return ReportFailureNull(ResourceSystemError::kOpenFailed, m_name);
    if (!PostOpen(criterion, engine, resource, handle)) {
        ReportFailure(ResourceSystemError::kPostOpenRefused, m_name);
        // Close gives back what the base PostOpen took: the count goes from 1 to 0, the handle
        // leaves the open list, and the engine's close can delete it.
        Close(handle, resource);
        return nullptr;
    }
    return handle;
}

ResourceHandle* ResourceSystem::EngineReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    ResourceHandle* result = engine->Reopen(handle, this, resource);
    if (!result)
        ReportFailure(ResourceSystemError::kEngineReopenFailed, engine->Name());
    return result;
}

ResourceHandle* ResourceSystem::Reopen(ResourceHandle* handle, Resource* resource)
{
    // The engine comes from the handle, not from a search, so a reopen stays with the engine that
    // made the handle.
    ResourceEngine* engine = EngineOf(handle);
    if (!engine)
        return ReportFailureNull(ResourceSystemError::kNoEngine, m_name);
    if (!PreReopen(handle, engine, resource))
        return ReportFailureNull(ResourceSystemError::kPreReopenRefused, m_name);
    ResourceHandle* result = EngineReopen(handle, engine, resource);
    if (!result)
        return ReportFailureNull(ResourceSystemError::kReopenFailed, m_name);
    if (!PostReopen(handle, engine, resource, result)) {
        ReportFailure(ResourceSystemError::kPostReopenRefused, m_name);
        // Undo only a reference that was taken: a new handle, or the shared one
        // when resource joined its chain. Closing the shared handle otherwise would
        // take a reference from one of its other users.
        if (result->Id() != handle->Id() || handle->HoldsResource(resource))
            Close(result, resource);
        return nullptr;
    }
    return result;
}

bool ResourceSystem::EngineClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    if (engine->Close(handle, this, resource))
        return true;
    return ReportFailure(ResourceSystemError::kEngineCloseFailed, engine->Name());
}

// Gives back one reference. With two users, the first close takes the count from 2 to 1 and the
// handle stays in the open list; the second takes it to 0, the handle leaves the list and the
// engine deletes it. A failed hook does not stop the later steps; it only makes the result false.
// A null handle ends up as kNoEngine.
bool ResourceSystem::Close(ResourceHandle* handle, Resource* resource)
{
    // Whatever fails, resource leaves the chain here: it is about to forget the
    // handle, and a chain that still pointed at it would outlive it.
    ResourceEngine* engine = EngineOf(handle);
    if (!engine) {
        if (handle && resource)
            handle->UnlinkResource(resource);
        return ReportFailure(ResourceSystemError::kNoEngine, m_name);
    }
    bool result = true;
    // The base PreClose can refuse before it reaches its own unlink, so the unlink is repeated
    // here. Doing it twice is harmless, because UnlinkResource ignores a front object that is not
    // in the chain.
    if (!PreClose(handle, engine, resource)) {
        if (resource)
            handle->UnlinkResource(resource);
        result = ReportFailure(ResourceSystemError::kPreCloseRefused, m_name);
    }
    bool const closed = EngineClose(handle, engine, resource);
    if (!closed)
        result = ReportFailure(ResourceSystemError::kCloseFailed, m_name);
    // The engine may have deleted the handle by now, so the hook gets a pointer it must not
    // follow; closed carries the outcome instead.
    if (!PostClose(handle, engine, resource, closed))
        result = ReportFailure(ResourceSystemError::kPostCloseRefused, m_name);
    return result;
}

bool ResourceSystem::Initialise()
{
    return true;
}

bool ResourceSystem::Shutdown()
{
    return true;
}

bool ResourceSystem::OnEngineAdded(ResourceEngine*)
{
    return true;
}

bool ResourceSystem::OnEngineRemoved(ResourceEngine*)
{
    return true;
}

bool ResourceSystem::PreOpen(ResourceSearchCriterion const&, ResourceEngine* engine, Resource*)
{
    // Activate runs only on an inactive engine, since it reports kAlreadyActive for one that is
    // active.
    if (engine->IsActive() || engine->Activate())
        return true;
    return ReportFailure(ResourceSystemError::kActivateFailed, engine->Name());
}

bool ResourceSystem::PostOpen(ResourceSearchCriterion const&, ResourceEngine*, Resource* resource,
                              ResourceHandle* handle)
{
    // A new handle starts with a count of 0, so this makes it 1. The reference is taken even
    // without a front object.
    ++handle->m_referenceCount;
    if (resource)
        handle->LinkResource(resource);
    LinkOpen(handle);
    return true;
}

bool ResourceSystem::PreReopen(ResourceHandle*, ResourceEngine* engine, Resource*)
{
    if (engine->IsActive() || engine->Activate())
        return true;
    return ReportFailure(ResourceSystemError::kActivateFailed, engine->Name());
}

bool ResourceSystem::PostReopen(ResourceHandle* handle, ResourceEngine*, Resource* resource, ResourceHandle*)
{
    // The reference goes to the handle passed in, which is also the one the base engine returns
    // from a reopen. That handle joined the open list when it was first opened, so it is not
    // linked again.
    ++handle->m_referenceCount;
    if (resource)
        handle->LinkResource(resource);
    return true;
}

bool ResourceSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    // A refusal here leaves the count as it was and the handle in the open list.
    if (!engine->IsActive() && !engine->Activate())
        return ReportFailure(ResourceSystemError::kActivateFailed, engine->Name());
    if (resource)
        handle->UnlinkResource(resource);
    // The count is unsigned: taking 1 from 0 would wrap to 4294967295, and the handle would never
    // look unused.
    if (handle->m_referenceCount > 0)
        --handle->m_referenceCount;
    if (handle->m_referenceCount == 0)
        UnlinkOpen(handle);
    return true;
}

bool ResourceSystem::PostClose(ResourceHandle*, ResourceEngine*, Resource*, bool)
{
    return true;
}

ResourceEngine* ResourceSystem::EngineOf(ResourceHandle const* handle)
{
    if (!handle)
        return nullptr;
    // By the id the handle was made with: the engine object itself may be gone.
    for (ResourceEngine* engine : m_engines) {
        // The family is the high 16 bits of the id, so engine id 0x00020001 belongs to family 2.
        if (engine->Id() == handle->EngineId() && engine->Family() == Family())
            return engine;
    }
    return nullptr;
}

ResourceEngine* ResourceSystem::SelectEngine(ResourceSearchCriterion const& criterion)
{
    std::uint32_t const mode = criterion.SearchMode();
    ResourceEngine* engine = FindEngine(criterion, nullptr, mode);
    // An engine of another family is passed over, and the search resumes just behind it.
    while (engine && engine->Family() != Family())
        engine = FindEngine(criterion, engine, mode);
    return engine;
}

// Registers an engine without taking it from another system: one that already has a system is
// refused. A null engine gives false without a report. The engine enters the list only after both
// hooks accept, so a refused engine can never be selected.
bool ResourceSystem::AddEngine(ResourceEngine* engine)
{
    if (!engine)
        return false;
    if (engine->Family() != Family())
        return ReportFailure(ResourceSystemError::kWrongFamily, engine->Name());
    if (engine->m_system)
        return ReportFailure(ResourceSystemError::kEngineRegistered, engine->Name());
    for (ResourceEngine* registered : m_engines) {
        if (registered->Id() == engine->Id())
            return ReportFailure(ResourceSystemError::kDuplicateEngineId, engine->Name());
    }
    if (!OnEngineAdded(engine))
        return ReportFailure(ResourceSystemError::kEngineAddedRefused, engine->Name());
    // Set before OnAttach so that the hook can already reach its system through System().
    engine->m_system = this;
    if (!engine->OnAttach()) {
        ReportFailure(ResourceSystemError::kAttachRefused, engine->Name());
        engine->m_system = nullptr;
        // OnEngineAdded has already accepted the engine, so its counterpart runs to balance it.
        if (!OnEngineRemoved(engine))
            ReportFailure(ResourceSystemError::kEngineRemovedRefused, engine->Name());
        return false;
    }
    m_engines.push_back(engine);
    return true;
}

// Takes the engine out of the list but does not delete it. The early returns leave the list
// unchanged; once the entry is erased, the remaining steps all run and a failure only makes the
// result false.
bool ResourceSystem::RemoveEngine(ResourceEngine* engine)
{
    if (!engine)
        return false;
    if (!engine->m_system)
        return ReportFailure(ResourceSystemError::kEngineWithoutSystem, engine->Name());
    auto entry = m_engines.begin();
    while (entry != m_engines.end() && (*entry)->Id() != engine->Id())
        ++entry;
    if (entry == m_engines.end())
        return ReportFailure(ResourceSystemError::kEngineNotRegistered, engine->Name());
    m_engines.erase(entry);
    bool result = true;
    // Must come before m_system is cleared, because Deactivate refuses an engine without a system.
    if (engine->IsActive() && !engine->Deactivate())
        result = ReportFailure(ResourceSystemError::kDeactivateFailed, engine->Name());
    if (!engine->OnDetach())
        result = ReportFailure(ResourceSystemError::kDetachRefused, engine->Name());
    engine->m_system = nullptr;
    if (!OnEngineRemoved(engine))
        result = ReportFailure(ResourceSystemError::kEngineRemovedRefused, engine->Name());
    return result;
}

// Returns the first match behind after, or from the front when after is null. With engines A, B
// and C and after set to B, only C is tested. An after that is not registered gives null.
ResourceEngine* ResourceSystem::FindEngine(ResourceSearchCriterion const& criterion, ResourceEngine const* after,
                                           std::uint32_t mode)
{
    auto entry = m_engines.begin();
    if (after) {
        while (entry != m_engines.end() && (*entry)->Id() != after->Id())
            ++entry;
        if (entry == m_engines.end())
            return nullptr;
        ++entry;
    }
    for (; entry != m_engines.end(); ++entry) {
        ResourceEngine* engine = *entry;
        bool passes = false;
        // Mode 1 runs the plain test and mode 3 the thorough one. Any other mode runs both, and
        // the plain test goes first so that an engine it rejects is not activated for nothing.
        if (mode == ResourceSearchCriterion::kPlainSearch)
            passes = engine->MatchSearchCriterion(criterion);
        else if (mode == ResourceSearchCriterion::kThoroughSearch)
            passes = PassesThorough(engine, criterion);
        else
            passes = engine->MatchSearchCriterion(criterion) && PassesThorough(engine, criterion);
        if (passes)
            return engine;
    }
    return nullptr;
}

bool ResourceSystem::PassesThorough(ResourceEngine* engine, ResourceSearchCriterion const& criterion)
{
    // An inactive engine is active only for the length of the test.
    bool const activated = !engine->IsActive() && engine->Activate();
    bool const passes = engine->MatchSearchCriterionThorough(criterion);
    if (activated)
        engine->Deactivate();
    return passes;
}

void ResourceSystem::LinkOpen(ResourceHandle* handle)
{
    LinkAtHead(m_firstOpenHandle, handle, &ResourceHandle::m_nextOpen, &ResourceHandle::m_previousOpen);
}

void ResourceSystem::UnlinkOpen(ResourceHandle* handle)
{
    UnlinkFromChain(m_firstOpenHandle, handle, &ResourceHandle::m_nextOpen, &ResourceHandle::m_previousOpen);
}

bool ResourceSystem::IsOpen(ResourceHandle const* handle) const
{
    for (ResourceHandle const* each = m_firstOpenHandle; each; each = each->m_nextOpen) {
        if (each->Id() == handle->Id())
            return true;
    }
    return false;
}

// Closes one reference, on behalf of the newest front object. DestroyResourceSystem calls it until
// the open list is empty, so each call has to make progress: a handle with three front objects
// takes three calls, its count going 3, 2, 1, 0.
bool ResourceSystem::CloseForShutdown(ResourceHandle* handle)
{
    // Taken before Close, which may delete the handle; afterwards only these copies may be used.
    std::uint32_t const id = handle->Id();
    std::uint32_t const count = handle->ReferenceCount();
    Resource* const resource = handle->FirstResource();
    bool const attached = resource && resource->Handle() == handle;
    bool const closed = Close(handle, resource);
    // The front object outlives the system: it must not release the handle again.
    if (attached)
        resource->Attach(nullptr);
    ResourceHandle* head = m_firstOpenHandle;
    // The same id, count and first front object mean that Close changed nothing, and the caller
    // would loop forever. For example, a handle with two front objects and no registered engine
    // loses one in each of two calls; the third finds an empty chain, changes nothing and forces
    // the handle out.
    if (head && head->Id() == id && head->ReferenceCount() == count && head->FirstResource() == resource)
        ForceOut(head);
    return closed;
}

void ResourceSystem::ForceOut(ResourceHandle* handle)
{
    // The handle's references can no longer be given back: detach its front
    // objects, forget the references and take it out of the open list. It stays
    // with its engine, which deletes it.
    handle->DetachResources();
    handle->m_referenceCount = 0;
    // Checked first because the handle may already have left the list.
    if (IsOpen(handle))
        UnlinkOpen(handle);
}

ResourceSystem* CreateResourceSystem(ResourceSystem* given)
{
    auto const initialise = [](ResourceSystem* system) {
        // Initialise's failure is reported under the system's own name, and the lambda then yields
        // false.
        return system->Initialise() || ReportFailure(ResourceSystemError::kInitialiseFailed, system->Name());
    };
    return CreateOnBase(given, initialise, 0, DefaultResourceName("Resource System"));
}

// Keeps going after a failure, so the system is deleted in any case; false only tells the caller
// that some step failed. A null system gives false without a report.
bool DestroyResourceSystem(ResourceSystem* system)
{
    if (!system)
        return false;
    system->m_beingDestroyed = true;
    bool result = true;
    // Handles go first because Close finds their engine through the list that the next loop
    // empties.
    while (ResourceHandle* handle = system->m_firstOpenHandle) {
        ResourceEngine* engine = system->EngineOf(handle);
        String const engineName = engine ? engine->Name() : system->Name();
        if (!system->CloseForShutdown(handle))
            result = ReportFailure(ResourceSystemError::kCloseFailed, engineName);
    }
    while (!system->m_engines.empty()) {
        ResourceEngine* engine = system->m_engines.front();
        // Kept as a copy because the engine is deleted before its last possible report.
        String const engineName = engine->Name();
        if (!system->RemoveEngine(engine)) {
            result = ReportFailure(ResourceSystemError::kRemoveEngineFailed, engineName);
            // RemoveEngine can fail before or after it erases the entry. Only if this engine is
            // still in front is it dropped here; otherwise the loop would meet it again after its
            // deletion, or a different engine would be lost.
            if (!system->m_engines.empty() && system->m_engines.front() == engine)
                system->m_engines.pop_front();
        }
        if (!DestroyResourceEngine(engine))
            result = ReportFailure(ResourceSystemError::kDestroyEngineFailed, engineName);
    }
    // Runs last, when the system has no open handles and no engines left.
    if (!system->Shutdown())
        result = ReportFailure(ResourceSystemError::kShutdownFailed, system->Name());
    delete system;
    return result;
}

}
