#pragma once

#include <cstdint>

namespace Ravo::Omk {

class ResourceHandle;
class ResourceSearchCriterion;
class ResourceSystem;
class String;

// A front object: what the program creates and keeps (a file, a timer, an error
// report). It opens a handle through its family's system, may share it with
// other front objects, and releases it when it is destroyed.
class Resource {
public:
    // A new id from the process-wide counter (the first is 1); no handle.
    Resource();
    Resource(Resource const&) = delete;
    Resource& operator=(Resource const&) = delete;
    // Releases the handle through its system.
    virtual ~Resource();

    // Sets the lock flag; without a handle reports ResourceSystemError::kNoHandle and
    // returns false.
    virtual bool Lock();
    // Clears the lock flag; without a handle reports ResourceSystemError::kNoHandle and
    // returns false.
    virtual bool Unlock();
    // The lock flag.
    virtual bool IsLocked() const;
    // True when a handle is attached.
    virtual bool HasHandle() const;
    // Stores the handle (not owned); null detaches. Derived classes that keep a
    // typed view of the handle override it and must accept null.
    virtual void Attach(ResourceHandle* handle);

    std::uint32_t Id() const { return m_id; }
    ResourceHandle* Handle() const { return m_handle; }

    // The neighbours in the chain of front objects attached to the same handle.
    Resource* Next() const { return m_next; }
    Resource* Previous() const { return m_previous; }

protected:
    // Opens through the system and attaches the handle. Reports
    // ResourceSystemError::kAlreadyOpen when already attached,
    // ResourceSystemError::kNoSystem when system is null, ResourceSystemError::kOpenFailed
    // when the open fails;
    // returns false then.
    bool OpenThrough(ResourceSystem* system, ResourceSearchCriterion const& criterion);

    // Shares an open handle through the system's Reopen and attaches it. Reports
    // ResourceSystemError::kAlreadyOpen when already attached,
    // ResourceSystemError::kNoSystem when system is null, ResourceSystemError::kNoHandle
    // when handle is null, ResourceSystemError::kReopenFailed when the share fails; returns
    // false then.
    bool ShareThrough(ResourceSystem* system, ResourceHandle* handle);

    // Closes the attached handle through its system and detaches it; true when nothing was
    // attached. Without a system reports ResourceSystemError::kNoSystem, detaches and
    // returns false.
    bool ReleaseHandle();

    // Reports ResourceSystemError::kNoHandle (a service without a handle) with the optional
    // context; returns false.
    static bool ReportNoHandle(String const* context = nullptr);

private:
    friend class ResourceHandle;

    std::uint32_t m_id;
    bool m_locked = false;
    ResourceHandle* m_handle = nullptr;
    Resource* m_next = nullptr;
    Resource* m_previous = nullptr;

    static std::uint32_t s_lastId;
};

}
