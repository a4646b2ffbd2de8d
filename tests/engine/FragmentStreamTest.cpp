/*
 * Reads parsed fragments one after another into typed variables, and checks the conversions as
 * well as what happens at the end. The readers return the stream, so calls can be chained, and
 * each one goes on where the last one stopped. Past the end a reader leaves its target alone,
 * which is why targets start with a telling value such as 77; Next is the exception and sets null.
 * Next gives out the addresses of the fragments themselves, so their vector must outlive both the
 * stream and these pointers.
 */
#include "engine/FragmentStream.h"

#include "tests/engine/ParsedFragments.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// Reads the first argument of `text` into a target that holds `initial`.
template <typename T, typename Reader>
T ReadOne(char const* text, T initial, Reader reader)
{
    // Held in a variable for as long as the stream reads from it.
    BasicVector<Fragment> const fragments = ParsedFragments(text);
    FragmentStream stream(fragments);
    T value = initial;
    (stream.*reader)(value);
    return value;
}

TEST(FragmentStreamTest, ReadsSignedNumbersClampedTo32Bits)
{
    // Blanks in front are skipped, and reading stops at the first character that is not a digit;
    // no digits at all give 0. Numbers out of range stop at the nearest limit instead of wrapping:
    // -4294967297 gives INT_MIN, where wrapping would give -1. Quoted empty text alone parses to
    // no fragment, so the last row reads at the end and keeps the 77.
    struct Row {
        char const* text;
        int expected;
    } const rows[] = {
        { "12abc", 12 },
        { "abc", 0 },
        { "-3", -3 },
        { "+7", 7 },
        { "-", 0 },
        { "\"  42\"", 42 },
        { "1 2", 1 },
        { "2147483647", INT_MAX },
        { "2147483648", INT_MAX },
        { "4294967296", INT_MAX },
        { "99999999999999999999999", INT_MAX },
        { "-2147483648", INT_MIN },
        { "-2147483649", INT_MIN },
        { "-4294967297", INT_MIN },
        { "\"\"", 77 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ReadOne(row.text, 77, &FragmentStream::ReadInt), row.expected);
    }
}

TEST(FragmentStreamTest, ReadsUnsignedNumbersAndBytesModulo32Bits)
{
    // A minus sign negates modulo 2^32 if the digits fit into 32 bits: -4294967295 gives 1. Digits
    // that don't fit give 4294967295 with either sign, so -4294967296 does not give 0.
    struct Row {
        char const* text;
        unsigned expected;
        // The low eight bits of the unsigned result: 300 gives 300 - 256 = 44, and 2147483648
        // gives 0.
        unsigned char byte;
    } const rows[] = {
        { "-1", 4294967295u, 255 },
        { "4294967295", 4294967295u, 255 },
        { "4294967296", 4294967295u, 255 },
        { "99999999999999999999999", 4294967295u, 255 },
        { "-4294967295", 1u, 1 },
        { "-4294967296", 4294967295u, 255 },
        { "2147483648", 2147483648u, 0 },
        { "300", 300u, 44 },
        { "256", 256u, 0 },
        { "12abc", 12u, 12 },
        { "abc", 0u, 0 },
        { "\"\"", 77u, 77 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ReadOne(row.text, 77u, &FragmentStream::ReadUnsigned), row.expected);
        // The cast makes T an unsigned char; a plain 77 would make it an int.
        EXPECT_EQ(ReadOne(row.text, static_cast<unsigned char>(77), &FragmentStream::ReadByte), row.byte);
    }
}

