/*
 * Checks that priority calls only store their values: they read back as set, while Linux's own
 * scheduling of the process stays as it was. The class is shared by the process and the priority
 * belongs to a thread. The platform also counts the calls by name, and a reset clears both values
 * and counts, which keeps the tests independent of each other.
 */
#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The recorded values outlive a test, so they are reset before it and again after it for whatever
// runs next in the process.
class PrioritiesTest : public testing::Test {
protected:
    void SetUp() override { plat::test::Reset(); }
    void TearDown() override { plat::test::Reset(); }
};

TEST_F(PrioritiesTest, ValuesAreRecordedAndReadBackWithoutTouchingTheScheduler)
{
    // Linux's policy and nice value are taken before any change, to be compared once the highest
    // values have been set.
    int const policy = sched_getscheduler(0);
    int const nice = getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS));
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL));
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), REALTIME_PRIORITY_CLASS);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_EQ(sched_getscheduler(0), policy);
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), nice);

    // The class is the process's; the thread priority is each thread's own.
    DWORD otherClass = 0;
    int otherPriority = 0;
    // The new thread sees the realtime class but starts at normal priority, although its creator
    // is at time critical.
    std::thread other([&] {
        otherClass = GetPriorityClass(GetCurrentProcess());
        otherPriority = GetThreadPriority(GetCurrentThread());
    });
    other.join();
    EXPECT_EQ(otherClass, REALTIME_PRIORITY_CLASS);
    EXPECT_EQ(otherPriority, THREAD_PRIORITY_NORMAL);

    struct Count {
        char const* call;
        std::size_t times;
    };
    // Each getter was called twice here and once in the other thread, which makes 3. Setters are
    // counted together with their value in decimal: REALTIME_PRIORITY_CLASS is 256 and
    // THREAD_PRIORITY_TIME_CRITICAL is 15. Priority 0 was read but not set, so its count is 0.
    for (Count const& count : {Count{"GetPriorityClass", 3}, Count{"GetThreadPriority", 3},
             Count{"SetPriorityClass(256)", 1}, Count{"SetThreadPriority(15)", 1}, Count{"SetThreadPriority(0)", 0}}) {
        SCOPED_TRACE(count.call);
        EXPECT_EQ(plat::test::PriorityCallCount(count.call), count.times);
    }

    plat::test::Reset();
    EXPECT_EQ(plat::test::PriorityCallCount("GetPriorityClass"), 0u);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

TEST_F(PrioritiesTest, OtherHandlesAndUnknownValuesAreRefused)
{
    HANDLE const other = reinterpret_cast<HANDLE>(std::intptr_t(0x1234));
    struct Row {
        char const* name;
        std::function<bool()> call;
        DWORD error;
    };
    // Each call is turned into true for success, because the functions fail differently:
    // GetThreadPriority returns THREAD_PRIORITY_ERROR_RETURN, as 0 is a valid priority. The value
    // 3 lies between THREAD_PRIORITY_HIGHEST, 2, and time critical, 15, and is refused.
    std::vector<Row> const rows = {
        {"GetPriorityClass(other)", [&] { return GetPriorityClass(other) != 0; }, ERROR_INVALID_HANDLE},
        {"SetPriorityClass(other)", [&] { return SetPriorityClass(other, HIGH_PRIORITY_CLASS) != FALSE; },
            ERROR_INVALID_HANDLE},
        {"SetPriorityClass(7)", [] { return SetPriorityClass(GetCurrentProcess(), 7) != FALSE; },
            ERROR_INVALID_PARAMETER},
        {"GetThreadPriority(other)", [&] { return GetThreadPriority(other) != THREAD_PRIORITY_ERROR_RETURN; },
            ERROR_INVALID_HANDLE},
        {"SetThreadPriority(other)", [&] { return SetThreadPriority(other, THREAD_PRIORITY_HIGHEST) != FALSE; },
            ERROR_INVALID_HANDLE},
        {"SetThreadPriority(3)", [] { return SetThreadPriority(GetCurrentThread(), 3) != FALSE; },
            ERROR_INVALID_PARAMETER},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(row.call());
        EXPECT_EQ(GetLastError(), row.error);
    }
    // The refused setters have left the stored values alone.
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), NORMAL_PRIORITY_CLASS);
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
}

}
