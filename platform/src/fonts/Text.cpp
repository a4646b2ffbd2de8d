// TextOutA and DrawTextA: glyphs blended over the target of a context.

#include "fonts/Font.h"

#include "core/Fail.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using plat::fonts::Font;
using plat::gdi::Context;
using plat::gdi::Objects;
using plat::gdi::PixelFor;
using plat::gdi::Rgb;
using plat::gdi::Target;

namespace {

// A run of text on one line, with the characters to underline.
struct Run {
    // The text is a view, so the string behind it must outlive the run.
    std::string_view text;
    std::vector<bool> const* underlined = nullptr;
    // Where the run begins in the whole text: the marks are indexed over all lines, the run's
    // characters from 0.
    std::size_t offset = 0;

    bool Underlined(std::size_t index) const { return underlined != nullptr && (*underlined)[offset + index]; }
};

// Measures and draws single lines with one font in one context. It holds references to the
// context, target and font, so these must outlive it. The clips are in target coordinates, while
// positions passed to Draw are in context coordinates and are shifted by the target's origin.
class Painter {
public:
    Painter(Context const& context, Target const& target, Font& font, std::vector<RECT> clips)
        : m_context(context)
        , m_target(target)
        , m_font(font)
        , m_metrics(font.Metrics())
        , m_clips(std::move(clips))
    {
    }

    TEXTMETRICA const& Metrics() const { return m_metrics; }

    // Draw moves the pen by this same sum, so measured and drawn widths agree. Kerning takes no
    // part.
    int Advance(unsigned char code) const { return m_font.strike->GlyphOf(code).advance + m_context.characterExtra; }

    int Width(std::string_view text) const
    {
        int width = 0;
        for (char const c : text)
            width += Advance(static_cast<unsigned char>(c));
        return width;
    }

    // Draws the run with its cell top-left at (x, top), in context coordinates.
    void Draw(Run const& run, int x, int top)
    {
        int const originX = m_target.origin.x;
        int const originY = m_target.origin.y;
        int const width = Width(run.text);
        // The background goes down for the whole run first; filled per character, it would cover
        // ink that overhangs from the previous glyph.
        if (m_context.backgroundMode == OPAQUE)
            FillCells(RECT { x, top, x + width, top + m_metrics.tmHeight }, m_context.backgroundColour);
        std::uint32_t const rgb = Rgb(m_context.textColour);
        int const baseline = top + m_metrics.tmAscent;
        int pen = x;
        for (std::size_t i = 0; i < run.text.size(); ++i) {
            auto const code = static_cast<unsigned char>(run.text[i]);
            auto const& glyph = m_font.strike->GlyphOf(code);
            // Blank glyphs have no coverage to blend, but still move the pen and get their
            // underline.
            if (glyph.width > 0) {
                plat::pixels::Mask const mask { glyph.coverage.data(), glyph.width, glyph.width, glyph.rows };
                for (RECT const& clip : m_clips)
                    plat::pixels::BlendMask(m_target.buffer, pen + glyph.left + originX, baseline - glyph.top + originY, mask, clip, rgb);
            }
            int const advance = glyph.advance + m_context.characterExtra;
            // Drawn per character because a prefix mark underlines a single one. The pieces meet,
            // since each spans the full advance.
            if (m_metrics.tmUnderlined || run.Underlined(i)) {
                int const lineTop = baseline + m_font.strike->UnderlineOffset();
                FillCells(RECT { pen, lineTop, pen + advance, lineTop + m_font.strike->UnderlineThickness() }, m_context.textColour);
            }
            if (m_metrics.tmStruckOut) {
                // The line sits a third of the ascent above the baseline, 4 pixels for an ascent
                // of 13, and borrows the underline's thickness.
                int const lineTop = baseline - m_metrics.tmAscent / 3;
                FillCells(RECT { pen, lineTop, pen + advance, lineTop + m_font.strike->UnderlineThickness() }, m_context.textColour);
            }
            pen += advance;
        }
    }

private:
    void FillCells(RECT const& rect, COLORREF colour)
    {
        // Moves the rectangle into target coordinates, where the clips already are.
        RECT const placed { rect.left + m_target.origin.x, rect.top + m_target.origin.y, rect.right + m_target.origin.x,
            rect.bottom + m_target.origin.y };
        std::uint32_t const pixel = PixelFor(m_target.buffer, colour);
        for (RECT const& clip : m_clips)
            plat::pixels::Fill(m_target.buffer, placed, clip, pixel);
    }

