/*
 * Follows timers from Open through Start, polls, Stop and Restart to their closing, and checks the
 * values they return and the errors they report. A poll turns the time passed into whole periods
 * and tells them to the listeners of a handle; a timer adds them up until TakeTicks empties the
 * count. Time moves through AdvanceAndPoll, so ticks appear at polls and not between them.
 * Expected errors are taken from m_services, which otherwise has to stay empty.
 */
#include "framework/core/Timer.h"
#include "framework/core/TimerHandle.h"
#include "framework/core/TimerSystem.h"

#include "tests/support/TimerFixture.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ravo::Omk;
using namespace std::chrono_literals;

namespace {

// Passed as the engine id, the id of the timer family leaves the choice of engine open, while
// 0x40001 picks the Win32 engine.
constexpr std::uint32_t kAnyEngine = TimerSystem::kId;

TEST_F(TimerFixture, TheSystemAndTheEngineHaveTheirNamesAndIds)
{
    EXPECT_EQ(m_system->Id(), 0x40000u);
    EXPECT_STREQ(m_system->Name().CStr(), "Timer System");
    EXPECT_EQ(m_engine->Id(), 0x40001u);
    EXPECT_STREQ(m_engine->Name().CStr(), "Win32 Timer Engine");
}

TEST_F(TimerFixture, OpeningTwiceFailsAndKeepsTheFirstHandle)
{
    Timer timer;
    ASSERT_TRUE(timer.Open(TimerSystem::Standard, 100, TimerSystem::MilliSecond, kAnyEngine));
    ResourceHandle* const first = timer.Handle();
    EXPECT_NE(timer.GetTimerHandle(), nullptr);
    // The second Open asks for another precision and gives no period, so the unchanged handle and
    // the period of 100 show that the failed call left the first opening alone.
    EXPECT_FALSE(timer.Open(TimerSystem::Low, kAnyEngine));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kAlreadyOpen } }));
    EXPECT_EQ(timer.Handle(), first);
    EXPECT_EQ(timer.Period(), 100u);
}

TEST_F(TimerFixture, ServicesWithoutAHandleReportAndAnswerNothing)
{
    Timer timer;
    EXPECT_FALSE(timer.Start());
    EXPECT_FALSE(timer.Stop());
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_FALSE(timer.Restart());
    EXPECT_FALSE(timer.SetTimeScale(TimerSystem::MilliSecond));
    EXPECT_EQ(timer.TimeScale(), TimerSystem::Second);
    EXPECT_EQ(timer.Resolution(), 0u);
    EXPECT_EQ(timer.Elapsed(), 0u);
    EXPECT_FALSE(timer.SetPeriod(5));
    EXPECT_EQ(timer.Period(), 0u);
    // The ten calls above report once each, the getters included. TakeTicks reads the timer's own
    // count and needs no handle, so it adds no report.
    std::vector<RecordedReport> const noHandle(10, RecordedReport(ResourceSystemError::kNoHandle));
    EXPECT_TRUE(m_services.TakeReports(noHandle));
    EXPECT_EQ(timer.TakeTicks(), 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(TimerFixture, OpeningWithoutATimerSystemFails)
{
    m_services.SetTimerSystem(nullptr);
    Timer timer;
    EXPECT_FALSE(timer.Open(TimerSystem::Standard, kAnyEngine));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoSystem } }));
}

TEST_F(TimerFixture, EngineIdSelectsTheEngine)
{
    struct Row {
        char const* name;
        std::uint32_t precision;
        std::uint32_t engineId;
        bool opens;
    };
    Row const rows[] = {
        { "the family's id means any engine", TimerSystem::Standard, kAnyEngine, true },
        { "the Win32 timer engine by its id", TimerSystem::Low, 0x40001, true },
        { "an engine that is not there", TimerSystem::Standard, 0x40002, false },
        { "a precision no engine knows", 7, kAnyEngine, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Timer timer;
        EXPECT_EQ(timer.Open(row.precision, row.engineId), row.opens);
        if (row.opens) {
            EXPECT_TRUE(m_services.ReportsAre({}));
        } else {
            // One refused Open leaves two reports: the timer system's, under its own name, for the
            // search that found no engine, and a second for the opening itself.
            EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoEngine, "Timer System" }, { ResourceSystemError::kOpenFailed } }));
        }
    }
}

