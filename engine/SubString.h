#pragma once

#include "framework/core/String.h"

#include <utility>

// A window on a text: the characters from a start position, a length long, of a
// String that the window shares with the other windows on it. A window never
// reaches past the end of its text.
class SubString {
public:
    // An empty window.
    SubString() = default;
    // A window on the whole text; shares the text's buffer when it allows it.
    SubString(Ravo::Omk::String const& text);
    // A window on the whole text, copied into a text of its own.
    SubString(char const* text);
    // Shares the source's buffer and keeps its window when the buffer allows it;
    // otherwise copies just the window's characters (start 0).
    SubString(SubString const& other);
    // Takes the source's text; the source is left empty.
    SubString(SubString&& other) noexcept
        : m_start(other.m_start)
        , m_length(other.m_length)
        , m_text(std::move(other.m_text))
    {
        other.m_start = 0;
        other.m_length = 0;
    }
    // As the copy constructor.
    SubString& operator=(SubString const& other);
    // Takes the source's text; the source is left empty.
    SubString& operator=(SubString&& other) noexcept;
    virtual ~SubString() = default;

    // The window becomes the whole text, shared as in the constructor.
    SubString& Assign(Ravo::Omk::String const& text);
    // As the copy assignment.
    SubString& Assign(SubString const& other);
    // The window covers `length` characters of `text` from `start`, cut at the
    // text's end (empty when `start` lies past it); shared when the text allows it,
    // else the window's characters are copied.
    SubString& Assign(Ravo::Omk::String const& text, unsigned start, unsigned length);

    // Sets `out` to the window's characters, sharing the buffer when the window
    // covers the whole of a shareable text.
    void CopyTo(Ravo::Omk::String& out) const;
    // The window's characters as a String of their own.
    Ravo::Omk::String ToString() const
    {
        Ravo::Omk::String text;
        CopyTo(text);
        return text;
    }
    // The window's first character; an empty text when the window is empty. The
    // characters are not terminated at the window's end.
    char const* Data() const;
    // The number of characters in the window.
    unsigned Length() const { return m_length; }
    // True when the window holds no character.
    bool IsEmpty() const { return m_length == 0; }
    // The position of the window's first character in its text.
    unsigned Start() const { return m_start; }
    // The text that the window lies in.
    Ravo::Omk::String const& Text() const { return m_text; }

    // Compares the two windows after folding A to Z to lower case, up to the first
    // difference or a NUL: the difference of the folded characters, else -1, 0 or 1
    // as this window is shorter, as long or longer.
    int CompareNoCase(SubString const& other) const;
    // The same between at most `count` characters of the window from `position` and
    // the first `textLength` characters of `text`. A position at or past the end
    // compares as an empty part: 0 when `text` is empty or begins with a NUL, else -1.
    int CompareNoCase(unsigned position, unsigned count, char const* text, unsigned textLength) const;
    // True when both windows have the same length and the same characters after
    // folding A to Z to lower case (NUL bytes included).
    bool EqualsNoCase(SubString const& other) const;

private:
    unsigned m_start = 0;
    unsigned m_length = 0;
    Ravo::Omk::String m_text;
};
