/*
 * Ties a Win32 critical section to an object's lifetime; each Enter needs its Leave on the same
 * thread.
 */
#include "framework/graphics/directx/CriticalSection.h"

namespace Ravo::Omk {

CriticalSection::CriticalSection()
{
    InitializeCriticalSection(&m_section);
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(&m_section);
}

void CriticalSection::Enter()
{
    EnterCriticalSection(&m_section);
}

void CriticalSection::Leave()
{
    LeaveCriticalSection(&m_section);
}

}
