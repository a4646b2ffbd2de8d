#pragma once

#include <cstdint>

namespace Ravo::Omk {

class Resource;
class ResourceEngine;
class ResourceEnumerator;

// The platform side of a resource, made by an engine and shared by every front
// object that stands for the same thing. It counts its users; its engine deletes
// it when the last one lets go. Systems and engines keep it in their lists.
class ResourceHandle {
public:
    // A handle of the given engine (not owned): a new id, no references, no links.
    explicit ResourceHandle(ResourceEngine* engine);
    ResourceHandle(ResourceHandle const&) = delete;
    ResourceHandle& operator=(ResourceHandle const&) = delete;
    virtual ~ResourceHandle();

    // Per-frame work of the handle; the base does nothing.
    virtual void Update();

    // Visits every attached front object, the most recently attached first.
    virtual void EnumerateResources(ResourceEnumerator& enumerator);

    // The id, from a process-wide counter; the first handle has id 1.
    std::uint32_t Id() const { return m_id; }

    // One reference per front object that opened or reopened the handle, plus any
    // taken without a front object.
    std::uint32_t ReferenceCount() const { return m_referenceCount; }

    // The engine that made the handle.
    ResourceEngine* Engine() const { return m_engine; }

    // The kind its class gave the handle, 0 when none: lets a family tell its handle
    // classes apart without a dynamic_cast (see HandleOfKind).
    std::uint32_t Kind() const { return m_kind; }

    // The id of that engine, as it was when the handle was made.
    std::uint32_t EngineId() const { return m_engineId; }

    // The most recently attached front object, head of the chain; null when none.
    Resource* FirstResource() const { return m_firstResource; }

    // True when the front object is in the chain (compared by id).
    bool HoldsResource(Resource const* resource) const;

    // The next handle in the system's open list and in the engine's list.
    ResourceHandle* NextOpen() const { return m_nextOpen; }
    ResourceHandle* NextInEngine() const { return m_nextInEngine; }

protected:
    // A handle of a class that gives its kind: a value no other class gives, taken by the
    // class and every class derived from it.
    ResourceHandle(ResourceEngine* engine, std::uint32_t kind);

private:
    friend class Resource;
    friend class ResourceSystem;
    friend class ResourceEngine;

    // Puts the front object at the head of the chain.
    void LinkResource(Resource* resource);
    // Takes the front object out of the chain; nothing when it is not in it.
    void UnlinkResource(Resource* resource);
    // Takes every front object out of the chain and detaches it from the handle.
    void DetachResources();

    std::uint32_t m_id;
    std::uint32_t m_referenceCount = 0;
    ResourceEngine* m_engine;
    std::uint32_t m_engineId;
    std::uint32_t m_kind = 0;
    Resource* m_firstResource = nullptr;
    ResourceHandle* m_nextOpen = nullptr;
    ResourceHandle* m_previousOpen = nullptr;
    ResourceHandle* m_nextInEngine = nullptr;
    ResourceHandle* m_previousInEngine = nullptr;

    static std::uint32_t s_lastId;
};

// The handle as T, the class that gives the kind T::kHandleKind, or null when it is of
// another kind (or null).
template <class T>
T* HandleOfKind(ResourceHandle* handle)
{
    return handle && handle->Kind() == T::kHandleKind ? static_cast<T*>(handle) : nullptr;
}

}
