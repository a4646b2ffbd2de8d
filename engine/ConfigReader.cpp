#include "engine/ConfigReader.h"

#include "engine/ScriptCharacters.h"
#include "engine/TextCache.h"

#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using Ravo::Omk::String;

namespace {

// A walk over [m_text, m_text + m_end) by position. Every step below keeps positions
// at or below m_end and moves forward, so the reading ends after at most one pass.
class Cursor {
public:
    Cursor(char const* text, std::uint32_t end)
        : m_text(text)
        , m_end(end)
    {
    }

    static bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
    static bool IsInlineBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

    // True when a line comment starts at p: ";", "//", or "REM " with R, E and M in
    // either case and exactly one space. A start of two or four characters counts
    // only when that many remain.
    bool LineCommentAt(std::uint32_t p) const
    {
        std::uint32_t const left = m_end - p;
        if (m_text[p] == ';')
            return true;
        if (left >= 2 && m_text[p] == '/' && m_text[p + 1] == '/')
            return true;
        return left >= 4 && FoldScriptCase(m_text[p]) == 'r' && FoldScriptCase(m_text[p + 1]) == 'e'
            && FoldScriptCase(m_text[p + 2]) == 'm' && m_text[p + 3] == ' ';
    }

    bool BlockCommentAt(std::uint32_t p) const { return m_end - p >= 2 && m_text[p] == '/' && m_text[p + 1] == '*'; }

    // True when a comment may start with the character.
    static bool MayStartComment(char c) { return c == ';' || c == '/' || c == 'r' || c == 'R'; }

    // The position of the first line end at or after p, or the end: the first line
    // feed, unless a carriage return stands in front of it.
    std::uint32_t LineEnd(std::uint32_t p) const { return FindAny(p, '\r', '\n', '\r', '\r'); }

    // The position of the first of the characters at or after p, or the end. Sixteen
    // characters are looked at together where the processor allows it.
    std::uint32_t FindAny(std::uint32_t p, char a, char b, char c, char d) const
    {
#if defined(__SSE2__)
        __m128i const va = _mm_set1_epi8(a);
        __m128i const vb = _mm_set1_epi8(b);
        __m128i const vc = _mm_set1_epi8(c);
        __m128i const vd = _mm_set1_epi8(d);
        for (; p < m_end && m_end - p >= 16; p += 16) {
            __m128i const chunk = _mm_loadu_si128(reinterpret_cast<__m128i const*>(m_text + p));
            __m128i const hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)),
                                              _mm_or_si128(_mm_cmpeq_epi8(chunk, vc), _mm_cmpeq_epi8(chunk, vd)));
            if (int const mask = _mm_movemask_epi8(hits))
                return p + static_cast<std::uint32_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
#endif
        while (p < m_end && m_text[p] != a && m_text[p] != b && m_text[p] != c && m_text[p] != d)
            ++p;
        return p;
    }
    std::uint32_t FindAny(std::uint32_t p, char a, char b, char c) const { return FindAny(p, a, b, c, c); }

    // Past blanks, line comments and block comments; an unclosed block comment runs
    // to the end.
    std::uint32_t SkipBlanksAndComments(std::uint32_t p) const
    {
        for (;;) {
            while (p < m_end && IsScriptBlank(m_text[p]))
                ++p;
            if (p >= m_end)
                return m_end;
            if (!MayStartComment(m_text[p]))
                return p;
            if (LineCommentAt(p)) {
                p = LineEnd(p);
            } else if (BlockCommentAt(p)) {
                p = BlockCommentEnd(p + 2);
            } else {
                return p;
            }
        }
    }

    // The piece [from, to) without what SkipBlanksAndComments passes over at its
    // beginning (comments count only inside the piece), cut at a NUL, which no String
    // holds, and without blanks at its end: its first character and its length.
    EntryName TrimmedPiece(std::uint32_t from, std::uint32_t to) const
    {
        std::uint32_t const start = Cursor(m_text, to).SkipBlanksAndComments(from);
        std::uint32_t end = to;
        if (void const* nul = start < to ? std::memchr(m_text + start, '\0', to - start) : nullptr)
            end = static_cast<std::uint32_t>(static_cast<char const*>(nul) - m_text);
        while (end > start && IsScriptBlank(m_text[end - 1]))
            --end;
        return {m_text + start, end > start ? end - start : 0};
    }

    // The piece [from, to) without the blanks at its end: TrimmedPiece for a piece
    // that holds no NUL and begins with neither a blank nor a comment.
    EntryName TrimmedEnd(std::uint32_t from, std::uint32_t to) const
    {
        while (to > from && IsScriptBlank(m_text[to - 1]))
            --to;
        return {m_text + from, to - from};
    }

    char At(std::uint32_t p) const { return m_text[p]; }
    std::uint32_t End() const { return m_end; }

