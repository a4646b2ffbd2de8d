/*
 * Checks how the Win32 timer engine measures time with its three clocks, and how it is matched,
 * activated and shut down. High counts in microseconds, Standard in milliseconds and Low in
 * seconds. A period is converted from the timer's scale to that unit when it is set and back when
 * it is read, rounding down. A poll divides the time since the handle's mark by the stored period,
 * tells the whole periods and keeps the rest. Through plat::test the tests move the clock, change
 * the counter frequency and count the open requests for a finer timer resolution.
 */
#include "framework/core/TimerHandle.h"
#include "framework/core/TimerSearchCriterion.h"
#include "framework/core/Win32TimerEngine.h"

#include "tests/support/TimerFixture.h"

#include <plat/test.h>
#include <win32/kernel.h>
#include <win32/mmsystem.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace Ravo::Omk;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kAnyEngine = TimerSystem::kId;

// Serves failure messages only. Whatever is not High or Standard reads as Low, which is enough for
// the tables that use it.
char const* PrecisionName(std::uint32_t precision)
{
    switch (precision) {
    case TimerSystem::High:
        return "High";
    case TimerSystem::Standard:
        return "Standard";
    default:
        return "Low";
    }
}

TEST_F(TimerFixture, EachClockCountsWholePeriodsAndKeepsTheRest)
{
    struct Row {
        std::uint32_t precision;
        std::uint32_t scale;
        std::uint32_t period;
        // The first poll's delay and ticks, then how long until the next tick.
        std::chrono::nanoseconds first;
        std::uint32_t ticks;
        std::chrono::nanoseconds next;
    };
    // 50 ms at 16 ms hold three periods and leave 2 ms, so the next tick is 14 ms away. In the
    // same way 1100 us at 250 us leave 100 us, and 5 s at 2 s leave 1 s.
    Row const rows[] = {
        { TimerSystem::Standard, TimerSystem::MilliSecond, 16, 50ms, 3, 14ms },
        { TimerSystem::High, TimerSystem::MilliSecond, 16, 50ms, 3, 14ms },
        { TimerSystem::High, TimerSystem::MicroSecond, 250, 1100us, 4, 150us },
        { TimerSystem::Low, TimerSystem::Second, 2, 5s, 2, 1s },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(PrecisionName(row.precision));
        RecordingTimer timer;
        ASSERT_TRUE(timer.Open(row.precision, row.period, row.scale, kAnyEngine));
        timer.Start();
        AdvanceAndPoll(row.first);
        EXPECT_EQ(timer.ticks, std::vector<std::uint32_t> { row.ticks });
        // The wait is split so that a poll halfway can show that no tick comes early. Taking the
        // half away from the whole keeps the sum exact if the division rounds.
        AdvanceAndPoll(row.next - row.next / 2);
        EXPECT_EQ(timer.ticks.size(), 1u);
        AdvanceAndPoll(row.next / 2);
        EXPECT_EQ(timer.ticks, (std::vector<std::uint32_t> { row.ticks, 1 }));
    }
}

TEST_F(TimerFixture, PeriodsAreStoredInTheClocksUnit)
{
    struct Row {
        std::uint32_t precision;
        std::uint32_t scale;
        std::uint32_t period;
        // Period() in the scale, and the stored period in the clock's unit.
        std::uint32_t reported;
        std::uint32_t stored;
    };
    // 2500 us on the millisecond clock are stored as 2 and read back as 2000. A period shorter
    // than one unit is stored as 0, as with 999 ms on the clock that counts seconds.
    Row const rows[] = {
        { TimerSystem::Standard, TimerSystem::MicroSecond, 500, 0, 0 },
        { TimerSystem::Standard, TimerSystem::MicroSecond, 2500, 2000, 2 },
        { TimerSystem::Standard, TimerSystem::MilliSecond, 16, 16, 16 },
        { TimerSystem::Standard, TimerSystem::Second, 3, 3, 3000 },
        { TimerSystem::Low, TimerSystem::MilliSecond, 2500, 2000, 2 },
        { TimerSystem::Low, TimerSystem::MilliSecond, 999, 0, 0 },
        { TimerSystem::Low, TimerSystem::MicroSecond, 3'500'000, 3'000'000, 3 },
        { TimerSystem::Low, TimerSystem::Second, 7, 7, 7 },
        { TimerSystem::High, TimerSystem::MilliSecond, 5, 5, 5000 },
        { TimerSystem::High, TimerSystem::Second, 2, 2, 2'000'000 },
        { TimerSystem::High, TimerSystem::MicroSecond, 1234, 1234, 1234 },
        { TimerSystem::High, TimerSystem::Native, 99, 99, 99 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(PrecisionName(row.precision)) + " scale " + std::to_string(row.scale) + " period "
            + std::to_string(row.period));
        Timer timer;
        ASSERT_TRUE(timer.Open(row.precision, row.period, row.scale, kAnyEngine));
        EXPECT_EQ(timer.TimeScale(), row.scale);
        EXPECT_EQ(timer.Period(), row.reported);
        // The scale changes how values are read, not the stored period.
        ASSERT_TRUE(timer.SetTimeScale(TimerSystem::Native));
        EXPECT_EQ(timer.Period(), row.stored);
    }
}