TEST_F(TimerFixture, WholePeriodsAreToldAndTheRemainderStaysCounted)
{
    RecordingTimer timer;
    ASSERT_TRUE(timer.Open(TimerSystem::Standard, 100, TimerSystem::MilliSecond, kAnyEngine));
    Poll();
    EXPECT_TRUE(timer.ticks.empty()) << "a timer that is not started does not tick";
    ASSERT_TRUE(timer.Start());
    // 350 ms hold three periods and leave 50 ms. Another 49 ms make 99, so the fourth tick needs
    // the last 1 ms.
    AdvanceAndPoll(350ms);
    EXPECT_EQ(timer.ticks, std::vector<std::uint32_t> { 3 });
    AdvanceAndPoll(49ms);
    EXPECT_EQ(timer.ticks.size(), 1u);
    AdvanceAndPoll(1ms);
    EXPECT_EQ(timer.ticks, (std::vector<std::uint32_t> { 3, 1 }));
    // The ticks vector gets one entry per call, while TakeTicks returns the sum, 3 + 1, and clears
    // it.
    EXPECT_EQ(timer.TakeTicks(), 4u);
    EXPECT_EQ(timer.TakeTicks(), 0u);
}

TEST_F(TimerFixture, RestartClearsTheTicksAndMovesTheMarkOfARunningTimer)
{
    RecordingTimer timer;
    ASSERT_TRUE(timer.Open(TimerSystem::Standard, 100, TimerSystem::MilliSecond, kAnyEngine));
    timer.Start();
    AdvanceAndPoll(150ms);
    EXPECT_EQ(timer.TakeTicks(), 1u);
    // The old mark stands at 100 ms and 90 ms are now counted, so without the restart the next 90
    // ms would complete a period. The direct OnTick(2) leaves untaken ticks for Restart to clear.
    AdvanceAndPoll(40ms);
    timer.OnTick(2);
    ASSERT_TRUE(timer.Restart());
    EXPECT_EQ(timer.TakeTicks(), 0u);
    AdvanceAndPoll(90ms);
    EXPECT_EQ(timer.TakeTicks(), 0u) << "counted from the restart, not from the old mark";
    AdvanceAndPoll(10ms);
    EXPECT_EQ(timer.TakeTicks(), 1u);

    // A stopped timer keeps its period; Restart changes nothing else, and Start counts
    // from its own moment.
    ASSERT_TRUE(timer.Stop());
    EXPECT_FALSE(timer.IsRunning());
    AdvanceAndPoll(500ms);
    EXPECT_TRUE(timer.Restart());
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.Period(), 100u);
    ASSERT_TRUE(timer.Start());
    AdvanceAndPoll(99ms);
    EXPECT_EQ(timer.TakeTicks(), 0u);
    AdvanceAndPoll(1ms);
    EXPECT_EQ(timer.TakeTicks(), 1u);
}

