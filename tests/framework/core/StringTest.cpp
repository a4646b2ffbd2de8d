/*
 * Checks String, a text class whose copies share one counted buffer until one of them is changed.
 * The helpers look behind the interface: the owner count sits in the byte in front of the text,
 * and the conversion buffer of NarrowText has its size in the 4 bytes in front of it. Equal CStr
 * pointers mean a shared buffer, and different ones a copy. Most tests are tables of edge cases,
 * and the last one runs random operations on strings and on std::string models side by side.
 */
#include "framework/core/String.h"

#include "framework/core/Exception.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

constexpr std::uint32_t kNotFound = String::kNotFound;
// As a count it means the rest of the string. The range tests also use it as a length that has to
// be refused.
constexpr std::uint32_t kToEnd = String::kToEnd;

// The count byte in front of the text: the number of further owners.
unsigned CountByte(String const& text)
{
    // Plain char may be signed, in which case a count of 255 would read as -1 without the cast.
    // The text must have a buffer of its own or a shared one, as there is no count to rely on for
    // an empty string.
    return static_cast<unsigned char>(text.CStr()[-1]);
}

// The size stored in the 4 bytes in front of a conversion buffer.
std::uint32_t ConversionSize(char const* buffer)
{
    std::uint32_t size;
    // memcpy reads the number without requiring the address to be aligned or to hold a real
    // uint32_t object. The size includes the terminating NUL, so 7 units give 8.
    std::memcpy(&size, buffer - sizeof size, sizeof size);
    return size;
}

// The string's characters, NULs included.
std::string Bytes(String const& text)
{
    // The explicit length keeps NULs that a construction from CStr alone would stop at.
    return std::string(text.CStr(), text.Length());
}

// A String with exactly these bytes: copies stop at a NUL, so the bytes behind one are set
// one by one.
String Exactly(std::string const& bytes)
{
    String text;
    // Sets the full length first, with everything from the first NUL on filled with NULs: "a\0b"
    // becomes "a\0\0", and the loop then puts the 'b' at 2.
    text.Assign(bytes.data(), std::uint32_t(bytes.size()));
    // NULs are skipped because SetAt with a NUL cuts the string off at that position instead of
    // storing it.
    for (std::uint32_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] != '\0')
            text.SetAt(i, bytes[i]);
    return text;
}

}

TEST(StringTest, CopiesShareTheBufferUntilOneChanges)
{
    String const first("hello");
    // The count leaves out the first owner, so an unshared buffer has 0.
    EXPECT_EQ(CountByte(first), 0u);

    String copy(first);
    EXPECT_EQ(copy.CStr(), first.CStr());
    EXPECT_EQ(CountByte(first), 1u);

    // The write gives copy a new buffer and takes one owner off the old one, which is why both
    // counts read 0 afterwards.
    copy.SetAt(0, 'j');
    EXPECT_NE(copy.CStr(), first.CStr());
    EXPECT_EQ(CountByte(first), 0u);
    EXPECT_EQ(CountByte(copy), 0u);
    EXPECT_STREQ(first.CStr(), "hello");
    EXPECT_STREQ(copy.CStr(), "jello");
}

TEST(StringTest, EveryWriteUnsharesFirst)
{
    struct Row {
        char const* name;
        std::function<void(String&)> change;
        char const* expected;
    };
    // Each change starts from "hello". Erase takes 3 characters from position 1 and leaves "ho";
    // Assign part takes "xyz" from position 1, which is "yz".
    Row const rows[] = {
        {"SetAt", [](String& s) { s.SetAt(1, 'u'); }, "hullo"},
        {"SetAt NUL", [](String& s) { s.SetAt(2, '\0'); }, "he"},
        {"Erase", [](String& s) { s.Erase(1, 3); }, "ho"},
        {"Append text", [](String& s) { s.Append("!", 1); }, "hello!"},
        {"Append characters", [](String& s) { s.Append(2, '!'); }, "hello!!"},
        {"Assign part", [](String& s) { s.Assign(String("xyz"), 1); }, "yz"},
        {"Assign characters", [](String& s) { s.Assign(3, 'z'); }, "zzz"},
        {"Assign text", [](String& s) { s.Assign("ab", 2); }, "ab"},
        {"Assign empty", [](String& s) { s = String(); }, ""},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        String const original("hello");
        String copy(original);
        // Without a shared buffer at this point the row would prove nothing about unsharing.
        ASSERT_EQ(CountByte(original), 1u);
        row.change(copy);
        EXPECT_STREQ(copy.CStr(), row.expected);
        EXPECT_STREQ(original.CStr(), "hello");
        // The changed copy must have given up its share, whether it got a new buffer or became
        // empty.
        EXPECT_EQ(CountByte(original), 0u);
    }
}

