#pragma once

#include <win32/kernel.h>

namespace Ravo::Omk {

// A lock that the thread inside may enter again; it leaves once per entry.
class CriticalSection {
public:
    CriticalSection();
    CriticalSection(CriticalSection const&) = delete;
    CriticalSection& operator=(CriticalSection const&) = delete;
    virtual ~CriticalSection();

    // Waits until no other thread is inside.
    void Enter();
    void Leave();

private:
    CRITICAL_SECTION m_section;
};

}
