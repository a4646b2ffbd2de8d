/*
 * Builds a timer system with one Win32 engine over the test platform layer and lends it to the
 * test's services for the fixture's lifetime. Time moves through AdvanceAndPoll, and due ticks
 * come out of the system's Update, which Poll calls.
 */
#include "tests/support/TimerFixture.h"

#include <plat/test.h>

#include <utility>

namespace Ravo::Omk {

std::uint32_t RecordingTimer::OnTick(std::uint32_t count)
{
    ticks.push_back(count);
    Timer::OnTick(count);
    // The action may delete this timer: nothing of it is used afterwards.
    if (auto const action = std::exchange(duringNextTick, nullptr))
        action();
    // The count comes from the parameter, which outlives the timer if the action deleted it.
    return count;
}

bool RecordingTimer::Share(Timer const& other)
{
    return ShareThrough(ApplicationServices::CurrentTimerSystem(), other.Handle());
}

VirtualClockTimers::VirtualClockTimers(TestServices& testServices, std::string const& settings)
    : services(testServices)
{
    // The reset comes first, so the system and its engine are created under the new settings.
    plat::test::Reset(settings);
    system = CreateTimerSystem(nullptr);
    engine = CreateWin32TimerEngine(nullptr);
    if (system == nullptr || engine == nullptr || !system->AddEngine(engine))
        ADD_FAILURE() << "the timer system could not be made";
    services.SetTimerSystem(system);
}

VirtualClockTimers::~VirtualClockTimers()
{
    services.SetTimerSystem(nullptr);
    if (system != nullptr)
        DestroyResourceSystem(system);
}

void VirtualClockTimers::AdvanceAndPoll(std::chrono::nanoseconds elapsed)
{
    plat::test::AdvanceClock(elapsed);
    Poll();
}

void VirtualClockTimers::Poll()
{
    system->Update();
}

TimerFixture::TimerFixture(std::string const& settings)
    : m_timers(m_services, settings)
{
}

TimerFixture::~TimerFixture() = default;

}