TEST(StringTest, ABufferHasAtMost256Owners)
{
    String const first("shared");
    std::vector<String> copies;
    // Room for all copies up front keeps the vector from reallocating and handling the strings
    // again while their owners are being counted.
    copies.reserve(300);
    // With first itself, 255 copies make 256 owners. The count byte then holds 255, its largest
    // value; one more would wrap it to 0 and let the buffer be freed while in use.
    for (int i = 0; i < 255; ++i)
        copies.push_back(first);
    EXPECT_EQ(CountByte(first), 255u);
    EXPECT_FALSE(first.IsShareable());
    EXPECT_FALSE(copies.back().IsShareable());

    // The 256th copy, and every later one, gets a buffer of its own.
    copies.push_back(first);
    // Copies from another owner of the same full buffer, which has to be refused a share just as
    // first is.
    copies.push_back(copies.front());
    String assigned;
    assigned = first;
    for (String const* real : {&copies[255], &copies[256], &assigned}) {
        EXPECT_NE(real->CStr(), first.CStr());
        EXPECT_STREQ(real->CStr(), "shared");
        EXPECT_EQ(CountByte(*real), 0u);
        EXPECT_TRUE(real->IsShareable());
    }
    EXPECT_EQ(CountByte(first), 255u);
    // Substr without arguments covers the whole text and would normally share, but here it also
    // has to copy.
    EXPECT_NE(first.Substr().CStr(), first.CStr());

    // Drops the 255 sharing copies and the two with buffers of their own. Only first is left, so
    // sharing is possible again.
    copies.clear();
    EXPECT_EQ(CountByte(first), 0u);
    EXPECT_TRUE(first.IsShareable());
}

TEST(StringTest, WholeTextAssignmentsShareAndPartsCopy)
{
    String const source("abcdef");
    String whole;
    whole.Assign(source);
    EXPECT_EQ(whole.CStr(), source.CStr());
    String const substring = source.Substr(0);
    EXPECT_EQ(substring.CStr(), source.CStr());
    // The two further owners are whole and substring.
    EXPECT_EQ(CountByte(source), 2u);

    String const part = source.Substr(1, 3);
    EXPECT_NE(part.CStr(), source.CStr());
    EXPECT_STREQ(part.CStr(), "bcd");

    // Re-assigning a string that already shares the buffer keeps the count.
    whole = substring;
    EXPECT_EQ(CountByte(source), 2u);
    // Assigning a string to itself must neither add an owner nor release the buffer it is about to
    // take.
    whole = whole;
    EXPECT_EQ(CountByte(source), 2u);

    // An empty string has no buffer to share.
    String const empty;
    String const emptyCopy(empty);
    EXPECT_FALSE(empty.IsShareable());
    // Both point to the same empty text although neither has a buffer, so CStr can be used on an
    // empty string.
    EXPECT_EQ(emptyCopy.CStr(), empty.CStr());
    EXPECT_EQ(emptyCopy.Capacity(), 0u);
}

TEST(StringTest, AssigningAnEmptyStringReleasesTheBuffer)
{
    String text("abc");
    text = String();
    EXPECT_EQ(text.Capacity(), 0u);
    EXPECT_STREQ(text.CStr(), "");

    String shared("abc");
    String copy(shared);
    // Position 3 is the end of "abc", so the part is empty. As the buffer is shared, copy gives up
    // its share rather than writing into it, and ends with capacity 0.
    copy.Assign(shared, 3);
    EXPECT_EQ(copy.Capacity(), 0u);
    EXPECT_EQ(CountByte(shared), 0u);
}

TEST(StringTest, MovingTakesTheBufferWithoutChangingTheCount)
{
    String const first("moved");
    String copy(first);
    String moved(std::move(copy));
    EXPECT_EQ(moved.CStr(), first.CStr());
    // The owners are first and moved; copy has handed its share over and is left empty. Had the
    // move counted as a copy, this would be 2.
    EXPECT_EQ(CountByte(first), 1u);
    EXPECT_EQ(copy.Length(), 0u);

    String target("old");
    // The same holds for move assignment: target gives up "old" and takes over the share without a
    // change in the count.
    target = std::move(moved);
    EXPECT_EQ(target.CStr(), first.CStr());
    EXPECT_EQ(CountByte(first), 1u);
}