TEST(FragmentStreamTest, ReadsTruthValues)
{
    // Besides the word itself, a number above 0 counts as true. "0x1" stops at the x and so reads
    // as 0, and 4294967296 is true although its low 32 bits are all 0.
    struct Row {
        char const* text;
        // Reading from both starting values tells a target set to false from one left alone. The
        // two differ only in the last but three rows' "\"\"", which has no fragment to read.
        bool fromFalse;
        bool fromTrue;
        bool toggled; // ReadBoolOrToggle from false
    } const rows[] = {
        { "TRUE", true, true, true },
        { "true", true, true, true },
        { "yes", false, false, false },
        { "trueish", false, false, false },
        { "0", false, false, false },
        { "00", false, false, false },
        { "12", true, true, true },
        { "4294967296", true, true, true },
        { "0x1", false, false, false },
        { "-1", false, false, false },
        { "\"\"", false, true, false },
        { "Toggle", false, false, true },
        { "TOGGLE", false, false, true },
        { "toggles", false, false, false },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(ReadOne(row.text, false, &FragmentStream::ReadBool), row.fromFalse);
        EXPECT_EQ(ReadOne(row.text, true, &FragmentStream::ReadBool), row.fromTrue);
        EXPECT_EQ(ReadOne(row.text, false, &FragmentStream::ReadBoolOrToggle), row.toggled);
    }
    // The table toggles from false only; this is the way back.
    EXPECT_FALSE(ReadOne("toggle", true, &FragmentStream::ReadBoolOrToggle));
    EXPECT_TRUE(ReadOne("true", true, &FragmentStream::ReadBoolOrToggle));
}

TEST(FragmentStreamTest, ReadersTakeOneFragmentEachAndStopAtTheEnd)
{
    BasicVector<Fragment> const fragments = ParsedFragments("1, 2");
    FragmentStream stream(fragments);
    int a = 0, b = 0, c = 77;
    stream.ReadInt(a).ReadInt(b).ReadInt(c);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 77);

    String text("kept");
    bool flag = true;
    // Starts out non-null, so that the null below must have been written by Next.
    Fragment const* next = &fragments[0];
    stream.ReadString(text).ReadBool(flag).Next(next);
    EXPECT_STREQ(text.CStr(), "kept");
    EXPECT_TRUE(flag);
    EXPECT_EQ(next, nullptr);
}

TEST(FragmentStreamTest, ReadsTextsWithoutTheirArguments)
{
    String const source("Movie(Play), Sound");
    BasicVector<Fragment> fragments;
    // Parsed from a String kept here, so that the address of the window can be compared with it
    // below.
    ASSERT_TRUE(ParseFragments(source, fragments));
    FragmentStream stream(fragments);
    String text;
    SubString window;
    stream.ReadString(text).ReadSubString(window);
    EXPECT_STREQ(text.CStr(), "Movie");
    EXPECT_EQ(std::string(window.Data(), window.Length()), "Sound");
    EXPECT_EQ(window.Data(), source.CStr() + 13);
}

TEST(FragmentStreamTest, ReadsPointsAndRectangles)
{
    BasicVector<Fragment> const fragments = ParsedFragments("3, -4, 1, 2, 30, 40, 5");
    FragmentStream stream(fragments);
    Point point;
    Rect rect;
    Point last(7, 8);
    // The seven numbers are shared out as 2, 4 and 1. The last point gets its x from the 5, then
    // the stream is at its end and y keeps its 8.
    stream.ReadPoint(point).ReadRect(rect).ReadPoint(last);
    EXPECT_EQ(point, Point(3, -4));
    EXPECT_EQ(rect, Rect(1, 2, 30, 40));
    EXPECT_EQ(last, Point(5, 8));
}

TEST(FragmentStreamTest, NextAndReadAllWalkTheRest)
{
    BasicVector<Fragment> const fragments = ParsedFragments("a, b(c), d");
    FragmentStream stream(fragments);
    Fragment const* first = nullptr;
    stream.Next(first);
    ASSERT_EQ(first, &fragments[0]);

    // The copy remembers its own position, here in front of b, and is not moved by what is read
    // from the original.
    FragmentStream const copy = stream;
    BasicVector<Fragment> rest = ParsedFragments("z");
    // ReadAll appends: the z stays in front, and b(c) and d follow it.
    stream.ReadAll(rest);
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_TRUE(EqualFragmentsNoCase({ rest[1], rest[2] }, ParsedFragments("b(c), d")));

    Fragment const* next = first;
    stream.Next(next);
    // ReadAll has used up the original stream, while the copy below still gives b.
    EXPECT_EQ(next, nullptr);
    FragmentStream(copy).Next(next);
    EXPECT_EQ(next, &fragments[1]);

    BasicVector<Fragment> const none;
    FragmentStream(none).Next(next);
    EXPECT_EQ(next, nullptr);
}

}
