/*
 * Tracks which front objects share one platform handle, in a doubly linked chain threaded through
 * the front objects themselves. The newest is at the head, and membership is decided by id rather
 * than by address. Nothing here changes the reference count, which the system keeps as it opens
 * and closes.
 */
#include "framework/core/ResourceHandle.h"

#include "framework/core/LinkedChain.h"
#include "framework/core/Resource.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceEnumerator.h"

namespace Ravo::Omk {

std::uint32_t ResourceHandle::s_lastId = 0;

ResourceHandle::ResourceHandle(ResourceEngine* engine) : ResourceHandle(engine, 0)
{
}

ResourceHandle::ResourceHandle(ResourceEngine* engine, std::uint32_t kind)
    : m_id(++s_lastId)
    , m_engine(engine)
    , m_engineId(engine ? engine->Id() : 0)
    , m_kind(kind)
{
}

ResourceHandle::~ResourceHandle() = default;

void ResourceHandle::Update()
{
}

void ResourceHandle::EnumerateResources(ResourceEnumerator& enumerator)
{
    for (Resource* resource = m_firstResource; resource;) {
        // Read before the visit, so the visitor may detach the front object it is given.
        Resource* next = resource->m_next;
        enumerator.Visit(resource);
        resource = next;
    }
}

bool ResourceHandle::HoldsResource(Resource const* resource) const
{
    if (!resource)
        return false;
    for (Resource const* each = m_firstResource; each; each = each->m_next) {
        if (each->Id() == resource->Id())
            return true;
    }
    return false;
}

void ResourceHandle::LinkResource(Resource* resource)
{
    LinkAtHead(m_firstResource, resource, &Resource::m_next, &Resource::m_previous);
}

void ResourceHandle::UnlinkResource(Resource* resource)
{
    // The links of a front object that is not in this chain belong to another
    // handle and are left alone.
    if (HoldsResource(resource))
        UnlinkFromChain(m_firstResource, resource, &Resource::m_next, &Resource::m_previous);
}

void ResourceHandle::DetachResources()
{
    while (Resource* resource = m_firstResource) {
        // Unlinking moves the head on, which ends the loop; a front object that already points at
        // another handle keeps it.
        UnlinkResource(resource);
        if (resource->m_handle == this)
            resource->Attach(nullptr);
    }
}

}
