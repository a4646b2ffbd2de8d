/*
 * Maps handle values to shared kernel objects for the whole process. Add stores an object under
 * the next value, Find returns it only when the kind matches too, and Remove drops the table's
 * reference. The single table registers its own clearing as a module reset.
 */
#include "core/HandleTable.h"

#include "core/Settings.h"

#include <unordered_map>

namespace plat {

struct HandleTable::Impl {
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Handle values start high and step by 4, as kernel handles do, so that small
    // integers are never mistaken for handles.
    std::uintptr_t next = 0x1000;
};

HandleTable::HandleTable()
    : m_impl(std::make_unique<Impl>())
{
    RegisterReset([] { Current().Clear(); });
}

HandleTable& HandleTable::Current()
{
    // Never destroyed (core/Process.h).
    static HandleTable& table = *new HandleTable;
    return table;
}

// The object must not be null, since Find calls Kind() on it.
HANDLE HandleTable::Add(std::shared_ptr<KernelObject> object)
{
    auto const value = m_impl->next;
    m_impl->next += 4;
    m_impl->objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleTable::Find(HANDLE handle, HandleKind kind) const
{
    auto const found = m_impl->objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == m_impl->objects.end() || found->second->Kind() != kind)
        return nullptr;
    return found->second;
}

bool HandleTable::Remove(HANDLE handle)
{
    return m_impl->objects.erase(reinterpret_cast<std::uintptr_t>(handle)) != 0;
}

// The next value is not rewound, so a handle from before a reset does not name a newer object.
void HandleTable::Clear()
{
    m_impl->objects.clear();
}

std::size_t HandleTable::Count() const
{
    return m_impl->objects.size();
}

}
