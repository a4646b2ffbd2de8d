/*
 * Reads typed values one after another from a fragment list through a pair of pointers. The
 * readers other than Next and ReadAll get their text through Take, directly or by way of another
 * reader, and the number readers pass it to one decimal scanner before clamping or wrapping the
 * result. A missing fragment leaves the caller's value as it was, so callers can set defaults
 * before they read.
 */
#include "engine/FragmentStream.h"

#include "engine/ScriptCharacters.h"

#include <cstdint>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// A decimal number as strtol and strtoul read it: leading blanks, one sign, the
// digits up to the first non-digit. The magnitude saturates just past 2^32, which
// is beyond every limit that the readers clamp to. The window is not
// NUL-terminated, so the C library's converters cannot read it in place.
struct Decimal {
    bool negative = false;
    std::uint64_t magnitude = 0;
};

Decimal ReadDecimal(SubString const& text)
{
    auto const* data = reinterpret_cast<unsigned char const*>(text.Data());
    unsigned const length = text.Length();
    unsigned at = 0;
    while (at < length && IsScriptBlank(data[at]))
        ++at;
    Decimal decimal;
    if (at < length && (data[at] == '+' || data[at] == '-')) {
        decimal.negative = data[at] == '-';
        ++at;
    }
    // Capping at 2^32 after each digit keeps the next step, at most 2^32 * 10 + 9, well inside 64
    // bits, however many digits follow.
    constexpr std::uint64_t kSaturated = 0x100000000ull;
    for (; at < length && IsScriptDigit(data[at]); ++at) {
        decimal.magnitude = decimal.magnitude * 10 + (data[at] - '0');
        if (decimal.magnitude > kSaturated)
            decimal.magnitude = kSaturated;
    }
    return decimal;
}

int SignedValue(SubString const& text)
{
    Decimal const decimal = ReadDecimal(text);
    // The limit is returned directly because a magnitude of 2^31 does not fit an int and could not
    // be negated after the cast.
    if (decimal.negative)
        return decimal.magnitude >= 0x80000000ull ? INT32_MIN : -static_cast<int>(decimal.magnitude);
    return decimal.magnitude >= 0x7FFFFFFFull ? INT32_MAX : static_cast<int>(decimal.magnitude);
}

unsigned UnsignedValue(SubString const& text)
{
    Decimal const decimal = ReadDecimal(text);
    // The range test comes before the sign: "-1" gives 4294967295 by wrapping, and "-4294967296"
    // gives the same value by clamping.
    if (decimal.magnitude > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    auto const value = static_cast<std::uint32_t>(decimal.magnitude);
    return decimal.negative ? 0u - value : value;
}

bool IsWord(SubString const& text, char const* word, unsigned length)
{
    return text.Length() == length && text.CompareNoCase(0, length, word, length) == 0;
}

}

// For an empty list both pointers are equal, so the stream starts at its end. Growing the list
// later may move its fragments and leave the pointers dangling.
FragmentStream::FragmentStream(BasicVector<Fragment> const& list)
    : m_current(list.data())
    , m_end(list.data() + list.size())
{
}

FragmentStream::~FragmentStream() = default;

SubString const* FragmentStream::Take()
{
    if (m_current == m_end)
        return nullptr;
    return &(m_current++)->Text();
}

FragmentStream& FragmentStream::Next(Fragment const*& out)
{
    out = m_current == m_end ? nullptr : m_current++;
    return *this;
}

FragmentStream& FragmentStream::ReadAll(BasicVector<Fragment>& out)
{
    // `out` must not be the list being read, since growing it could move the fragments that the
    // cursor points at.
    out.insert(out.end(), m_current, m_end);
    m_current = m_end;
    return *this;
}

FragmentStream& FragmentStream::ReadString(String& out)
{
    if (SubString const* text = Take())
        text->CopyTo(out);
    return *this;
}

FragmentStream& FragmentStream::ReadSubString(SubString& out)
{
    if (SubString const* text = Take())
        out.Assign(*text);
    return *this;
}

FragmentStream& FragmentStream::ReadInt(int& out)
{
    SubString const* text = Take();
    // An empty text still uses up its fragment: reading three ints from "5,,7" sets the first and
    // third and keeps the second.
    if (text != nullptr && !text->IsEmpty())
        out = SignedValue(*text);
    return *this;
}

FragmentStream& FragmentStream::ReadUnsigned(unsigned& out)
{
    SubString const* text = Take();
    if (text != nullptr && !text->IsEmpty())
        out = UnsignedValue(*text);
    return *this;
}

FragmentStream& FragmentStream::ReadByte(unsigned char& out)
{
    SubString const* text = Take();
    // Values wrap rather than clamp to a byte: "300" gives 44 and "-1" gives 255.
    if (text != nullptr && !text->IsEmpty())
        out = static_cast<unsigned char>(UnsignedValue(*text) & 0xFF);
    return *this;
}

FragmentStream& FragmentStream::ReadBool(bool& out)
{
    SubString const* text = Take();
    if (text == nullptr || text->IsEmpty())
        return *this;
    // Only the first character picks the rule, so "12abc" is true, while "-1" is compared with
    // "true" and gives false.
    if (IsScriptDigit(static_cast<unsigned char>(text->Data()[0])))
        out = SignedValue(*text) != 0;
    else
        out = IsWord(*text, "true", 4);
    return *this;
}

FragmentStream& FragmentStream::ReadBoolOrToggle(bool& out)
{
    // The text is examined before the cursor moves, so that any other fragment is still there for
    // ReadBool to consume.
    if (m_current != m_end && IsWord(m_current->Text(), "toggle", 6)) {
        ++m_current;
        out = !out;
        return *this;
    }
    return ReadBool(out);
}

FragmentStream& FragmentStream::ReadPoint(Point& out)
{
    return ReadInt(out.x).ReadInt(out.y);
}

FragmentStream& FragmentStream::ReadRect(Rect& out)
{
    // The calls run left to right; with only two fragments remaining, right and bottom keep their
    // values.
    return ReadInt(out.left).ReadInt(out.top).ReadInt(out.right).ReadInt(out.bottom);
}
