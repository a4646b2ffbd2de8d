#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/TimerSystem.h"

#include <cstdint>

namespace Ravo::Omk {

class Resource;
class Timer;

// The handle of a timer: it measures time on one clock and, when polled, tells its
// listeners how many whole periods have passed. The base counts nothing; the clock
// handles of the timer engine override the clock operations.
class TimerHandle : public ResourceHandle {
public:
    // Not running, time scale Native, no listeners.
    explicit TimerHandle(ResourceEngine* engine);
    ~TimerHandle() override;

    // Starts measuring from now; base false.
    virtual bool Start();
    // Stops measuring, keeping the period; base false.
    virtual bool Stop();
    virtual bool IsRunning() const;
    // Measures from now again when running; base false.
    virtual bool Restart();
    // Sets the scale of later calls, unchecked; true.
    virtual bool SetTimeScale(TimerSystem::TimeScale timeScale);
    virtual TimerSystem::TimeScale TimeScale() const;
    // The clock's resolution in the time scale; base 0.
    virtual std::uint32_t Resolution() const;
    // The time since the start in the time scale; base 0.
    virtual std::uint32_t Elapsed() const;
    // Sets the period, given in the time scale; base false.
    virtual bool SetPeriod(std::uint32_t period);
    // The period in the time scale; base 0.
    virtual std::uint32_t Period() const;

    // The timers attached to the handle, in the order they were attached (not owned).
    BasicList<Timer*> const& Listeners() const { return m_listeners; }
    void AddListener(Timer* timer);
    // Takes every entry of the resource off the listeners.
    void RemoveListener(Resource const* resource);

protected:
    void SetRunning(bool running) { m_running = running; }
    // Calls OnTick(ticks) on each listener in list order. A listener may close its own
    // timer or another one meanwhile: the walk goes over the timers listening when it
    // began and skips those that have left the list.
    void TellListeners(std::uint32_t ticks);

private:
    bool m_running = false;
    TimerSystem::TimeScale m_timeScale = TimerSystem::Native;
    BasicList<Timer*> m_listeners;
};

}
