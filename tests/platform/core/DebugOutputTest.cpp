/*
 * Checks that OutputDebugStringA marks each line on standard error, while DebugOutput keeps the
 * text of each call whole until Reset.
 */
#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DebugOutputTest, LinesGoToStandardErrorMarkedAndAreKeptPerCall)
{
    plat::test::Reset();
    testing::internal::CaptureStderr();
    OutputDebugStringA("Min: 100\nMax: 600\nAvg: 300\n");
    OutputDebugStringA("no line feed");
    // A null text prints nothing and adds no entry to the list.
    OutputDebugStringA(nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "[debug] Min: 100\n[debug] Max: 600\n[debug] Avg: 300\n[debug] no line feed\n");
    EXPECT_EQ(plat::test::DebugOutput(), (std::vector<std::string>{"Min: 100\nMax: 600\nAvg: 300\n", "no line feed"}));
    plat::test::Reset();
    EXPECT_TRUE(plat::test::DebugOutput().empty());
}

}