TEST_F(TimerFixture, ATimerWhosePeriodIsZeroNeverTicks)
{
    RecordingTimer timer;
    // 500 us are less than the clock's millisecond and become 0, a period the poll must not divide
    // by.
    ASSERT_TRUE(timer.Open(TimerSystem::Standard, 500, TimerSystem::MicroSecond, kAnyEngine));
    EXPECT_EQ(timer.Period(), 0u);
    timer.Start();
    AdvanceAndPoll(10s);
    EXPECT_TRUE(timer.ticks.empty());
    // The scale is still microseconds, so this sets 2 ms. No poll has moved the mark since Start,
    // and 10,005 ms hold 5002 periods with 1 ms left.
    ASSERT_TRUE(timer.SetPeriod(2000));
    AdvanceAndPoll(5ms);
    EXPECT_EQ(timer.ticks, std::vector<std::uint32_t> { 5002 }) << "counted from the start all the same";
}

TEST_F(TimerFixture, ResolutionOfEachClockInEachScale)
{
    struct Row {
        std::uint32_t precision;
        std::uint32_t scale;
        std::uint32_t resolution;
    };
    // The resolution is one unit of the clock expressed in the scale, rounded down. One second on
    // Low is 1,000,000 us, while one microsecond on High is 0 ms, so 0 means that the clock is
    // finer than the scale.
    Row const rows[] = {
        { TimerSystem::High, TimerSystem::Native, 1 },
        { TimerSystem::High, TimerSystem::MicroSecond, 1 },
        { TimerSystem::High, TimerSystem::MilliSecond, 0 },
        { TimerSystem::High, TimerSystem::Second, 0 },
        { TimerSystem::Standard, TimerSystem::Native, 1 },
        { TimerSystem::Standard, TimerSystem::MicroSecond, 1000 },
        { TimerSystem::Standard, TimerSystem::MilliSecond, 1 },
        { TimerSystem::Standard, TimerSystem::Second, 0 },
        { TimerSystem::Low, TimerSystem::Native, 1 },
        { TimerSystem::Low, TimerSystem::MicroSecond, 1'000'000 },
        { TimerSystem::Low, TimerSystem::MilliSecond, 1000 },
        { TimerSystem::Low, TimerSystem::Second, 1 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(PrecisionName(row.precision)) + " scale " + std::to_string(row.scale));
        Timer timer;
        ASSERT_TRUE(timer.Open(row.precision, kAnyEngine));
        // Open was given no scale here, so values are read in the clock's own unit until
        // SetTimeScale changes that.
        EXPECT_EQ(timer.TimeScale(), TimerSystem::Native);
        timer.SetTimeScale(row.scale);
        EXPECT_EQ(timer.Resolution(), row.resolution);
    }
}