private:
    // The position after the first "*/" at or after p, or the end.
    std::uint32_t BlockCommentEnd(std::uint32_t p) const
    {
        while (p + 1 < m_end) {
            void const* star = std::memchr(m_text + p, '*', m_end - 1 - p);
            if (!star)
                break;
            p = static_cast<std::uint32_t>(static_cast<char const*>(star) - m_text);
            if (m_text[p + 1] == '/')
                return p + 2;
            ++p;
        }
        return m_end;
    }

    char const* m_text;
    std::uint32_t m_end;
};

// Hands the pieces on as Strings. Key names, and many values, repeat from line to line
// and section to section: a text read again is handed out as the String that it was
// read into before, which its keys then share.
class StringsOfPieces : public ConfigReader::PieceListener {
public:
    explicit StringsOfPieces(ConfigReader::Listener& listener)
        : m_listener(listener)
    {
    }

    void OnSection(EntryName name) override
    {
        String text;
        if (name.length > 0)
            text.Assign(name.text, name.length);
        m_listener.OnSection(text);
    }

    bool OnKey(EntryName name, bool hasValue, EntryName value) override
    {
        String const& nameText = Pooled(m_names, name);
        if (!hasValue)
            return m_listener.OnKey(nameText, nullptr);
        return m_listener.OnKey(nameText, value.length > 0 ? &Pooled(m_values, value) : &kNoText);
    }

private:
    struct PooledText {
        String text;
    };
    using TextPool = TextCache<PooledText>;

    static String const& Pooled(TextPool& pool, EntryName piece)
    {
        bool found;
        return pool.Get(piece.text, piece.length, found).text;
    }

    static String const kNoText;

    ConfigReader::Listener& m_listener;
    TextPool m_names;
    TextPool m_values;
};

String const StringsOfPieces::kNoText;

}

bool ConfigReader::Read(char const* text, std::uint32_t length, Listener& listener)
{
    StringsOfPieces pieces(listener);
    return Read(text, length, pieces);
}

bool ConfigReader::Read(char const* text, std::uint32_t length, PieceListener& listener)
{
    if (!text)
        return true;
    Cursor const cursor(text, length);
    std::uint32_t const end = cursor.End();
    std::uint32_t p = cursor.SkipBlanksAndComments(0);
    while (p < end) {
        if (cursor.At(p) == '[') {
            std::uint32_t const close = cursor.FindAny(p + 1, '\r', '\n', ']');
            if (close >= end)
                return true;
            if (cursor.At(close) == ']')
                listener.OnSection(cursor.TrimmedPiece(p + 1, close));
            p = cursor.SkipBlanksAndComments(cursor.LineEnd(close));
            continue;
        }

        // p stands on a character that is neither a blank nor the start of a comment,
        // so the name begins there unless a NUL stands in it.
        std::uint32_t nameEnd = cursor.FindAny(p, '\r', '\n', '=', '\0');
        EntryName name;
        if (nameEnd < end && cursor.At(nameEnd) == '\0') {
            nameEnd = cursor.FindAny(nameEnd, '\r', '\n', '=');
            name = cursor.TrimmedPiece(p, nameEnd);
        } else {
            name = cursor.TrimmedEnd(p, nameEnd);
        }
        if (name.length == 0) {
            // Only a line that begins with "=" has no name: it holds nothing to keep.
            p = cursor.SkipBlanksAndComments(cursor.LineEnd(nameEnd));
            continue;
        }
        p = nameEnd;
        if (p >= end || cursor.At(p) != '=') {
            if (!listener.OnKey(name, false, EntryName()))
                return false;
            p = cursor.SkipBlanksAndComments(p);
            continue;
        }

        // The value never starts on the next line.
        ++p;
        while (p < end && Cursor::IsInlineBlank(cursor.At(p)))
            ++p;
        if (p >= end)
            return listener.OnKey(name, false, EntryName());
        std::uint32_t valueEnd = cursor.FindAny(p, '\r', '\n', '\0');
        EntryName value;
        if (valueEnd < end && cursor.At(valueEnd) == '\0') {
            valueEnd = cursor.LineEnd(valueEnd);
            value = cursor.TrimmedPiece(p, valueEnd);
        } else if (Cursor::MayStartComment(cursor.At(p))) {
            value = cursor.TrimmedPiece(p, valueEnd);
        } else {
            value = cursor.TrimmedEnd(p, valueEnd);
        }
        if (!listener.OnKey(name, true, value))
            return false;
        p = cursor.SkipBlanksAndComments(valueEnd);
    }
    return true;
}