TEST(StringTest, CharactersAreCopiedAsStrncpyCopies)
{
    String text;
    // Copying stops at the NUL after "ab", and the rest of the 5 characters is filled with NULs,
    // so "de" is lost but the length is still 5.
    text.Assign("ab\0de", 5);
    EXPECT_EQ(text.Length(), 5u);
    EXPECT_EQ(Bytes(text), std::string("ab\0\0\0", 5));

    // The same rule at the end of the string: 5 + 3 = 8 characters, of which 'x' is followed by
    // two NULs instead of a NUL and 'y'.
    text.Append("x\0y", 3);
    EXPECT_EQ(text.Length(), 8u);
    EXPECT_EQ(Bytes(text), std::string("ab\0\0\0x\0\0", 8));

    String bounded;
    // AssignBounded differs in the length: it ends at the first NUL, giving 3 instead of 7, or at
    // the given limit, as in "abcd".
    bounded.AssignBounded("abc\0def", 7);
    EXPECT_EQ(Bytes(bounded), "abc");
    bounded.AssignBounded("abcdef", 4);
    EXPECT_EQ(Bytes(bounded), "abcd");
}

TEST(StringTest, NulCharactersLeaveTheStringUnchangedOrCutIt)
{
    String text("hello");
    text.Assign(5, '\0');
    EXPECT_STREQ(text.CStr(), "hello");
    text.Append(5, '\0');
    EXPECT_STREQ(text.CStr(), "hello");
    // With 'x' this length throws, as the range test shows. With a NUL nothing is stored, so it
    // passes; kToEnd is refused even for NULs.
    text.Assign(0xFFFFFFFE, '\0');
    EXPECT_STREQ(text.CStr(), "hello");

    String copy(text);
    // A NUL shortens the string to the position it is written at. It counts as a write, so text
    // keeps its five characters although it shared the buffer.
    copy.SetAt(2, '\0');
    EXPECT_EQ(Bytes(copy), "he");
    EXPECT_EQ(Bytes(text), "hello");
    // The same cut on a buffer without other owners.
    text.SetAt(2, '\0');
    EXPECT_EQ(Bytes(text), "he");
}

TEST(StringTest, CapacitiesFollowTheGrowthRule)
{
    String appended;
    // The first character already reserves room for 31, so the following 30 need no new buffer.
    appended.Append(1, 'x');
    EXPECT_EQ(appended.Capacity(), 31u);
    // 1 + 31 = 32 characters no longer fit into 31. The next append makes 63, one more than the 62
    // reserved here.
    appended.Append(31, 'x');
    EXPECT_EQ(appended.Capacity(), 62u);
    appended.Append(31, 'x');
    EXPECT_EQ(appended.Capacity(), 126u);

    String assigned;
    assigned.Assign(100, 'y');
    EXPECT_EQ(assigned.Capacity(), 126u);
    // An unshared buffer that is large enough is kept.
    char const* buffer = assigned.CStr();
    assigned.Assign(3, 'z');
    EXPECT_EQ(assigned.CStr(), buffer);
    EXPECT_EQ(assigned.Capacity(), 126u);
    // Assignments release a shared buffer first, so their capacity starts from 0.
    String copy(assigned);
    // The 40 characters would fit into the 126 of the shared buffer, but that belongs to assigned
    // as well. The new buffer is sized for 40 alone, which gives 62.
    copy.Assign(40, 'w');
    EXPECT_EQ(copy.Capacity(), 62u);
}

TEST(StringTest, GrowthArithmeticStaysWithinTheLongestString)
{
    struct Row {
        std::uint32_t capacity, n, expected;
    };
    // The result follows the wanted length and may be below the old capacity, as 200 and 10 give
    // 30. Near the top the rounding up must not overflow: 0x7FFFFFE1 can still grow to 0xFFFFFFDE,
    // while from 0x7FFFFFF1 on the rows expect exactly the wanted length.
    Row const rows[] = {
        {0, 1, 31},
        {31, 32, 62},
        {62, 63, 126},
        {0, 100, 126},
        {200, 10, 30},
        {0x7FFFFFE0, 0x7FFFFFE1, 0xFFFFFFDE},
        {0x7FFFFFF0, 0x7FFFFFF1, 0x7FFFFFF1},
        {0x80000000, 0x80000001, 0x80000001},
        {0, String::kMaxLength, String::kMaxLength},
        {String::kMaxLength, String::kMaxLength, String::kMaxLength},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.capacity << " for " << row.n);
        EXPECT_EQ(String::GrownCapacity(row.capacity, row.n), row.expected);
    }
}