TEST_F(TimerFixture, ElapsedIsReadInTheTimeScale)
{
    struct Row {
        std::uint32_t precision;
        std::uint32_t scale;
        std::chrono::nanoseconds after;
        std::uint32_t elapsed;
    };
    // Standard sees whole milliseconds, so 12300 us are read as 12 ms and then given as 12,000 us.
    // The 140 years are 4,415,040,000 s, past the 32-bit limit, yet they still fit in 64-bit
    // nanoseconds. The 72 minutes are 4,320,000 ms; times 1000 that is 4,320,000,000, which wraps
    // to 25,032,704.
    Row const rows[] = {
        { TimerSystem::High, TimerSystem::MilliSecond, 12300us, 12 },
        { TimerSystem::High, TimerSystem::Native, 12300us, 12300 },
        { TimerSystem::High, TimerSystem::Second, 2500ms, 2 },
        // 140 years in seconds do not fit: the answer stops at the largest value.
        { TimerSystem::High, TimerSystem::Second, std::chrono::hours(24 * 365 * 140), 4294967295u },
        { TimerSystem::Standard, TimerSystem::MicroSecond, 12300us, 12000 },
        { TimerSystem::Standard, TimerSystem::Second, 2500ms, 2 },
        // Standard and Low multiply in 32 bits and wrap.
        { TimerSystem::Standard, TimerSystem::MicroSecond, std::chrono::minutes(72), static_cast<std::uint32_t>(72ull * 60'000'000) },
        { TimerSystem::Low, TimerSystem::MilliSecond, 2500ms, 2000 },
        { TimerSystem::Low, TimerSystem::MicroSecond, 3s, 3'000'000 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(PrecisionName(row.precision)) + " scale " + std::to_string(row.scale));
        Timer timer;
        ASSERT_TRUE(timer.Open(row.precision, kAnyEngine));
        timer.SetTimeScale(row.scale);
        EXPECT_EQ(timer.Elapsed(), 0u) << "a stopped timer has no elapsed time";
        timer.Start();
        // Only the clock moves here, without a poll, because Elapsed reads the clock when it is
        // asked.
        plat::test::AdvanceClock(row.after);
        EXPECT_EQ(timer.Elapsed(), row.elapsed);
    }
}