    Context const& m_context;
    Target const& m_target;
    Font& m_font;
    TEXTMETRICA const m_metrics;
    std::vector<RECT> const m_clips;
};

// The text without its prefix marks, and which characters they underline.
struct Shown {
    std::string text;
    std::vector<bool> underlined;
};

// Builds text and marks in step, one mark per character kept, which Run::Underlined relies on.
// "&File && Edit" becomes "File & Edit" with just the F marked; without prefixes the text passes
// unchanged.
Shown WithoutPrefixes(std::string_view text, bool prefixes)
{
    Shown shown;
    shown.text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool mark = false;
        if (prefixes && text[i] == '&') {
            // A lone '&' at the end shows nothing; "&&" shows one.
            if (++i == text.size())
                break;
            mark = text[i] != '&';
        }
        shown.text += text[i];
        shown.underlined.push_back(mark);
    }
    return shown;
}

// A span of the shown text, by offset and not by copy, with its width in pixels.
struct Line {
    std::size_t start = 0;
    std::size_t length = 0;
    int width = 0;
};

bool IsBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Breaks the text into lines: at CR, LF and CR LF unless single-line, and with word
// breaks before a word that would pass the box's width; spaces at a word break belong
// to neither line.
std::vector<Line> BreakLines(Painter const& painter, std::string_view text, int boxWidth, bool wordBreak, bool singleLine)
{
    std::vector<Line> lines;
    auto const widthOf = [&](std::size_t start, std::size_t end) { return painter.Width(text.substr(start, end - start)); };
    std::size_t position = 0;
    // The bound is inclusive so that text ending in a line break yields a last, empty line.
    while (position <= text.size()) {
        std::size_t end = singleLine ? text.size() : position;
        while (!singleLine && end < text.size() && !IsBreak(text[end]))
            ++end;
        if (!wordBreak) {
            lines.push_back(Line { position, end - position, widthOf(position, end) });
        } else {
            std::size_t lineStart = position;
            while (true) {
                // The first word stays whole, whatever its width.
                std::size_t lineEnd = lineStart;
                // Leading spaces of a paragraph stay with its first word and count towards its
                // width.
                while (lineEnd < end && text[lineEnd] == ' ')
                    ++lineEnd;
                while (lineEnd < end && text[lineEnd] != ' ')
                    ++lineEnd;
                int width = widthOf(lineStart, lineEnd);
                while (lineEnd < end) {
                    std::size_t next = lineEnd;
                    while (next < end && text[next] == ' ')
                        ++next;
                    std::size_t wordEnd = next;
                    while (wordEnd < end && text[wordEnd] != ' ')
                        ++wordEnd;
                    if (wordEnd == next) {
                        // Trailing spaces stay on the line.
                        lineEnd = end;
                        break;
                    }
                    // The spaces between the words count as well. With 10 pixels a character and a
                    // box of 50, "ab cd ef" takes "ab" (20), then " cd" (50, which still fits),
                    // and " ef" would make 80, so the line is "ab cd".
                    int const wider = width + widthOf(lineEnd, wordEnd);
                    if (wider > boxWidth)
                        break;
                    width = wider;
                    lineEnd = wordEnd;
                }
                // Measured anew, because trailing spaces may have been added after the last width
                // was taken.
                lines.push_back(Line { lineStart, lineEnd - lineStart, widthOf(lineStart, lineEnd) });
                std::size_t next = lineEnd;
                while (next < end && text[next] == ' ')
                    ++next;
                if (next >= end)
                    break;
                // Skips the spaces at the break, so the next line starts on a word. A line takes
                // at least that word, so the loop moves on even when the box is narrower than it.
                lineStart = next;
            }
        }
        if (end >= text.size())
            break;
        // CR LF counts as one break; other pairs, such as LF CR, count as two and leave an empty
        // line between.
        position = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

}

// Draws one line at a point that the context's alignment relates to the text. Line breaks and '&'
// get no special treatment here, and the current position is not used.
BOOL WINAPI TextOutA(HDC handle, int x, int y, LPCSTR text, int length)
{
    Context const* context = Objects::Current().FindContext(handle);
    if (context == nullptr || length < 0 || (text == nullptr && length > 0))
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    Font* const font = plat::fonts::SelectedFont(*context);
    Target const target = Resolve(*context);
    if (font == nullptr || target.buffer.pixels == nullptr)
        return FALSE;
    // The painter refers to target, which therefore has to be a named local and not a temporary.
    Painter painter(*context, target, *font, ClipRects(*context, target));
    std::string_view const shown(text == nullptr ? "" : text, static_cast<std::size_t>(length));
    int const width = painter.Width(shown);
    // TA_CENTER contains the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM. Masking with the
    // wider value and comparing for equality tells the cases apart, where a plain bit test would
    // take centred text for right-aligned.
    UINT const horizontal = context->textAlign & TA_CENTER;
    UINT const vertical = context->textAlign & TA_BASELINE;
    if (horizontal == TA_RIGHT)
        x -= width;
    else if (horizontal == TA_CENTER)
        x -= width / 2;
    // Draw expects the top of the cell, so the reference point is moved up by the ascent or the
    // whole height.
    if (vertical == TA_BASELINE)
        y -= painter.Metrics().tmAscent;
    else if (vertical == TA_BOTTOM)
        y -= painter.Metrics().tmHeight;
    painter.Draw(Run { shown }, x, y);
    Drawn(target);
    return TRUE;
}

// Strips the prefixes, breaks the text into lines, then either measures or draws them. The result
// is the height from the rectangle's top to the bottom of the last line; 0 also stands for failure
// and for empty text without a vertical offset.
int WINAPI DrawTextA(HDC handle, LPCSTR text, int length, RECT* rect, UINT format)
{
    Context const* context = Objects::Current().FindContext(handle);
    if (context == nullptr || rect == nullptr || (text == nullptr && length != 0))
        return plat::Fail(ERROR_INVALID_PARAMETER, 0);
    Font* const font = plat::fonts::SelectedFont(*context);
    if (font == nullptr)
        return 0;
    // A negative length means the text ends at its terminator; the check above has ruled out null
    // for that case.
    std::string_view const given = length < 0 ? std::string_view(text) : std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(length));
    Shown const shown = WithoutPrefixes(given, (format & DT_NOPREFIX) == 0);

    bool const calculate = (format & DT_CALCRECT) != 0;
    // Measuring needs no pixels, so the target is left empty and the painter is used just for
    // widths.
    Target const target = calculate ? Target {} : Resolve(*context);
    if (!calculate && target.buffer.pixels == nullptr)
        return 0;
    std::vector<RECT> clips;
    if (!calculate) {
        RECT const box { rect->left + target.origin.x, rect->top + target.origin.y, rect->right + target.origin.x,
            rect->bottom + target.origin.y };
        // Narrows the context's clips to the rectangle, or keeps them whole for DT_NOCLIP. With no
        // area left the list is empty and nothing is drawn, but the height is still returned.
        for (RECT const& clip : ClipRects(*context, target)) {
            RECT const inside = (format & DT_NOCLIP) != 0 ? clip : plat::pixels::Intersect(clip, box);
            if (!plat::pixels::IsEmpty(inside))
                clips.push_back(inside);
        }
    }
    Painter painter(*context, target, *font, std::move(clips));
    int const lineHeight = painter.Metrics().tmHeight;
    bool const singleLine = (format & DT_SINGLELINE) != 0;
    auto const lines = shown.text.empty()
        ? std::vector<Line> {}
        : BreakLines(painter, shown.text, rect->right - rect->left, (format & DT_WORDBREAK) != 0 && !singleLine, singleLine);
    int const height = static_cast<int>(lines.size()) * lineHeight;

    if (calculate) {
        int widest = 0;
        for (Line const& line : lines)
            widest = std::max(widest, line.width);
        // Left and top stay as given; the right edge follows the widest line, so it can shrink or
        // pass the box.
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int top = rect->top;
    if (singleLine && (format & DT_VCENTER) != 0)
        top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    else if (singleLine && (format & DT_BOTTOM) != 0)
        top = rect->bottom - lineHeight;
    for (Line const& line : lines) {
        int x = rect->left;
        // A line wider than the box gets a negative offset and overhangs both sides; centring wins
        // over DT_RIGHT when both are set.
        if ((format & DT_CENTER) != 0)
            x = rect->left + (rect->right - rect->left - line.width) / 2;
        else if ((format & DT_RIGHT) != 0)
            x = rect->right - line.width;
        // line.start serves twice: it cuts the line from the text and tells the run where its
        // marks begin.
        painter.Draw(Run { std::string_view(shown.text).substr(line.start, line.length), &shown.underlined, line.start }, x, top);
        top += lineHeight;
    }
    Drawn(target);
    return top - rect->top;
}
