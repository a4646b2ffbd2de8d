/*
 * Holds the state that timer handles share: the running flag, the time scale and the list of
 * listening timers. The clock operations here are placeholders that refuse or return 0 until a
 * derived handle overrides them. A derived handle sets the flag through SetRunning and passes
 * counted periods to TellListeners, which calls each timer's OnTick.
 */
#include "framework/core/TimerHandle.h"

#include "framework/core/BasicVector.h"
#include "framework/core/Timer.h"

#include <algorithm>

namespace Ravo::Omk {

TimerHandle::TimerHandle(ResourceEngine* engine)
    : ResourceHandle(engine)
{
}

TimerHandle::~TimerHandle()
{
    // Drops only the pointers; the timers are not owned and are not deleted here.
    m_listeners.clear();
}

bool TimerHandle::Start()
{
    return false;
}

bool TimerHandle::Stop()
{
    return false;
}

bool TimerHandle::IsRunning() const
{
    return m_running;
}

bool TimerHandle::Restart()
{
    return false;
}

bool TimerHandle::SetTimeScale(TimerSystem::TimeScale timeScale)
{
    // Only the unit of later calls changes; no stored period is converted here.
    m_timeScale = timeScale;
    return true;
}

TimerSystem::TimeScale TimerHandle::TimeScale() const
{
    return m_timeScale;
}

std::uint32_t TimerHandle::Resolution() const
{
    return 0;
}

std::uint32_t TimerHandle::Elapsed() const
{
    return 0;
}

bool TimerHandle::SetPeriod(std::uint32_t)
{
    return false;
}

std::uint32_t TimerHandle::Period() const
{
    return 0;
}

void TimerHandle::AddListener(Timer* timer)
{
    // Duplicates are not checked: a timer added twice is told twice, until RemoveListener drops
    // both entries.
    m_listeners.push_back(timer);
}

void TimerHandle::RemoveListener(Resource const* resource)
{
    // Compares addresses as Resource pointers, so the caller needs no Timer pointer.
    m_listeners.remove_if([&](Timer const* timer) { return static_cast<Resource const*>(timer) == resource; });
}

void TimerHandle::TellListeners(std::uint32_t ticks)
{
    // Listeners are found again by id: a timer deleted meanwhile has left the list, and
    // its pointer is never used.
    BasicVector<std::uint32_t> ids;
    ids.reserve(m_listeners.size());
    for (Timer const* timer : m_listeners)
        ids.push_back(timer->Id());
    // A timer added during the walk is not in ids and first hears of the next round.
    for (std::uint32_t const id : ids) {
        auto const found = std::find_if(m_listeners.begin(), m_listeners.end(), [&](Timer const* timer) { return timer->Id() == id; });
        if (found != m_listeners.end())
            (*found)->OnTick(ticks);
    }
}

}