TEST(StringTest, RangeErrorsThrowAndLeaveTheStringAsItWas)
{
    struct Row {
        char const* name;
        std::function<void(String&)> operation;
    };
    // Much shorter than the lengths passed with it, and units holds just one element. The length
    // therefore has to be checked before any character is read.
    static char const kText[] = "abcdef";
    std::uint16_t const units[] = {'a'};
    // With "hello", kToEnd - s.Length() brings the total to exactly kToEnd, and one less brings it
    // to kToEnd - 1. Both have to be refused, so the check must look at the sum and not just at
    // the added count.
    Row const rows[] = {
        {"At the end", [](String& s) { (void)s.At(s.Length()); }},
        {"At far beyond", [](String& s) { (void)s.At(kToEnd); }},
        {"SetAt the end", [](String& s) { s.SetAt(s.Length(), 'x'); }},
        {"SetAt NUL at the end", [](String& s) { s.SetAt(s.Length(), '\0'); }},
        {"Assign all-ones characters", [](String& s) { s.Assign(kToEnd, 'x'); }},
        {"Assign all-ones NULs", [](String& s) { s.Assign(kToEnd, '\0'); }},
        {"Assign too many characters", [](String& s) { s.Assign(0xFFFFFFFE, 'x'); }},
        {"Assign too long a text", [](String& s) { s.Assign(kText, 0xFFFFFFFE); }},
        {"Append up to all ones", [](String& s) { s.Append(kText, kToEnd - s.Length()); }},
        {"Append past the longest", [](String& s) { s.Append(kText, kToEnd - s.Length() - 1); }},
        {"Append characters up to all ones", [](String& s) { s.Append(kToEnd - s.Length(), 'x'); }},
        {"Append characters past the longest", [](String& s) { s.Append(kToEnd - s.Length() - 1, 'x'); }},
        {"NarrowText all-ones units", [&](String& s) { s.NarrowText(units, kToEnd); }},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        String const original("hello");
        String text(original);
        EXPECT_THROW(row.operation(text), RangeException);
        // The same pointer and a count still at 1 show that the failed call did not even unshare
        // the buffer, so the check comes before any change.
        EXPECT_EQ(text.CStr(), original.CStr());
        EXPECT_EQ(text.Length(), 5u);
        EXPECT_EQ(CountByte(original), 1u);
    }
}

TEST(StringTest, PositionsBeyondTheEndAreEmptyParts)
{
    String const five("hello");
    // Unlike At and SetAt, operations on parts do not throw for a position behind the end.
    EXPECT_EQ(five.Substr(10, 3).Length(), 0u);
    EXPECT_STREQ(five.Substr(5).CStr(), "");

    String erased(five);
    erased.Erase(10, 3);
    erased.Erase(5);
    // Nothing was erased, so the string still shares its buffer: an erase without effect must not
    // make a copy.
    EXPECT_EQ(erased.CStr(), five.CStr());

    String appended("x");
    appended.Append(five, 10, 3);
    EXPECT_STREQ(appended.CStr(), "x");
    // From position 3 there are two characters left, so the count of 10 is cut down to "lo".
    appended.Append(five, 3, 10);
    EXPECT_STREQ(appended.CStr(), "xlo");

    std::uint16_t const units[] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j',
                                   'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't'};
    // A position at the end empties the target but keeps its conversion buffer ...
    String target("target");
    // Leaves a conversion buffer of size 21. Whether a later call returns the same pointer or a
    // smaller size tells if it was kept.
    char const* narrow = target.NarrowText(units, 20);
    target.Assign(five, 5);
    EXPECT_STREQ(target.CStr(), "");
    EXPECT_EQ(target.NarrowText(units, 3), narrow);
    // ... one beyond it clears the target and frees the conversion buffer.
    target = "target";
    target.Assign(five, 10, 3);
    EXPECT_STREQ(target.CStr(), "");
    EXPECT_EQ(target.Capacity(), 0u);
    // 2 units and the NUL make 3. A kept buffer would still report 21.
    EXPECT_EQ(ConversionSize(target.NarrowText(units, 2)), 3u);
}

