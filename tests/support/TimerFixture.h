#pragma once
// A timer system with the Win32 timer engine on the virtual clock, installed as the
// application's timer system for one test, and a timer that records its ticks.

#include "framework/core/Timer.h"
#include "framework/core/TimerSystem.h"
#include "framework/core/Win32TimerEngine.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Ravo::Omk {

// A timer that keeps every OnTick count and can run an action inside its next tick.
class RecordingTimer : public Timer {
public:
    std::uint32_t OnTick(std::uint32_t ticks) override;
    // Shares the other timer's handle through the timer system.
    bool Share(Timer const& other);

    std::vector<std::uint32_t> ticks;
    std::function<void()> duringNextTick;
};

// The timer system above, installed in a test's services while it exists, for fixtures
// that hold other systems as well. The platform layer is reset to the settings first.
class VirtualClockTimers {
public:
    explicit VirtualClockTimers(TestServices& services, std::string const& settings = "[clock]\nvirtual = true\n");
    ~VirtualClockTimers();
    VirtualClockTimers(VirtualClockTimers const&) = delete;
    VirtualClockTimers& operator=(VirtualClockTimers const&) = delete;

    // Advances the virtual clock and polls the timer system once.
    void AdvanceAndPoll(std::chrono::nanoseconds elapsed);
    void Poll();

    TestServices& services;
    TimerSystem* system = nullptr;
    Win32TimerEngine* engine = nullptr;
};

// The fixture of timer tests: the timer system above, made for each test.
class TimerFixture : public ::testing::Test {
protected:
    // The settings of the platform layer; the virtual clock unless they say otherwise.
    explicit TimerFixture(std::string const& settings = "[clock]\nvirtual = true\n");
    ~TimerFixture() override;

    void AdvanceAndPoll(std::chrono::nanoseconds elapsed) { m_timers.AdvanceAndPoll(elapsed); }
    void Poll() { m_timers.Poll(); }

    TestServices m_services;
    VirtualClockTimers m_timers;
    // The timers' own: a test that destroys the system sets it to null.
    TimerSystem*& m_system = m_timers.system;
    Win32TimerEngine*& m_engine = m_timers.engine;
};
}
