/*
 * Forwards timer operations to the attached TimerHandle and keeps a tick count of its own. Opening
 * builds a TimerSearchCriterion and hands it to the current timer system; the handle that reaches
 * Attach is the one the operations then work on. Whole periods come back from the handle through
 * OnTick, add up in m_ticks and leave through TakeTicks. Without a timer handle the forwarded
 * operations report the error and return a fallback value.
 */
#include "framework/core/Timer.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/TimerHandle.h"
#include "framework/core/TimerSearchCriterion.h"

#include <limits>
#include <utility>

namespace Ravo::Omk {

Timer::Timer() = default;

Timer::~Timer()
{
    // Closed here rather than by the base, so that the timer system still meets a Timer
    // when it takes this one off the handle's listeners.
    ReleaseHandle();
}

void Timer::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // A null handle, or one of another kind, gives null here, so the operations treat both as
    // having no handle.
    m_timerHandle = dynamic_cast<TimerHandle*>(handle);
}

bool Timer::Open(std::uint32_t precision, TimerSystem::TimeScale const* timeScale, std::uint32_t const* period,
    std::uint32_t engineId)
{
    // The criterion keeps the two pointers, so what they point at must live until OpenThrough
    // returns.
    TimerSearchCriterion criterion(precision, timeScale, period);
    // The family's own id stands for any timer engine.
    if (engineId != TimerSystem::kId)
        criterion.SetEngineFilter(&engineId);
    return OpenThrough(ApplicationServices::CurrentTimerSystem(), criterion);
}

bool Timer::Open(std::uint32_t precision, std::uint32_t period, std::uint32_t timeScale, std::uint32_t engineId)
{
    auto const scale = static_cast<TimerSystem::TimeScale>(timeScale);
    // The addresses of the by-value parameters stay valid for the whole call, and their pointer
    // types select the private overload.
    return Open(precision, &scale, &period, engineId);
}

bool Timer::Open(std::uint32_t precision, std::uint32_t engineId)
{
    return Open(precision, nullptr, nullptr, engineId);
}

bool Timer::Start()
{
    // Cleared before the handle is checked, so the ticks are lost even when the start fails.
    m_ticks = 0;
    return m_timerHandle != nullptr ? m_timerHandle->Start() : ReportNoHandle();
}

bool Timer::Stop()
{
    // m_ticks is left alone, so periods counted before the stop can still be taken.
    return m_timerHandle != nullptr ? m_timerHandle->Stop() : ReportNoHandle();
}

bool Timer::IsRunning()
{
    return m_timerHandle != nullptr ? m_timerHandle->IsRunning() : ReportNoHandle();
}

bool Timer::Restart()
{
    m_ticks = 0;
    return m_timerHandle != nullptr ? m_timerHandle->Restart() : ReportNoHandle();
}

bool Timer::SetTimeScale(std::uint32_t timeScale)
{
    if (m_timerHandle == nullptr)
        return ReportNoHandle();
    return m_timerHandle->SetTimeScale(static_cast<TimerSystem::TimeScale>(timeScale));
}

std::uint32_t Timer::TimeScale()
{
    if (m_timerHandle == nullptr) {
        ReportNoHandle();
        // 0 is not a TimeScale value, so the fallback is a real unit.
        return TimerSystem::Second;
    }
    return m_timerHandle->TimeScale();
}

std::uint32_t Timer::Resolution()
{
    if (m_timerHandle == nullptr)
        return ReportNoHandle(), 0;
    return m_timerHandle->Resolution();
}

std::uint32_t Timer::Elapsed()
{
    if (m_timerHandle == nullptr)
        return ReportNoHandle(), 0;
    return m_timerHandle->Elapsed();
}

bool Timer::SetPeriod(std::uint32_t period)
{
    return m_timerHandle != nullptr ? m_timerHandle->SetPeriod(period) : ReportNoHandle();
}

std::uint32_t Timer::Period()
{
    if (m_timerHandle == nullptr)
        return ReportNoHandle(), 0;
    return m_timerHandle->Period();
}

std::uint32_t Timer::TakeTicks()
{
    // Reads and clears in one expression; a second call with no tick in between gives 0.
    return std::exchange(m_ticks, 0);
}

std::uint32_t Timer::OnTick(std::uint32_t ticks)
{
    // Saturates, so that a counter left untaken through a long stall cannot wrap to a few.
    constexpr auto kMost = std::numeric_limits<std::uint32_t>::max();
    // Comparing with the room left avoids the overflow itself: with 4294967290 counted and 10
    // more, the room is 5, so the count becomes 4294967295, where a plain sum would wrap to 4.
    m_ticks = ticks > kMost - m_ticks ? kMost : m_ticks + ticks;
    return ticks;
}

}
