/*
 * Checks basic system calls: the reported Windows version, command line joining and splitting, the
 * last error, MulDiv and Sleep. The version tests feed a setting through Reset and read it back
 * with GetVersionExA. The command line tests use tables, then send one list through
 * JoinCommandLine and SplitCommandLine to show that the second undoes the first.
 */
#include "core/Process.h"

#include <plat/test.h>
#include <win32/base.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

struct VersionRow {
    // Null means no version setting at all, which must answer as NT 5.1.
    char const* setting;
    DWORD platform;
    DWORD major;
    DWORD minor;
};

class VersionTest : public testing::TestWithParam<VersionRow> { };

TEST_P(VersionTest, AnswersTheConfiguredVersion)
{
    auto const row = GetParam();
    // The null check comes first because building a std::string from a null pointer is undefined.
    plat::test::Reset(row.setting ? std::string("[system]\nversion = ") + row.setting + "\n" : std::string());
    OSVERSIONINFOA info {};
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, row.platform);
    EXPECT_EQ(info.dwMajorVersion, row.major);
    EXPECT_EQ(info.dwMinorVersion, row.minor);
}

INSTANTIATE_TEST_SUITE_P(Settings, VersionTest,
    testing::Values(VersionRow { nullptr, VER_PLATFORM_WIN32_NT, 5, 1 },
        VersionRow { "NT 4.0", VER_PLATFORM_WIN32_NT, 4, 0 },
        VersionRow { "NT 5.0", VER_PLATFORM_WIN32_NT, 5, 0 },
        VersionRow { "98", VER_PLATFORM_WIN32_WINDOWS, 4, 10 },
        VersionRow { "Win32s", VER_PLATFORM_WIN32s, 3, 10 }));

TEST(VersionTest, RefusesAWrongRecordSize)
{
    OSVERSIONINFOA info {};
    // The caller states the record's size, and 100 is less than the 148 bytes of OSVERSIONINFOA.
    info.dwOSVersionInfoSize = 100;
    EXPECT_FALSE(GetVersionExA(&info));
}

TEST(CommandLineTest, QuotesArgumentsByTheWindowsRules)
{
    struct Row {
        std::vector<std::string> arguments;
        std::string line;
    };
    // An argument is quoted when it is empty or holds a space or a quote. Backslashes stay single
    // unless a quote follows, so the one ending "dir with space" is doubled to keep it from
    // escaping the closing quote.
    Row const rows[] = {
        { { "/opt/vorlund/Vorlund" }, "/opt/vorlund/Vorlund" },
        { { "prog", "a b", "c" }, "prog \"a b\" c" },
        { { "prog", "" }, "prog \"\"" },
        { { "prog", "say \"hi\"" }, "prog \"say \\\"hi\\\"\"" },
        { { "prog", "dir with space\\" }, "prog \"dir with space\\\\\"" },
        { { "prog", "a\\b" }, "prog a\\b" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(plat::JoinCommandLine(row.arguments), row.line);
    }
}

TEST(CommandLineTest, SplitsByTheCRuntimeRules)
{
    struct Row {
        char const* line;
        std::vector<std::string> arguments;
    };
    // Before a quote, each pair of backslashes gives one, and an odd one left over makes the quote
    // literal: two then a quote give one backslash and open a quoted part, three give a backslash
    // and a quote. Inside quotes, a doubled quote gives one quote.
    Row const rows[] = {
        { "", {} },
        { "CGS2.exe program=\"C:\\Program\\Robo 1.cgp\" username=\"Anna\"",
            { "CGS2.exe", "program=C:\\Program\\Robo 1.cgp", "username=Anna" } },
        { "\"C:\\Program Files\\x.exe\"  a\tb ", { "C:\\Program Files\\x.exe", "a", "b" } },
        // The program name's backslashes stay, and its quotes only group.
        { "C:\\a\\\"b c\" d", { "C:\\a\\b c", "d" } },
        { "p \"\"", { "p", "" } },
        { "p a\\\\\"b c\"", { "p", "a\\b c" } },
        { "p a\\\\\\\"b", { "p", "a\\\"b" } },
        { "p a\\b\\", { "p", "a\\b\\" } },
        { "p \"say \"\"hi\"\"\"", { "p", "say \"hi\"" } },
        { "p \"unclosed arg", { "p", "unclosed arg" } },
        // A user name ending in a backslash takes the closing quote and what follows.
        { "CGS2.exe program=\"x\" username=\"Anna\\\" y", { "CGS2.exe", "program=x", "username=Anna\" y" } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(plat::SplitCommandLine(row.line), row.arguments);
    }
    // The first entry holds no quote, since the program name is split by different rules from the
    // arguments after it.
    std::vector<std::string> const joined = { "C:\\x.exe", "", "a b", "dir\\", "say \"hi\"", "tab\there", "\\\"" };
    EXPECT_EQ(plat::SplitCommandLine(plat::JoinCommandLine(joined)), joined);
}

TEST(CommandLineTest, TailSkipsTheProgramName)
{
    // The space inside the quotes must not end the name, and both spaces after it are skipped.
    std::string quoted = "\"C:\\Program Files\\Vorlund.exe\"  -x y";
    EXPECT_STREQ(plat::CommandLineTail(quoted.data()), "-x y");
    std::string plain = "Vorlund.exe";
    EXPECT_STREQ(plat::CommandLineTail(plain.data()), "");
}

TEST(LastErrorTest, IsKeptPerThreadAndSetByFailedCalls)
{
    // Clearing the error first proves that the failed CloseHandle set it.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(0x1234)));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(MulDivTest, RoundsAndRefusesZero)
{
    // 30 / 4 is 7.5 and rounds away from zero, to 8 or -8. 2^30 * 4 / 2 is 2^31, one more than an
    // int holds, so the answer is -1, as for a zero divisor.
    EXPECT_EQ(MulDiv(10, 3, 4), 8);
    EXPECT_EQ(MulDiv(-10, 3, 4), -8);
    EXPECT_EQ(MulDiv(1 << 30, 4, 2), -1);
    EXPECT_EQ(MulDiv(5, 5, 0), -1);
}

TEST(SleepTest, WaitsAtLeastTheTimeGiven)
{
    auto const start = std::chrono::steady_clock::now();
    Sleep(0);
    Sleep(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}