TEST_F(TimerFixture, HighElapsedDoesNotDependOnTheCounterFrequency)
{
    // At 3,579,545 counts a second, 5 ms are 17,897.7 counts. A period kept as 17,897 whole counts
    // would read back as 4 ms, which is why it matters that the stored unit is the microsecond and
    // not the count.
    for (std::int64_t const frequency : { 3'579'545LL, 10'000'000LL, 1'000'000'000LL }) {
        SCOPED_TRACE(frequency);
        plat::test::SetPerformanceFrequency(frequency);
        Timer timer;
        ASSERT_TRUE(timer.Open(TimerSystem::High, 5, TimerSystem::MilliSecond, kAnyEngine));
        EXPECT_EQ(timer.Period(), 5u);
        timer.Start();
        plat::test::AdvanceClock(12300us);
        EXPECT_EQ(timer.Elapsed(), 12u);
    }
}

TEST_F(TimerFixture, HighTimerKeepsExactlyTheRemainder)
{
    for (std::int64_t const frequency : { 3'579'545LL, 10'000'000LL }) {
        SCOPED_TRACE(frequency);
        plat::test::SetPerformanceFrequency(frequency);
        RecordingTimer timer;
        ASSERT_TRUE(timer.Open(TimerSystem::High, 1000, TimerSystem::MicroSecond, kAnyEngine));
        timer.Start();
        plat::test::AdvanceClock(2500us);
        // Read from the timer and not written as 2500, because 2500 us are 8948.86 counts at the
        // lower frequency and the counter holds whole counts. Two periods are 7159.09 counts
        // there, so a mark kept in whole counts could not move by exactly 2000 us.
        std::uint32_t const before = timer.Elapsed();
        Poll();
        EXPECT_EQ(timer.ticks, std::vector<std::uint32_t> { 2 });
        EXPECT_EQ(timer.Elapsed(), before - 2000) << "what lay past the last whole period stays counted";
    }
}

TEST_F(TimerFixture, StopStartAndRestartOfAClockHandle)
{
    RecordingTimer timer;
    ASSERT_TRUE(timer.Open(TimerSystem::Standard, 10, TimerSystem::MilliSecond, kAnyEngine));
    timer.Start();
    AdvanceAndPoll(5ms);
    ASSERT_TRUE(timer.Restart());
    EXPECT_EQ(timer.Elapsed(), 0u);
    // From the old mark this would be 14 ms and a tick. From the restart it is 9 ms, one short of
    // the period.
    AdvanceAndPoll(9ms);
    EXPECT_TRUE(timer.ticks.empty()) << "Restart does not tick";
    ASSERT_TRUE(timer.Stop());
    EXPECT_EQ(timer.Elapsed(), 0u);
    // Neither the 9 ms before the stop nor these 100 ms may count later. With the old mark kept,
    // the last poll would find 119 ms and tell eleven periods instead of one.
    AdvanceAndPoll(100ms);
    EXPECT_TRUE(timer.ticks.empty());
    timer.Start();
    ASSERT_TRUE(timer.Start()) << "a second Start leaves the mark";
    AdvanceAndPoll(10ms);
    EXPECT_EQ(timer.ticks, std::vector<std::uint32_t> { 1 });
}

// Places timeGetTime 16 ms before its 32-bit wrap, so that a short advance crosses it.
class TimeGetTimeWrapTest : public TimerFixture {
protected:
    TimeGetTimeWrapTest()
        : TimerFixture("[clock]\nvirtual = true\ntimegettime-offset = 0xFFFFFFF0\n")
    {
    }
};

TEST_F(TimeGetTimeWrapTest, StandardTimerCountsAcrossTheWrap)
{
    RecordingTimer timer;
    ASSERT_TRUE(timer.Open(TimerSystem::Standard, 16, TimerSystem::MilliSecond, kAnyEngine));
    timer.Start();
    AdvanceAndPoll(32ms);
    EXPECT_EQ(timeGetTime(), 0x10u);
    // The unsigned difference 0x10 - 0xFFFFFFF0 is 0x20, the 32 ms that passed. Comparing the two
    // readings by size, or widening them before subtracting, would break this.
    EXPECT_EQ(timer.ticks, std::vector<std::uint32_t> { 2 });
    EXPECT_EQ(timer.Elapsed(), 0u);
}

// The frame loop stalls while a companion program runs or a message box is open. The
// periods of a long stall are counted in unsigned 64-bit numbers: 32-bit signed
// division gave about 4.29e9 ticks after 36 minutes, and a negative remainder.
TEST_F(TimerFixture, ALongStallGivesTheTrueNumberOfPeriods)
{
    struct Row {
        char const* name;
        std::uint32_t precision;
        std::uint32_t scale;
        std::uint32_t period;
        std::chrono::nanoseconds stall;
        std::uint32_t ticks;
    };
    // 40 minutes are 2,400,000 ms, or 150,000 periods of 16 ms. 25 days are 2,160,000,000 ms,
    // which is above the signed 32-bit limit of 2,147,483,647 but still fits unsigned. Two hours
    // are 7,200,000,000 us, more periods than the tick count can hold, so the count stops at its
    // largest value.
    Row const rows[] = {
        { "High, 40 minutes at 16 ms", TimerSystem::High, TimerSystem::MilliSecond, 16, std::chrono::minutes(40), 150'000 },
        { "Standard, 40 minutes at 16 ms", TimerSystem::Standard, TimerSystem::MilliSecond, 16, std::chrono::minutes(40), 150'000 },
        { "Standard, 25 days at 16 ms", TimerSystem::Standard, TimerSystem::MilliSecond, 16, std::chrono::hours(24 * 25),
            135'000'000 },
        { "High, 2 hours at 1 us: more than fits", TimerSystem::High, TimerSystem::MicroSecond, 1, std::chrono::hours(2),
            4294967295u },
        { "Low, 3 days at 1 s", TimerSystem::Low, TimerSystem::Second, 1, std::chrono::hours(72), 259'200 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingTimer timer;
        ASSERT_TRUE(timer.Open(row.precision, row.period, row.scale, kAnyEngine));
        timer.Start();
        AdvanceAndPoll(row.stall);
        EXPECT_EQ(timer.ticks, std::vector<std::uint32_t> { row.ticks });
        // Nothing is left over to tick again at once.
        Poll();
        // In the row that does not fit, the periods past the limit are dropped. If the mark moved
        // only by the periods told, this poll would tick again with the other 2,905,032,705.
        EXPECT_EQ(timer.ticks.size(), 1u);
    }

    RecordingTimer timer;
    ASSERT_TRUE(timer.Open(TimerSystem::High, 16, TimerSystem::MilliSecond, kAnyEngine));
    timer.Start();
    AdvanceAndPoll(std::chrono::minutes(40) + 5ms);
    // The remainder grows to 15 ms, one short of a period, and the 1 ms that follows completes it.
    AdvanceAndPoll(10ms);
    EXPECT_EQ(timer.ticks, std::vector<std::uint32_t> { 150'000 }) << "5 ms were kept from the stall";
    AdvanceAndPoll(1ms);
    EXPECT_EQ(timer.ticks, (std::vector<std::uint32_t> { 150'000, 1 }));
}

TEST_F(TimerFixture, HighPrecisionNeedsAPerformanceCounter)
{
    // A frequency of 0 stands for a machine without the counter. The search then finds no engine
    // for High, while Standard and Low use other clocks and still open.
    plat::test::SetPerformanceFrequency(0);
    Timer high;
    EXPECT_FALSE(high.Open(TimerSystem::High, 16, TimerSystem::MilliSecond, kAnyEngine));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoEngine, "Timer System" }, { ResourceSystemError::kOpenFailed } }));
    Timer standard;
    EXPECT_TRUE(standard.Open(TimerSystem::Standard, 16, TimerSystem::MilliSecond, kAnyEngine));
    Timer low;
    EXPECT_TRUE(low.Open(TimerSystem::Low, kAnyEngine));
}

TEST_F(TimerFixture, TheEngineMatchesTimerCriteria)
{
    std::uint32_t const period = 10;
    auto const scale = TimerSystem::MilliSecond;
    struct Row {
        char const* name;
        TimerSearchCriterion criterion;
        bool plain;
        bool thorough;
    };
    // Null marks a part that is not asked for. A period without a scale has no unit, so the plain
    // test turns it down and the thorough one lets it through; an unknown precision fails both.
    Row const rows[] = {
        { "a period without a time scale", TimerSearchCriterion(TimerSystem::Standard, nullptr, &period), false, true },
        { "a period with a time scale", TimerSearchCriterion(TimerSystem::Standard, &scale, &period), true, true },
        { "a time scale alone", TimerSearchCriterion(TimerSystem::Low, &scale, nullptr), true, true },
        { "High", TimerSearchCriterion(TimerSystem::High, nullptr, nullptr), true, true },
        { "an unknown precision", TimerSearchCriterion(4, nullptr, nullptr), false, false },
    };
    // No timer is opened in this test, so the engine has to be activated by hand before it is
    // asked.
    ASSERT_TRUE(m_engine->Activate());
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m_engine->MatchSearchCriterion(row.criterion), row.plain);
        EXPECT_EQ(m_engine->MatchSearchCriterionThorough(row.criterion), row.thorough);
    }
    // Another family's criterion is not the engine's.
    EXPECT_FALSE(m_engine->MatchSearchCriterion(ResourceSearchCriterion(TimerSystem::kId, ResourceSearchCriterion::kPlainSearch)));
    // The thorough test skips the frequency test.
    plat::test::SetPerformanceFrequency(0);
    TimerSearchCriterion const high(TimerSystem::High, nullptr, nullptr);
    // At frequency 0 the same criterion gets opposite answers, so a thorough search can still lead
    // to a High handle that has no working counter.
    EXPECT_FALSE(m_engine->MatchSearchCriterion(high));
    EXPECT_TRUE(m_engine->MatchSearchCriterionThorough(high));
}

TEST_F(TimerFixture, AnUnknownPrecisionMakesNoHandle)
{
    TimerSearchCriterion const unknown(9, nullptr, nullptr);
    // This call goes past the matching that would have refused the precision, so NewHandle itself
    // has to report the error, under the engine's name, and return null.
    EXPECT_EQ(m_engine->NewHandle(unknown, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ { TimerSystemError::kUnknownPrecision, "Win32 Timer Engine" } }));
}

TEST_F(TimerFixture, AHighHandleWithoutAFrequencyNeverAdvances)
{
    // Only a thorough search can reach a High handle on a machine without the counter.
    plat::test::SetPerformanceFrequency(0);
    TimerSearchCriterion const high(TimerSystem::High, nullptr, nullptr);
    ASSERT_TRUE(m_engine->Activate());
    auto* handle = dynamic_cast<TimerHandle*>(m_engine->NewHandle(high, nullptr));
    ASSERT_NE(handle, nullptr);
    handle->SetPeriod(1);
    handle->Start();
    plat::test::AdvanceClock(1s);
    // A conversion that divided by the frequency would fail here. The handle answers 0 instead,
    // and Update has to cope with a running handle and the shortest period.
    EXPECT_EQ(handle->Elapsed(), 0u);
    handle->Update();
    // The handle came straight from the engine and no timer holds it, so the test has to delete
    // it.
    delete handle;
}

TEST_F(TimerFixture, TheEngineRaisesTheTimerResolutionWhileActive)
{
    EXPECT_EQ(plat::test::TimePeriodRequests(), 0) << "an engine that was never used asks for nothing";
    auto first = std::make_unique<Timer>();
    ASSERT_TRUE(first->Open(TimerSystem::Standard, kAnyEngine));
    auto second = std::make_unique<Timer>();
    ASSERT_TRUE(second->Open(TimerSystem::Low, kAnyEngine));
    EXPECT_TRUE(m_engine->ResolutionRaised());
    // Both timers use the one engine, so there is a single request and not one per timer.
    EXPECT_EQ(plat::test::TimePeriodRequests(), 1);
    first.reset();
    second.reset();
    // The timers are closed first, while the system behind their handles still exists. Destroying
    // the system ends the engine, which must give back the one request it made.
    ASSERT_TRUE(DestroyResourceSystem(m_system));
    // Cleared because the pointer would otherwise name a destroyed system.
    m_system = nullptr;
    EXPECT_EQ(plat::test::TimePeriodRequests(), 0);
}

TEST_F(TimerFixture, ARefusedResolutionIsNotLoweredLater)
{
    // The refusal has to be in force before the first Open, since that is when the engine is
    // activated and asks for the resolution.
    plat::test::FailTimeBeginPeriod(true);
    auto timer = std::make_unique<Timer>();
    ASSERT_TRUE(timer->Open(TimerSystem::Standard, kAnyEngine)) << "the engine activates all the same";
    EXPECT_FALSE(m_engine->ResolutionRaised());
    plat::test::FailTimeBeginPeriod(false);
    // A request of someone else's stays open when the engine goes.
    ASSERT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    timer.reset();
    ASSERT_TRUE(DestroyResourceSystem(m_system));
    m_system = nullptr;
    // The one request left is the test's own. An engine that lowered a resolution it never got
    // would have taken this one back and left 0.
    EXPECT_EQ(plat::test::TimePeriodRequests(), 1);
    // Matches the test's own timeBeginPeriod, so the request does not outlast the test.
    timeEndPeriod(1);
}

// Gives an empty configuration and so does not ask for the virtual clock, which lets Sleep take
// real time.
class RealClockTimerTest : public TimerFixture {
protected:
    RealClockTimerTest()
        : TimerFixture("")
    {
    }
};

TEST_F(RealClockTimerTest, AStandardTimerTicksOnTheRealClock)
{
    RecordingTimer timer;
    ASSERT_TRUE(timer.Open(TimerSystem::Standard, 10, TimerSystem::MilliSecond, kAnyEngine));
    timer.Start();
    Sleep(60);
    Poll();
    // At least the five whole periods slept; the upper bound only catches a wrong unit.
    std::uint32_t const first = timer.TakeTicks();
    EXPECT_GE(first, 5u);
    EXPECT_LT(first, 500u);
    // 25 ms span two whole periods, but the check below asks for one, which leaves room for the
    // coarse steps of the real clock.
    Sleep(25);
    Poll();
    std::uint32_t const later = timer.TakeTicks();
    EXPECT_GE(later, 1u);
    EXPECT_LT(later, 200u);
}

}