TEST(StringTest, SelfAssignmentAndAliasedTextsAreSafe)
{
    String text("hello world");
    // Source and target are the same string, so the part "wor" must be taken before the old text
    // is overwritten or released.
    text.Assign(text, 6, 3);
    EXPECT_STREQ(text.CStr(), "wor");
    text.Assign(text);
    EXPECT_STREQ(text.CStr(), "wor");

    text = "hello";
    text.Append(text);
    EXPECT_STREQ(text.CStr(), "hellohello");
    // The string has 10 characters, so from position 8 just "lo" can be added, whatever the count
    // of 5 says.
    text.Append(text, 8, 5);
    EXPECT_STREQ(text.CStr(), "hellohellolo");

    text = "abcdef";
    text.Append(text.CStr(), text.Length());
    EXPECT_STREQ(text.CStr(), "abcdefabcdef");
    // The characters move forward within one buffer, from position 2 to 0, so source and target
    // overlap in memory.
    text.Assign(text.CStr() + 2, 3);
    EXPECT_STREQ(text.CStr(), "cde");
    text = text.CStr() + 1;
    EXPECT_STREQ(text.CStr(), "de");
    text += text;
    EXPECT_STREQ(text.CStr(), "dede");
    text += text.CStr();
    EXPECT_STREQ(text.CStr(), "dededede");

    // Appending its own text to a full buffer moves the string to a new buffer first.
    String full("0123456789abcdefghijklmnopqrstu");
    // The text has 31 characters, which fills the first buffer size completely. With any room left
    // the append below would not need a new buffer.
    ASSERT_EQ(full.Capacity(), full.Length());
    // The source points into the old buffer, so that one has to stay alive until its 21 characters
    // have been copied into the new one.
    full.Append(full.CStr() + 10, 21);
    EXPECT_STREQ(full.CStr(), "0123456789abcdefghijklmnopqrstuabcdefghijklmnopqrstu");
}

TEST(StringTest, CompareFollowsStrncmpAndThenTheLengths)
{
    struct Row {
        std::string a, b;
        int expected;
    };
    // Bytes compare as unsigned, so "\xE4" is above "a", and the result is exactly -1, 0 or 1. A
    // NUL at the same place in both ends the comparison: "a\0b" equals "a\0c". If the common part
    // ends first, the lengths decide, which puts "a\0b" above "a\0". An empty string equals "\0a",
    // however, although it is shorter.
    Row const rows[] = {
        {"", "", 0},
        {"", "a", -1},
        {"", std::string("\0a", 2), 0},
        {"a", "", 1},
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"abc", "abc", 0},
        {"B", "a", -1},
        {"\xE4", "a", 1},
        {std::string("a\0b", 3), std::string("a\0c", 3), 0},
        {std::string("a\0b", 3), std::string("a\0", 2), 1},
        {"abd", "abc", 1},
        // Texts longer than a machine word.
        {"abcdefghijklmnopq", "abcdefghijklmnopr", -1},
        {"abcdefgh\xE4", "abcdefgha", 1},
        {std::string("abcdefghij\0klmno", 16), std::string("abcdefghij\0kXmno", 16), 0},
        {std::string("abcdefgh\0\0\0\0\0\0\0\0x", 17), std::string("abcdefgh\0\0\0\0\0\0\0\0y", 17), 0},
        {std::string("abcdefgh\0\0\0\0\0\0\0x", 16), std::string("abcdefgh\0\0\0\0\0\0\0y", 16), 0},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << '"' << row.a << "\" against \"" << row.b << '"');
        String const a = Exactly(row.a);
        String const b = Exactly(row.b);
        // Makes sure the helper really stored the NULs before the comparison is judged.
        ASSERT_EQ(Bytes(a), row.a);
        EXPECT_EQ(a.Compare(b), row.expected);
        // The overload for C strings ends at the first NUL and would see a different text, so
        // those rows are left out.
        if (row.b.find('\0') == std::string::npos) {
            EXPECT_EQ(a.Compare(row.b.c_str()), row.expected);
        }
    }
}

TEST(StringTest, ComparePartTakesPositionsBeyondTheEndAsEmpty)
{
    String const text("hello");
    struct Row {
        std::uint32_t pos, n;
        char const* other;
        std::uint32_t otherLength;
        int expected;
    };
    // Both counts limit the comparison: "el" is below "ell", and "hello" is above the first 4
    // characters of "hellp". Behind the end the part is empty, which equals a lone NUL but is
    // below "x". A null text counts as empty even with length 3.
    Row const rows[] = {
        {1, 3, "ell", 3, 0},
        {1, kToEnd, "ello", 4, 0},
        {1, 2, "ell", 3, -1},
        {1, 3, "el", 2, 1},
        {0, 5, "hellp", 5, -1},
        {0, 5, "hellp", 4, 1},
        {5, 1, "", 0, 0},
        {5, 1, "x", 1, -1},
        {10, 1, "\0", 1, 0},
        {10, 1, "x", 1, -1},
        {0, 5, nullptr, 3, 1},
    };
    for (Row const& row : rows) {
        // The null text needs a substitute in the message, because a null char pointer must not be
        // streamed.
        SCOPED_TRACE(testing::Message() << row.pos << ", " << row.n << ", \"" << (row.other ? row.other : "(null)") << '"');
        EXPECT_EQ(text.Compare(row.pos, row.n, row.other, row.otherLength), row.expected);
    }
}

