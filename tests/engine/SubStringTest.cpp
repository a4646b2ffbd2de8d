/*
 * Checks SubString, a window of start and length over a String whose buffer it shares when it can.
 * Data() pointers are compared with the text's own to tell sharing from copying, and the
 * characters to see where a window is cut. The later tests pin down comparison without regard to
 * case, including length, NUL and bytes beyond ASCII.
 */
#include "engine/SubString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Ravo::Omk::String;

namespace {

std::string Characters(SubString const& window)
{
    return std::string(window.Data(), window.Length());
}

int Sign(int value)
{
    // Reduces a result to -1, 0 or 1, so the tables fix only the order and not the size of the
    // difference.
    return (value > 0) - (value < 0);
}

TEST(SubStringTest, WindowIsCutAtTheEndOfItsText)
{
    String const text("Message");
    SubString window;
    window.Assign(text, 2, 3);
    EXPECT_EQ(Characters(window), "ssa");
    EXPECT_EQ(window.Start(), 2u);

    window.Assign(text, 4, 100);
    EXPECT_EQ(Characters(window), "age");

    // Position 7 is the length of the text: the window is empty, yet Data() still gives a
    // terminated empty string.
    window.Assign(text, 7, 1);
    EXPECT_TRUE(window.IsEmpty());
    EXPECT_STREQ(window.Data(), "");

    window.Assign(text, 100, 1);
    EXPECT_TRUE(window.IsEmpty());
}

TEST(SubStringTest, CopiesShareTheTextAndKeepTheWindow)
{
    String const text("Play(A)");
    SubString window;
    window.Assign(text, 5, 1);
    SubString const copy(window);
    EXPECT_EQ(copy.Data(), text.CStr() + 5);
    EXPECT_EQ(copy.Start(), 5u);

    SubString assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Data(), text.CStr() + 5);

    SubString const whole(text);
    EXPECT_EQ(whole.Data(), text.CStr());
    EXPECT_EQ(whole.Length(), text.Length());
}

TEST(SubStringTest, CopyOfAFullyOwnedTextTakesOnlyTheWindow)
{
    String const text("abcdefgh");
    // The text and 255 further owners: the buffer takes no more.
    std::vector<String> owners(255, text);
    ASSERT_FALSE(text.IsShareable());

    SubString window;
    window.Assign(text, 2, 3);
    EXPECT_NE(window.Data(), text.CStr() + 2);
    // The window now lies over its own three-character text "cde", so its start moves from 2 to 0.
    EXPECT_EQ(window.Start(), 0u);
    EXPECT_EQ(window.Text().Length(), 3u);
    EXPECT_EQ(Characters(window), "cde");
}

TEST(SubStringTest, CopyToSharesAWholeWindowAndCopiesAPart)
{
    String const text("Movie");
    String out;
    SubString(text).CopyTo(out);
    EXPECT_EQ(out.CStr(), text.CStr());

    SubString part;
    part.Assign(text, 1, 3);
    part.CopyTo(out);
    // A part needs its own copy to end after "ovi", because the shared buffer goes on with "e".
    EXPECT_STREQ(out.CStr(), "ovi");
}

TEST(SubStringTest, MovingLeavesTheSourceEmpty)
{
    String const text("Play");
    SubString source(text);
    SubString const target(std::move(source));
    EXPECT_EQ(Characters(target), "Play");
    EXPECT_TRUE(source.IsEmpty());
}

TEST(SubStringTest, ComparesWithoutRegardToCase)
{
    struct Row {
        char const* a;
        char const* b;
        int sign;
    } const rows[] = {
        { "Message", "MESSAGE", 0 },
        { "message", "messages", -1 },
        { "Messages", "message", 1 },
        { "a", "B", -1 },
        { "", "", 0 },
        { "", "a", -1 },
        { "[", "a", -1 }, // '[' lies between 'Z' and 'a': compared after folding
        { "\xC9", "\xE9", -1 }, // bytes from 0x80 up are not folded
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        EXPECT_EQ(Sign(SubString(row.a).CompareNoCase(SubString(row.b))), row.sign);
        EXPECT_EQ(SubString(row.a).EqualsNoCase(SubString(row.b)), row.sign == 0);
    }
    // The exact value is the difference of the characters after folding to lower case, here -2.
    EXPECT_EQ(SubString("a").CompareNoCase(SubString("C")), 'a' - 'c');
}

TEST(SubStringTest, ComparisonStopsAtANul)
{
    String a;
    // The explicit length keeps the NUL and the character behind it in the text.
    a.Assign("ab\0x", 4);
    String b;
    b.Assign("AB\0y", 4);
    EXPECT_EQ(SubString(a).CompareNoCase(SubString(b)), 0);
    // Equality also looks at the lengths, 4 and 2 here, although the characters before the NUL
    // match.
    EXPECT_FALSE(SubString(a).EqualsNoCase(SubString("ab")));
}

TEST(SubStringTest, ComparesAPartWithAText)
{
    SubString const window("SetVar");
    struct Row {
        unsigned position;
        unsigned count;
        char const* text;
        unsigned textLength;
        int sign;
    } const rows[] = {
        { 0, 3, "set", 3, 0 },
        { 3, 10, "VAR", 3, 0 },
        { 3, 2, "var", 3, -1 },
        { 0, 6, "setvar!", 7, -1 },
        { 0, 6, "set", 3, 1 },
        { 6, 1, "", 0, 0 },
        { 6, 1, "x", 1, -1 },
        { 9, 1, "\0x", 2, 0 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.position);
        // The window is cut first: count 10 from position 3 leaves "Var", equal to "VAR", while
        // count 2 leaves "Va", which sorts before "var". Position 9 is past the end and gives an
        // empty window, equal to a text that begins with NUL.
        EXPECT_EQ(Sign(window.CompareNoCase(row.position, row.count, row.text, row.textLength)), row.sign);
    }
}

}
