#pragma once
// The table behind every kernel HANDLE the layer gives out: files, searches,
// devices, mutexes, processes, threads and registry keys.

#include <win32/base.h>

#include <memory>

namespace plat {

enum class HandleKind {
    File,
    Find,
    Device,
    Mutex,
    Process,
    Thread,
    RegistryKey,
};

// What a handle stands for; released when its last handle is closed.
class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual HandleKind Kind() const = 0;
};

class HandleTable {
public:
    static HandleTable& Current();

    // A new handle for the object; never null or INVALID_HANDLE_VALUE.
    HANDLE Add(std::shared_ptr<KernelObject> object);
    // The object of a handle when it is of the kind, otherwise null (last error not touched).
    std::shared_ptr<KernelObject> Find(HANDLE handle, HandleKind kind) const;
    template<typename T>
    std::shared_ptr<T> FindAs(HANDLE handle, HandleKind kind) const
    {
        return std::static_pointer_cast<T>(Find(handle, kind));
    }
    // Removes a handle; false when it is not in the table.
    bool Remove(HANDLE handle);
    void Clear();
    std::size_t Count() const;

private:
    struct Impl;
    HandleTable();
    std::unique_ptr<Impl> m_impl;
};

}