TEST(StringTest, OperatorsCompareAndConcatenate)
{
    String const a("abc");
    EXPECT_TRUE(a == "abc");
    EXPECT_TRUE("abc" == a);
    EXPECT_TRUE(a != "abd");
    EXPECT_TRUE(a == String("abc"));
    // Order goes by byte values, so the capital letter comes first.
    EXPECT_TRUE(String("B") < String("a"));
    EXPECT_FALSE(a < a);

    EXPECT_STREQ((a + "def").CStr(), "abcdef");
    EXPECT_STREQ(("x" + a).CStr(), "xabc");
    EXPECT_STREQ((a + a).CStr(), "abcabc");
    String built;
    built += "ab";
    built += 'c';
    // built has its own text by now, so this appends; a must come out unchanged, as checked below.
    built += a;
    EXPECT_STREQ(built.CStr(), "abcabc");
    EXPECT_STREQ(a.CStr(), "abc");
}

TEST(StringTest, SearchesHandleTheirEdges)
{
    String const text("abcab");
    String const three("abc");
    String const empty;
    struct Row {
        char const* name;
        std::uint32_t actual, expected;
    };
    // An empty text is found at the start position itself as long as that is not beyond the
    // length: 5 works, 6 does not. An empty set matches no character, so FindFirstOf fails and
    // FindFirstNotOf returns its start. The backward searches begin at the given position or, if
    // that is too far, at the last character: FindLastOf with 10 still finds the 'c' at 2. With
    // "caX" and length 2 the 'X' is not looked at.
    Row const rows[] = {
        {"Find empty from 3", text.Find("", 3), 3},
        {"Find empty at the end", text.Find("", 5), 5},
        {"Find empty beyond the end", text.Find("", 6), kNotFound},
        {"Find empty in empty", empty.Find(""), 0},
        {"Find in empty", empty.Find("a"), kNotFound},
        {"Find first", text.Find("ab"), 0},
        {"Find later", text.Find("ab", 1), 3},
        {"Find too few left", text.Find("ab", 4), kNotFound},
        {"Find at the end", text.Find("b", 4), 4},
        {"Find from the end", text.Find("b", 5), kNotFound},
        {"Find longer than the string", text.Find("abcabc"), kNotFound},
        {"Find after a false start", text.Find("cab"), 2},
        {"Find absent", text.Find("x"), kNotFound},
        {"Find with a length", text.Find("caX", 0, 2), 2},
        {"FirstOf", text.FindFirstOf("cb"), 1},
        {"FirstOf from", text.FindFirstOf("cb", 2), 2},
        {"FirstOf one", text.FindFirstOf("a", 1), 3},
        {"FirstOf empty set", text.FindFirstOf(""), kNotFound},
        {"FirstOf at the end", text.FindFirstOf("a", 5), kNotFound},
        {"FirstOf absent", text.FindFirstOf("xyz"), kNotFound},
        {"FirstOf high bytes", String("a\xF6").FindFirstOf("\xE4\xF6"), 1},
        {"FirstNotOf", text.FindFirstNotOf("ab"), 2},
        {"FirstNotOf empty set", text.FindFirstNotOf("", 2), 2},
        {"FirstNotOf all in set", text.FindFirstNotOf("abc"), kNotFound},
        {"FirstNotOf at the end", text.FindFirstNotOf("x", 5), kNotFound},
        {"LastOf", text.FindLastOf("ab", kToEnd, 2), 4},
        {"LastOf before", text.FindLastOf("ab", 2, 2), 1},
        {"LastOf far", text.FindLastOf("c", 10, 1), 2},
        {"LastOf at 0", text.FindLastOf("a", 0, 1), 0},
        {"LastOf empty set", text.FindLastOf("", 10, 0), kNotFound},
        {"LastOf in empty", empty.FindLastOf("a", kToEnd, 1), kNotFound},
        {"LastNotOf", text.FindLastNotOf("b"), 3},
        {"LastNotOf empty set", three.FindLastNotOf("", 10), 2},
        {"LastNotOf all in set", text.FindLastNotOf("abc"), kNotFound},
        {"LastNotOf before", text.FindLastNotOf("ab", 1), kNotFound},
        {"LastNotOf in empty", empty.FindLastNotOf(""), kNotFound},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.actual, row.expected);
    }
}

