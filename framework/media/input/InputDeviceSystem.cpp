/*
 * Opens input devices so that one already in use is shared rather than opened twice. Open first
 * looks through m_handles for a match and reopens it; without a match the base system opens the
 * device. PostOpen enters handles in that list and PreClose takes them out after the last
 * reference, which keeps closed handles out of the search.
 */
#include "framework/media/input/InputDeviceSystem.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/media/input/InputDeviceErrors.h"
#include "framework/media/input/InputDeviceHandle.h"
#include "framework/media/input/InputDeviceSearchCriterion.h"

namespace Ravo::Omk {

namespace {

// The kind must agree in any case, but a differing index does not rule a handle out: given index 2
// and a name, a handle of index 0 still matches by its name.
bool Matches(InputDeviceHandle& handle, InputDeviceSearchCriterion const& criterion)
{
    if (handle.GetDeviceKind() != criterion.DeviceKind)
        return false;
    if (criterion.Index && handle.GetIndex() == *criterion.Index)
        return true;
    String name;
    return criterion.Name && handle.GetName(name) && name.Compare(*criterion.Name) == 0;
}

}

InputDeviceSystem::InputDeviceSystem()
    : ResourceSystem(kId, String(DefaultResourceName("Input Device System")))
{
}

InputDeviceSystem::~InputDeviceSystem() = default;

ResourceHandle* InputDeviceSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* device = dynamic_cast<InputDeviceSearchCriterion const*>(&criterion);
    // Either pointer is enough, as Matches tests each one before reading through it.
    if (!device || (!device->Index && !device->Name))
        return ReportFailureNull(InputDeviceSystemError::kNoIndexOrName);
    for (InputDeviceHandle* handle : m_handles) {
        if (!Matches(*handle, *device))
            continue;
        if (ResourceHandle* shared = Reopen(handle, resource))
            return shared;
        // The first match decides: if it can't be reopened, no later handle is tried and no new
        // one is opened.
        return ReportFailureNull(ResourceSystemError::kReopenFailed, Name());
    }
    return ResourceSystem::Open(criterion, resource);
}

bool InputDeviceSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
    ResourceHandle* handle)
{
    if (auto* device = dynamic_cast<InputDeviceHandle*>(handle))
        m_handles.push_back(device);
    return ResourceSystem::PostOpen(criterion, engine, resource, handle);
}

bool InputDeviceSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    if (!ResourceSystem::PreClose(handle, engine, resource))
        return false;
    // The handle is still shared, so it stays in the list for Open to find.
    if (handle->ReferenceCount() > 0)
        return true;
    std::uint32_t const id = handle->Id();
    m_handles.remove_if([id](InputDeviceHandle const* open) { return open->Id() == id; });
    return true;
}

InputDeviceSystem* CreateInputDeviceSystem(InputDeviceSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem);
}

}
