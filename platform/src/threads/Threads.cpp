/*
 * Provides thread ids and critical sections on top of a heap-allocated recursive mutex held in the
 * section's LockSemaphore field. A section must be initialised before it is entered and deleted
 * after its last use.
 */
#include <win32/kernel.h>

#include <atomic>
#include <mutex>

namespace {

std::atomic<DWORD> s_lastThreadId { 0 };

// The owner is written by the thread inside and read by any thread.
std::atomic_ref<DWORD> OwnerOf(LPCRITICAL_SECTION section)
{
    return std::atomic_ref<DWORD>(section->OwningThread);
}

std::recursive_mutex* LockOf(LPCRITICAL_SECTION section)
{
    return static_cast<std::recursive_mutex*>(section->LockSemaphore);
}

}

DWORD WINAPI GetCurrentThreadId()
{
    // The first id is 1, which leaves 0 free to mean that a section has no owner.
    thread_local DWORD const id = ++s_lastThreadId;
    return id;
}

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    section->LockSemaphore = new std::recursive_mutex;
    section->OwningThread = 0;
    section->RecursionCount = 0;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section)
{
    LockOf(section)->lock();
    OwnerOf(section).store(GetCurrentThreadId());
    ++section->RecursionCount;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (OwnerOf(section).load() != GetCurrentThreadId() || section->RecursionCount <= 0)
        return;
    // The owner is cleared while the mutex is still held; after the unlock it could overwrite the
    // next owner.
    if (--section->RecursionCount == 0)
        OwnerOf(section).store(0);
    LockOf(section)->unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    delete LockOf(section);
    section->LockSemaphore = nullptr;
    section->OwningThread = 0;
    section->RecursionCount = 0;
}