TEST(StringTest, NarrowTextKeepsLowBytesInItsOwnBuffer)
{
    String text("own text");
    // Of the units 0x1E4 and 0x3042 just the low bytes 0xE4 and 0x42 are kept. The remaining 27
    // units are zero.
    std::uint16_t const units[30] = {0x41, 0x1E4, 0x3042};
    EXPECT_STREQ(text.NarrowText(nullptr, 3), "");
    EXPECT_STREQ(text.NarrowText(units, 0), "");

    char const* buffer = text.NarrowText(units, 7);
    EXPECT_EQ(ConversionSize(buffer), 8u);
    EXPECT_EQ(std::string(buffer, 8), std::string("A\xE4\x42\0\0\0\0\0", 8));
    // A shorter text is written into the existing buffer, so the pointer returned earlier now
    // shows the new content.
    EXPECT_EQ(text.NarrowText(units, 3), buffer);
    EXPECT_STREQ(buffer, "A\xE4\x42");

    EXPECT_EQ(ConversionSize(text.NarrowText(units, 20)), 21u);
    // 31 bytes are needed, but the buffer grows from 21 to twice its size, 42.
    EXPECT_EQ(ConversionSize(text.NarrowText(units, 30)), 42u);
    EXPECT_STREQ(text.CStr(), "own text");

    // Copies do not take the conversion buffer along.
    String copy(text);
    // One unit and the NUL make 2. Had the buffer of size 42 come along with the copy, its size
    // would show here.
    EXPECT_EQ(ConversionSize(copy.NarrowText(units, 1)), 2u);

    text.ReleaseBuffers();
    EXPECT_EQ(text.Length(), 0u);
    EXPECT_EQ(text.Capacity(), 0u);
    // A size of 6 shows a new buffer, so ReleaseBuffers has freed the conversion buffer along with
    // the text.
    EXPECT_EQ(ConversionSize(text.NarrowText(units, 5)), 6u);
    text.FreeConversionBuffer();
    // The buffer of size 6 would have been large enough for 4 units; a size of 5 proves it was
    // freed.
    EXPECT_EQ(ConversionSize(text.NarrowText(units, 4)), 5u);
}