TEST_F(TimerFixture, TimersSharingAHandleTickTogetherAndLeaveAlone)
{
    RecordingTimer first;
    ASSERT_TRUE(first.Open(TimerSystem::Standard, 10, TimerSystem::MilliSecond, kAnyEngine));
    auto second = std::make_unique<RecordingTimer>();
    // Sharing adds a second listener to the same handle, so starting one timer starts both, and
    // one poll tells both the same count.
    ASSERT_TRUE(second->Share(first));
    ASSERT_EQ(second->Handle(), first.Handle());
    EXPECT_EQ(first.GetTimerHandle()->Listeners().size(), 2u);
    first.Start();
    AdvanceAndPoll(25ms);
    EXPECT_EQ(first.ticks, std::vector<std::uint32_t> { 2 });
    EXPECT_EQ(second->ticks, std::vector<std::uint32_t> { 2 });

    // A destroyed timer has to leave the listener list, or the next poll would call a deleted
    // object. The handle stays open for first, and the 5 ms left over plus 15 ms make two more
    // periods.
    second.reset();
    ASSERT_EQ(first.GetTimerHandle()->Listeners().size(), 1u);
    AdvanceAndPoll(15ms);
    EXPECT_EQ(first.ticks, (std::vector<std::uint32_t> { 2, 2 }));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(TimerFixture, ListenersMayCloseTimersDuringTheirTick)
{
    // The callbacks destroy listeners while the handle is walking its list. The walk must survive
    // the loss of the listener it is calling and must not call one that was removed before its
    // turn.
    auto first = std::make_unique<RecordingTimer>();
    ASSERT_TRUE(first->Open(TimerSystem::Standard, 10, TimerSystem::MilliSecond, kAnyEngine));
    auto second = std::make_unique<RecordingTimer>();
    auto third = std::make_unique<RecordingTimer>();
    ASSERT_TRUE(second->Share(*first));
    ASSERT_TRUE(third->Share(*first));
    first->Start();
    // The first closes itself, the second closes the third before its turn.
    first->duringNextTick = [&] { first.reset(); };
    second->duringNextTick = [&] { third.reset(); };
    AdvanceAndPoll(10ms);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(second->ticks, std::vector<std::uint32_t> { 1 });

    // The last timer of a handle closes it, which deletes the handle in the middle of its
    // poll; a timer of another handle closes a third timer of its own handle.
    auto other = std::make_unique<RecordingTimer>();
    ASSERT_TRUE(other->Open(TimerSystem::Standard, 10, TimerSystem::MilliSecond, kAnyEngine));
    auto victim = std::make_unique<RecordingTimer>();
    ASSERT_TRUE(victim->Open(TimerSystem::Standard, 10, TimerSystem::MilliSecond, kAnyEngine));
    other->Start();
    victim->Start();
    // The newest handle is polled first.
    victim->duringNextTick = [&] { other.reset(); };
    second->duringNextTick = [&] { second.reset(); };
    // This poll starts with victim, whose callback closes a handle the engine has not reached yet,
    // so the engine's own walk must not hold on to it.
    AdvanceAndPoll(10ms);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(other, nullptr);
    ASSERT_NE(victim, nullptr);
    EXPECT_EQ(victim->ticks, std::vector<std::uint32_t> { 1 });
    EXPECT_EQ(m_engine->FirstHandle(), victim->Handle()) << "the closed handles are gone";
    AdvanceAndPoll(10ms);
    EXPECT_EQ(victim->ticks, (std::vector<std::uint32_t> { 1, 1 }));

    // A timer closes itself and the other timer of its handle: the handle goes while
    // listeners of its walk are still to come.
    auto partner = std::make_unique<RecordingTimer>();
    ASSERT_TRUE(partner->Share(*victim));
    victim->duringNextTick = [&] {
        partner.reset();
        // With partner gone, victim is the last timer on the handle, so this reset deletes the
        // handle inside its own poll.
        victim.reset();
    };
    AdvanceAndPoll(10ms);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(m_engine->FirstHandle(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(TimerFixture, TicksLeftUntakenStopAtTheLargestCount)
{
    Timer timer;
    // The count is now 15 below the 32-bit limit, so adding 32 would wrap to 16. It is held at the
    // limit instead, while OnTick still returns the full amount it was given.
    timer.OnTick(0xFFFFFFF0u);
    EXPECT_EQ(timer.OnTick(0x20u), 0x20u);
    EXPECT_EQ(timer.TakeTicks(), 0xFFFFFFFFu);
}

}
