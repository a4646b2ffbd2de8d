// CString over the bytes of the ANSI code page.

#include "mfc/Resources.h"

#include <mfc/afx.h>

#include <algorithm>
#include <cstring>

namespace {

// Case folding of the code page's letters, as Windows compares names.
unsigned char Fold(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    // Accented letters also lie 0x20 apart, so 0xE9 becomes 0xC9. 0xF7 and 0xFF stay as they are;
    // shifting them would make them equal to 0xD7 and 0xDF.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    return c;
}

}

CString::CString(LPCSTR text)
    : m_text(text != nullptr ? text : "")
{
}

CString::CString(std::string text)
    : m_text(std::move(text))
{
}

// A negative repeat gives empty text; converted unchecked, it would become a huge size.
CString::CString(char character, int repeat)
    : m_text(static_cast<std::size_t>(std::max(repeat, 0)), character)
{
}

BOOL CString::LoadString(UINT id)
{
    LPCSTR const text = afx::FindString(id, AfxGetResourceLanguage());
    // A missing string empties the text instead of leaving the old one, so check the result to
    // tell it from an empty resource.
    m_text = text != nullptr ? text : "";
    return text != nullptr ? TRUE : FALSE;
}

int CString::Compare(LPCSTR other) const
{
    return std::strcmp(m_text.c_str(), other != nullptr ? other : "");
}

// Returns the difference of the first unequal folded bytes: "abc" against "AB" ends at 'C' minus
// 0, which is 67.
int CString::CompareNoCase(LPCSTR other) const
{
    auto const* a = reinterpret_cast<unsigned char const*>(m_text.c_str());
    auto const* b = reinterpret_cast<unsigned char const*>(other != nullptr ? other : "");
    for (;; ++a, ++b) {
        int const difference = Fold(*a) - Fold(*b);
        // Equal bytes that are both zero end the loop, so neither text is read past its
        // terminator.
        if (difference != 0 || *a == '\0')
            return difference;
    }
}

int CString::Find(char character) const
{
    auto const at = m_text.find(character);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char character) const
{
    auto const at = m_text.rfind(character);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const
{
    // Counts outside the text are clamped, so -1 gives empty text and a count past the end gives
    // the whole.
    return CString(m_text.substr(0, static_cast<std::size_t>(std::clamp(count, 0, GetLength()))));
}

CString CString::Mid(int first) const
{
    return CString(m_text.substr(static_cast<std::size_t>(std::clamp(first, 0, GetLength()))));
}

CString CString::Mid(int first, int count) const
{
    // substr throws for a start past the end, hence the clamp. It shortens an excessive count
    // itself: Mid(4, 10) of "abcdef" is "ef".
    std::size_t const from = static_cast<std::size_t>(std::clamp(first, 0, GetLength()));
    return CString(m_text.substr(from, static_cast<std::size_t>(std::max(count, 0))));
}

CString& CString::operator=(LPCSTR text)
{
    m_text = text != nullptr ? text : "";
    return *this;
}

CString& CString::operator+=(LPCSTR text)
{
    // Null appends nothing, whereas assigning null empties the text.
    if (text != nullptr)
        m_text += text;
    return *this;
}

CString& CString::operator+=(CString const& text)
{
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(char character)
{
    m_text += character;
    return *this;
}

CString operator+(CString const& a, CString const& b)
{
    return CString(a.m_text + b.m_text);
}

CString operator+(CString const& a, LPCSTR b)
{
    return CString(a.m_text + (b != nullptr ? b : ""));
}

CString operator+(LPCSTR a, CString const& b)
{
    // Null counts as empty text, as it does in the constructor.
    return CString((a != nullptr ? a : "") + b.m_text);
}
