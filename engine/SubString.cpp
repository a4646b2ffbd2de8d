/*
 * Keeps a window as a start and a length over a String, so that cutting a part out of a text need
 * not copy characters. Copying and cutting end in the three-argument Assign, which clips the
 * window and picks between sharing and copying. Reads go through Data() together with the length,
 * since a window may end in the middle of its text.
 */
#include "engine/SubString.h"

#include "engine/ScriptCharacters.h"

#include <algorithm>
#include <utility>

using Ravo::Omk::String;

namespace {

// Folded comparison of the first `count` characters, stopping at a NUL as strncmp
// does; 0 when they match up to there.
int CompareFolded(unsigned char const* a, unsigned char const* b, unsigned count)
{
    for (unsigned i = 0; i < count; ++i) {
        int const x = FoldScriptCase(a[i]);
        int const y = FoldScriptCase(b[i]);
        if (x != y)
            return x - y;
        // The characters are equal here, so a zero means that both texts have a NUL at this place.
        if (x == 0)
            return 0;
    }
    return 0;
}

int CompareLengths(unsigned a, unsigned b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

}

SubString::SubString(String const& text)
{
    Assign(text);
}

SubString::SubString(char const* text)
    : m_text(text)
{
    m_length = m_text.Length();
}

SubString::SubString(SubString const& other)
{
    Assign(other);
}

SubString& SubString::operator=(SubString const& other)
{
    return Assign(other);
}

SubString& SubString::operator=(SubString&& other) noexcept
{
    // Without this check a self-move would go on to zero its own start and length and lose the
    // window.
    if (this != &other) {
        m_text = std::move(other.m_text);
        m_start = other.m_start;
        m_length = other.m_length;
        other.m_start = 0;
        other.m_length = 0;
    }
    return *this;
}

SubString& SubString::Assign(String const& text)
{
    m_text = text;
    m_start = 0;
    m_length = m_text.Length();
    return *this;
}

SubString& SubString::Assign(SubString const& other)
{
    if (this != &other)
        Assign(other.m_text, other.m_start, other.m_length);
    return *this;
}

SubString& SubString::Assign(String const& text, unsigned start, unsigned length)
{
    unsigned const textLength = text.Length();
    // Ruling out a start at or past the end first keeps the subtraction below from wrapping
    // around.
    if (start >= textLength || length == 0) {
        m_text = String();
        m_start = 0;
        m_length = 0;
        return *this;
    }
    // Compares with the room left instead of adding start and length, which could overflow: in a
    // text of 10 characters, start 7 and length 5 give 3.
    length = std::min(length, textLength - start);
    if (text.IsShareable()) {
        m_text = text;
        m_start = start;
    } else {
        // The buffer has as many owners as it can take: keep the window only.
        m_text.Assign(text.CStr() + start, length);
        m_start = 0;
    }
    m_length = length;
    return *this;
}

void SubString::CopyTo(String& out) const
{
    out.Assign(m_text, m_start, m_length);
}

char const* SubString::Data() const
{
    return m_length == 0 ? "" : m_text.CStr() + m_start;
}

int SubString::CompareNoCase(SubString const& other) const
{
    unsigned const common = std::min(m_length, other.m_length);
    auto const* a = reinterpret_cast<unsigned char const*>(Data());
    auto const* b = reinterpret_cast<unsigned char const*>(other.Data());
    if (int const difference = CompareFolded(a, b, common))
        return difference;
    // A shared beginning leaves the decision to the lengths: "ab" against "ABC" matches for two
    // characters, then gives -1.
    return CompareLengths(m_length, other.m_length);
}

int SubString::CompareNoCase(unsigned position, unsigned count, char const* text, unsigned textLength) const
{
    if (position >= m_length)
        return (textLength == 0 || text[0] == '\0') ? 0 : -1;
    unsigned const part = std::min(count, m_length - position);
    auto const* a = reinterpret_cast<unsigned char const*>(Data() + position);
    auto const* b = reinterpret_cast<unsigned char const*>(text);
    if (int const difference = CompareFolded(a, b, std::min(part, textLength)))
        return difference;
    return CompareLengths(part, textLength);
}

bool SubString::EqualsNoCase(SubString const& other) const
{
    if (m_length != other.m_length)
        return false;
    auto const* a = reinterpret_cast<unsigned char const*>(Data());
    auto const* b = reinterpret_cast<unsigned char const*>(other.Data());
    // Runs on past NUL bytes, unlike CompareFolded: "a\0b" and "a\0c", both of length 3, differ
    // here but give 0 in CompareNoCase.
    for (unsigned i = 0; i < m_length; ++i) {
        if (FoldScriptCase(a[i]) != FoldScriptCase(b[i]))
            return false;
    }
    return true;
}
