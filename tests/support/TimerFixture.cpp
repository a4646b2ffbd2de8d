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
    return count;
}

bool RecordingTimer::Share(Timer const& other)
{
    return ShareThrough(ApplicationServices::CurrentTimerSystem(), other.Handle());
}

TimerFixture::Platform::Platform(std::string const& settings)
{
    plat::test::Reset(settings);
}

TimerFixture::TimerFixture(std::string const& settings)
    : m_platform(settings)
{
    m_system = CreateTimerSystem(nullptr);
    m_engine = CreateWin32TimerEngine(nullptr);
    if (m_system == nullptr || m_engine == nullptr || !m_system->AddEngine(m_engine))
        ADD_FAILURE() << "the timer system could not be made";
    m_services.SetTimerSystem(m_system);
}

TimerFixture::~TimerFixture()
{
    m_services.SetTimerSystem(nullptr);
    if (m_system != nullptr)
        DestroyResourceSystem(m_system);
}

void TimerFixture::AdvanceAndPoll(std::chrono::nanoseconds elapsed)
{
    plat::test::AdvanceClock(elapsed);
    Poll();
}

void TimerFixture::Poll()
{
    m_system->Update();
}

}