// Random operations on a few strings that share buffers, checked against std::string.
TEST(StringTest, BehavesAsStdStringOverRandomOperations)
{
    // So few strings make it likely that they share buffers and that an operation gets the same
    // string as source and target.
    constexpr int kSlots = 4;
    String strings[kSlots];
    std::string models[kSlots];
    // A fixed seed repeats the same steps in each run, so the step number of a failure can be
    // found again.
    std::mt19937 random(20240611);
    auto below = [&](std::uint32_t n) { return std::uint32_t(random() % n); };
    char const alphabet[] = "abc\xE4";
    auto randomText = [&](std::uint32_t length) {
        std::string text;
        // below(4) picks the four letters and leaves out the NUL that ends the alphabet, which the
        // String would treat differently from the model.
        for (std::uint32_t i = 0; i < length; ++i)
            text += alphabet[below(4)];
        return text;
    };
    // Reaches up to 3 past the end, so positions at and behind the end come up regularly.
    auto position = [&](std::string const& model) { return below(std::uint32_t(model.size()) + 4); };
    auto count = [&]() { return below(8) == 0 ? kToEnd : below(12); };
    auto found = [](std::size_t position) { return position == std::string::npos ? kNotFound : std::uint32_t(position); };
    // std::string::compare promises just the sign of its result, while String returns -1, 0 or 1.
    auto sign = [](int value) { return (value > 0) - (value < 0); };

    for (int step = 0; step < 20000; ++step) {
        int const i = int(below(kSlots));
        int const j = int(below(kSlots));
        String& s = strings[i];
        std::string& model = models[i];
        SCOPED_TRACE(testing::Message() << "step " << step);
        switch (below(16)) {
        case 0:
            s = strings[j];
            model = models[j];
            break;
        case 1: {
            // Drawing both numbers in one declaration fixes their order. As arguments of one call
            // they could be drawn in either order, and the sequence would depend on the compiler.
            std::uint32_t pos = position(models[j]), n = count();
            s.Assign(strings[j], pos, n);
            // std::string::substr throws for a position beyond the size, where String takes an
            // empty part, so the model needs the test.
            model = pos > models[j].size() ? std::string() : models[j].substr(pos, n);
            break;
        }
        case 2: {
            std::uint32_t pos = position(models[j]), n = count();
            std::string const source = models[j];
            s.Append(strings[j], pos, n);
            if (pos <= source.size())
                model += source.substr(pos, n);
            break;
        }
        case 3: {
            std::string const text = randomText(below(40));
            // n stays within the text, because String would fill a longer count with NULs.
            std::uint32_t n = below(std::uint32_t(text.size()) + 1);
            s.Append(text.c_str(), n);
            model.append(text, 0, n);
            break;
        }
        case 4: {
            std::uint32_t n = below(20);
            char c = alphabet[below(4)];
            s.Append(n, c);
            model.append(n, c);
            break;
        }
        case 5: {
            std::string const text = randomText(below(70));
            s = text.c_str();
            model = text;
            break;
        }
        case 6: {
            std::uint32_t pos = position(model), n = count();
            s.Erase(pos, n);
            if (pos <= model.size())
                model.erase(pos, n);
            break;
        }
        case 7: {
            std::uint32_t pos = position(model), n = count();
            String part = s.Substr(pos, n);
            EXPECT_EQ(Bytes(part), pos > model.size() ? std::string() : model.substr(pos, n));
            // Half the time the part replaces another string, so that shared buffers from Substr
            // take part in later steps.
            if (below(2))
                strings[j] = part, models[j] = Bytes(part);
            break;
        }
        case 8:
            // Position 0 of an empty string is its end, where SetAt throws.
            if (!model.empty()) {
                std::uint32_t pos = below(std::uint32_t(model.size()));
                char c = alphabet[below(4)];
                s.SetAt(pos, c);
                model[pos] = c;
                EXPECT_EQ(s.At(pos), c);
            }
            break;
        case 9:
            if (!model.empty()) {
                std::uint32_t pos = below(std::uint32_t(model.size()));
                s.SetAt(pos, '\0');
                // Writing a NUL cuts the string, so the model is shortened instead of storing it.
                model.resize(pos);
            }
            break;
        case 10: {
            std::string const text = randomText(below(4));
            std::uint32_t pos = position(model);
            EXPECT_EQ(s.Find(text.c_str(), pos), found(model.find(text, pos)));
            break;
        }
        case 11: {
            std::string const set = randomText(below(3));
            std::uint32_t pos = position(model);
            EXPECT_EQ(s.FindFirstOf(set.c_str(), pos), found(model.find_first_of(set, pos)));
            EXPECT_EQ(s.FindFirstNotOf(set.c_str(), pos), found(model.find_first_not_of(set, pos)));
            break;
        }
        case 12: {
            std::string const set = randomText(below(3));
            std::uint32_t pos = below(3) == 0 ? kToEnd : position(model);
            // std::string has its own end marker, of type size_t, which can be wider than 32 bits.
            std::size_t modelPos = pos == kToEnd ? std::string::npos : pos;
            EXPECT_EQ(s.FindLastOf(set.c_str(), pos, std::uint32_t(set.size())), found(model.find_last_of(set, modelPos)));
            EXPECT_EQ(s.FindLastNotOf(set.c_str(), pos), found(model.find_last_not_of(set, modelPos)));
            break;
        }
        case 13:
            EXPECT_EQ(s.Compare(strings[j]), sign(model.compare(models[j])));
            EXPECT_EQ(s == strings[j], model == models[j]);
            break;
        case 14: {
            std::uint32_t pos = position(model), n = count();
            std::string const text = randomText(below(6));
            // String takes a part at or behind the end as empty: equal to an empty text and below
            // any other. The model cannot be asked there, as its compare throws beyond the size.
            int expected = pos >= model.size() ? (text.empty() ? 0 : -1) : sign(model.compare(pos, n, text));
            EXPECT_EQ(s.Compare(pos, n, text.c_str(), std::uint32_t(text.size())), expected);
            break;
        }
        case 15:
            if (below(2))
                s += strings[j], model += models[j];
            else
                s = s + "x", model += "x";
            break;
        }
        // All strings are checked, not just the changed one, because a write into a buffer still
        // shared would show up in another slot. ASSERT ends the test at the first difference, as
        // later steps would build on wrong content.
        for (int k = 0; k < kSlots; ++k) {
            ASSERT_EQ(Bytes(strings[k]), models[k]) << "slot " << k;
            ASSERT_EQ(strings[k].CStr()[strings[k].Length()], '\0');
            ASSERT_GE(strings[k].Capacity(), strings[k].Length());
        }
    }
}
