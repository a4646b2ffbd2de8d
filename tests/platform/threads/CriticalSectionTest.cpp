/*
 * Checks that a critical section counts the entries of its owner and keeps a second thread out
 * until each of them has been left. The main thread enters twice, and the other thread gets in
 * only after the second leave.
 */
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(CriticalSectionTest, TheOwnerEntersAgainAndOthersWait)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_EQ(section.OwningThread, GetCurrentThreadId());
    EXPECT_EQ(section.RecursionCount, 2);

    std::atomic<bool> entered { false };
    DWORD otherId = 0;
    std::thread other([&] {
        otherId = GetCurrentThreadId();
        // Not inside: leaving changes nothing.
        LeaveCriticalSection(&section);
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
    // The leave by the other thread has not lowered the owner's count.
    EXPECT_EQ(section.RecursionCount, 2);
    // Takes the count from 2 to 1, so the section is still owned and the other thread keeps
    // waiting.
    LeaveCriticalSection(&section);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
    LeaveCriticalSection(&section);
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_NE(otherId, 0u);
    EXPECT_NE(otherId, GetCurrentThreadId());
    EXPECT_EQ(section.OwningThread, 0u);
    EXPECT_EQ(section.RecursionCount, 0);
    DeleteCriticalSection(&section);
}

}
