/*
 * Checks the text and memory helpers with fixed tables and small local buffers; nothing is shared,
 * so each test stands alone. The tables pin exact results and not only signs, down to the byte
 * difference of a comparison. The buffer tests also look at the bytes around the target.
 */
#include "framework/core/TextHelpers.h"

#include "framework/core/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace Ravo::Omk;

TEST(TextHelpersTest, CompareNoCaseFoldsOnlyAToZ)
{
    struct Row {
        char const* a;
        char const* b;
        int expected;
    };
    // Capitals are folded to lower case and the bytes subtracted as unsigned values: "[" against
    // "a" gives 91 - 97 = -6. A text that ends first supplies its NUL as 0, so "abc" against "ab"
    // gives 99.
    Row const rows[] = {
        {"", "", 0},
        {"abc", "ABC", 0},
        {"Hello World", "hELLO wORLD", 0},
        {"Z", "z", 0},
        {"a", "B", 'a' - 'b'},
        {"B", "a", 'b' - 'a'},
        {"abc", "ab", 'c'},
        {"ab", "abc", -'c'},
        // Neighbours of A to Z and bytes from 0x80 up stay as they are.
        {"@", "`", 0x40 - 0x60},
        {"[", "a", 0x5B - 0x61},
        {"\xC4", "\xE4", 0xC4 - 0xE4},
        {"\xFF", "a", 0xFF - 0x61},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << '"' << row.a << "\" against \"" << row.b << '"');
        EXPECT_EQ(CompareNoCase(row.a, row.b), row.expected);
    }
    EXPECT_TRUE(StringLessNoCase("abc", "ABD"));
    EXPECT_FALSE(StringLessNoCase("ABC", "abc"));
    EXPECT_FALSE(StringLessNoCase("abc", "ABC"));
}

TEST(TextHelpersTest, ParseDecimalSaturatesAt32Bits)
{
    struct Row {
        char const* text;
        std::uint32_t expected;
    };
    // A minus sign wraps modulo 2^32, so -4294967295 gives 1, but digits past 32 bits give
    // 4294967295 with either sign. The \xA0 literal is split because the hex escape would
    // otherwise take the 5 as another digit.
    Row const rows[] = {
        {"  42x", 42},
        {"\t\n\v\f\r 12", 12},
        {"12 34", 12},
        {"007", 7},
        {"+7", 7},
        {"-1", 4294967295},
        {"-0", 0},
        {"-4294967295", 1},
        {"4294967295", 4294967295},
        {"4294967296", 4294967295},
        {"-4294967296", 4294967295},
        {"99999999999999999999", 4294967295},
        {"", 0},
        {"abc", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"\xA0" "5", 0},
        {nullptr, 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "(null)");
        EXPECT_EQ(ParseDecimal(row.text), row.expected);
    }
}

TEST(TextHelpersTest, MoveBytesHandlesOverlapBothWays)
{
    // A front-to-back copy would read bytes it had already overwritten: index 4 would get the new
    // 0 and not the old 2.
    char forward[] = "0123456789";
    EXPECT_EQ(MoveBytes(forward + 2, forward, 5), forward + 2);
    EXPECT_STREQ(forward, "0101234789");

    char backward[] = "0123456789";
    EXPECT_EQ(MoveBytes(backward, backward + 2, 5), backward);
    EXPECT_STREQ(backward, "2345656789");

    char apart[] = "abcdef";
    MoveBytes(apart + 3, apart, 3);
    EXPECT_STREQ(apart, "abcabc");
    EXPECT_EQ(MoveBytes(nullptr, nullptr, 0), nullptr);
}

TEST(TextHelpersTest, BoundedLengthStopsAtNulOrBound)
{
    EXPECT_EQ(BoundedLength("abc", 10), 3u);
    EXPECT_EQ(BoundedLength("abcdef", 4), 4u);
    // Without a terminator, the bound has to be tested before each byte is read.
    char const noNul[3] = {'x', 'y', 'z'};
    EXPECT_EQ(BoundedLength(noNul, 3), 3u);
    EXPECT_EQ(BoundedLength("", 5), 0u);
    EXPECT_EQ(BoundedLength(nullptr, 0), 0u);
}

TEST(TextHelpersTest, FormatTextNeverPassesTheBuffer)
{
    char buffer[16];
    EXPECT_EQ(FormatText(buffer, sizeof buffer, "%s-%d", "ab", 42), 5);
    EXPECT_STREQ(buffer, "ab-42");

    char guarded[8];
    std::memset(guarded, '#', sizeof guarded);
    // The result is the full length of the text, so one that reaches the size means it was cut.
    EXPECT_EQ(FormatText(guarded, 4, "%s", "abcdefgh"), 8);
    EXPECT_EQ(std::string(guarded, sizeof guarded), std::string("abc\0####", 8));

    EXPECT_EQ(FormatText(nullptr, 0, "%04d", 7), 4);
}

TEST(TextHelpersTest, DefaultResourceNameIsTheTextItself)
{
    char const* name = "Timer System";
    // Two char pointers are compared by address here, so an equal copy would fail.
    EXPECT_EQ(DefaultResourceName(name), name);
}
