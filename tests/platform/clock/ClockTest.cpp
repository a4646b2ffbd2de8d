/*
 * Checks the Windows time calls first against a clock that the tests move by hand, then against
 * real time. Each test starts with Reset, so that the clock mode, the frequency and the timer
 * requests of an earlier test do not leak in. AdvanceClock or Sleep then moves virtual time, and
 * the counter, timeGetTime and StdTime must agree on how far.
 */
#include <plat/clock.h>
#include <plat/test.h>
#include <win32/kernel.h>
#include <win32/mmsystem.h>

#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

LONGLONG Counter()
{
    LARGE_INTEGER value {};
    EXPECT_TRUE(QueryPerformanceCounter(&value));
    return value.QuadPart;
}

TEST(ClockTest, EveryClockReadsTheVirtualClock)
{
    plat::test::Reset("[clock]\nvirtual = true\n");
    LARGE_INTEGER frequency {};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10'000'000);
    EXPECT_EQ(Counter(), 0);
    EXPECT_EQ(timeGetTime(), 0u);

    // One tick is 100 ns here, so 1.5 s gives 15,000,000 ticks. StdTime counts whole seconds and
    // drops the half.
    plat::test::AdvanceClock(1500ms);
    EXPECT_EQ(Counter(), 15'000'000);
    EXPECT_EQ(timeGetTime(), 1500u);
    EXPECT_EQ(plat::StdTime(), 1);

    // Sleep costs nothing on the virtual clock and moves it.
    Sleep(500);
    EXPECT_EQ(timeGetTime(), 2000u);
    EXPECT_EQ(plat::StdTime(), 2);
    // 123 us adds 1,230 ticks to the 20,000,000 of the first two seconds.
    plat::test::AdvanceClock(123us);
    EXPECT_EQ(Counter(), 20'001'230);
}

TEST(ClockTest, TimeGetTimeStartsAtTheConfiguredOffsetAndWraps)
{
    // The three spellings give one 32-bit value, 2^32 - 16. Advancing by 32 ms reaches zero after
    // 16 ms and ends at 16.
    for (char const* offset : { "0xFFFFFFF0", "-16", "4294967280" }) {
        SCOPED_TRACE(offset);
        plat::test::Reset(std::string("[clock]\nvirtual = true\ntimegettime-offset = ") + offset + "\n");
        EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
        plat::test::AdvanceClock(32ms);
        EXPECT_EQ(timeGetTime(), 0x10u);
    }
}

TEST(ClockTest, PerformanceFrequencyCanBeChangedOrRemoved)
{
    plat::test::Reset();
    plat::test::UseVirtualClock();
    plat::test::SetPerformanceFrequency(3'579'545);
    // 0.0123 s at 3,579,545 ticks a second is 44,028.4 ticks, and the fraction is dropped.
    plat::test::AdvanceClock(12300us);
    EXPECT_EQ(Counter(), 44'028);

    // With a frequency of zero both queries fail, and the first must also overwrite the 5 with 0.
    plat::test::SetPerformanceFrequency(0);
    LARGE_INTEGER value { .QuadPart = 5 };
    EXPECT_FALSE(QueryPerformanceFrequency(&value));
    EXPECT_EQ(value.QuadPart, 0);
    EXPECT_FALSE(QueryPerformanceCounter(&value));
}

TEST(ClockTest, CounterStaysExactOverDaysOfVirtualTime)
{
    plat::test::Reset();
    plat::test::UseVirtualClock();
    // 400 days are about 3.5e16 ns. Multiplying that by the frequency before dividing would
    // overflow 64 bits, and a double could not hold each nanosecond. The extra 700 ns are the 7
    // ticks that show such a loss.
    plat::test::AdvanceClock(std::chrono::hours(24 * 400) + 7ns * 100);
    EXPECT_EQ(Counter(), 400LL * 24 * 3600 * 10'000'000 + 7);
}

TEST(ClockTest, TimerPeriodRequestsAreCounted)
{
    plat::test::Reset();
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeBeginPeriod(0), TIMERR_NOCANDO);
    EXPECT_EQ(plat::test::TimePeriodRequests(), 2);
    EXPECT_EQ(timeEndPeriod(5), TIMERR_NOCANDO) << "no request with that period";
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOERROR);
    EXPECT_EQ(timeEndPeriod(1), TIMERR_NOCANDO);
    EXPECT_EQ(plat::test::TimePeriodRequests(), 0);
    plat::test::FailTimeBeginPeriod(true);
    EXPECT_EQ(timeBeginPeriod(1), TIMERR_NOCANDO);
    EXPECT_EQ(plat::test::TimePeriodRequests(), 0);
}

// While a child runs, a program that polls it waits in real time: its polls see the child's
// end after the child's own run, not after a spin of virtual time. An ended child that nobody
// waited for yet does not hold the sleep.
TEST(ClockTest, SleepOnTheVirtualClockWaitsInRealTimeWhileAChildRuns)
{
    plat::test::Reset("[clock]\nvirtual = true\n");
    auto const realSleep = [] {
        auto const begin = std::chrono::steady_clock::now();
        Sleep(100);
        return std::chrono::steady_clock::now() - begin;
    };
    EXPECT_LT(realSleep(), 50ms);
    pid_t const child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        // _exit keeps the child from running the test program's own exit handlers.
        _exit(0);
    }
    EXPECT_GE(realSleep(), 100ms);
    // The real wait still moves the virtual clock by the 100 ms asked for, as the first sleep did.
    EXPECT_EQ(timeGetTime(), 200u);
    kill(child, SIGTERM);
    siginfo_t ended {};
    // WNOWAIT waits for the end but leaves the child unreaped, the state the next sleep needs.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT), 0);
    EXPECT_LT(realSleep(), 50ms);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_LT(realSleep(), 50ms);
    EXPECT_EQ(timeGetTime(), 400u);
}

TEST(ClockTest, RealClockIsMonotonicAndSleepWaits)
{
    plat::test::Reset();
    LONGLONG const before = Counter();
    DWORD const milliseconds = timeGetTime();
    Sleep(20);
    LONGLONG const after = Counter();
    // At least the 20 ms slept; the upper bound only guards against a wrong unit.
    EXPECT_GE(after - before, 200'000);
    EXPECT_LT(after - before, 50'000'000);
    // Unsigned subtraction stays right if the counter wraps between the two readings.
    EXPECT_GE(timeGetTime() - milliseconds, 19u);
}

}
