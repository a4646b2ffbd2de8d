/*
 * Ties a front object to at most one handle at a time. OpenThrough and ShareThrough obtain a
 * handle from the system and store it with Attach; ReleaseHandle finds its way back through the
 * handle's engine to the system, closes the handle there and detaches. The handle is only
 * borrowed, so nothing here deletes it.
 */
#include "framework/core/Resource.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/ResourceSystem.h"

namespace Ravo::Omk {

std::uint32_t Resource::s_lastId = 0;

Resource::Resource()
    : m_id(++s_lastId)
{
}

// During destruction virtual calls stop at this class, so the release runs Resource::Attach and
// not a derived override.
Resource::~Resource()
{
    ReleaseHandle();
}

bool Resource::Lock()
{
    if (!m_handle)
        return ReportFailure(ResourceSystemError::kNoHandle);
    m_locked = true;
    return true;
}

bool Resource::Unlock()
{
    if (!m_handle)
        return ReportFailure(ResourceSystemError::kNoHandle);
    m_locked = false;
    return true;
}

bool Resource::IsLocked() const
{
    return m_locked;
}

bool Resource::HasHandle() const
{
    return m_handle != nullptr;
}

void Resource::Attach(ResourceHandle* handle)
{
    m_handle = handle;
}

bool Resource::OpenThrough(ResourceSystem* system, ResourceSearchCriterion const& criterion)
{
    if (m_handle)
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    ResourceHandle* handle = system->Open(criterion, this);
    if (!handle)
        return ReportFailure(ResourceSystemError::kOpenFailed);
    Attach(handle);
    return true;
}

bool Resource::ShareThrough(ResourceSystem* system, ResourceHandle* handle)
{
    if (m_handle)
        return ReportFailure(ResourceSystemError::kAlreadyOpen);
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    if (!handle)
        return ReportFailure(ResourceSystemError::kNoHandle);
    // Reopen may answer with a different handle from the one passed in, so the returned one is
    // attached.
    ResourceHandle* shared = system->Reopen(handle, this);
    if (!shared)
        return ReportFailure(ResourceSystemError::kReopenFailed);
    Attach(shared);
    return true;
}

bool Resource::ReleaseHandle()
{
    ResourceHandle* handle = m_handle;
    if (!handle)
        return true;
    ResourceEngine* engine = handle->Engine();
    ResourceSystem* system = engine ? engine->System() : nullptr;
    bool released = true;
    if (system) {
        released = system->Close(handle, this);
    } else {
        // Without a system nothing can close the handle; this object must still
        // leave its chain, which would otherwise point at it after it is gone.
        handle->UnlinkResource(this);
        released = ReportFailure(ResourceSystemError::kNoSystem);
    }
    // Detaching even after a failed close lets a later ReleaseHandle, such as the destructor's,
    // return true without closing twice.
    Attach(nullptr);
    return released;
}

bool Resource::ReportNoHandle(String const* context)
{
    return ReportFailure(ResourceSystemError::kNoHandle, context);
}

}
