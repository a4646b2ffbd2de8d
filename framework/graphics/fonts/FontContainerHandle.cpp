/*
 * Measures, breaks and draws text by copying glyph cells from the container's graphic to a target.
 * DrawText splits a range into lines with FitText, works out where the first line is anchored and
 * passes each line to DrawTextLine, which applies the alignment and blits the glyphs. All of them
 * need an attached font, which AttachFont links to both the graphic and this handle. Widths follow
 * one rule throughout: bearings, character spacing and kerning count between characters, not at
 * the outer ends of a line.
 */
#include "framework/graphics/fonts/FontContainerHandle.h"

#include "framework/core/Error.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/fonts/FontContainerGraphic.h"
#include "framework/graphics/fonts/FontErrors.h"
#include "framework/graphics/fonts/FontHandle.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace Ravo::Omk {

namespace {

// The cast keeps bytes above 127 positive: where char is signed, 0xE9 would otherwise become a
// huge code instead of 233.
std::uint32_t CodeAt(String const& text, std::uint32_t index)
{
    return static_cast<unsigned char>(text.At(index));
}

// std::isspace is undefined for negative values other than EOF, hence the cast.
bool IsSpaceAt(String const& text, std::uint32_t index)
{
    return std::isspace(static_cast<unsigned char>(text.At(index))) != 0;
}


}

// Takes over the graphic, which must not be null because later calls use it unchecked.
FontContainerHandle::FontContainerHandle(ResourceEngine* engine, std::unique_ptr<FontContainerGraphic> graphic)
    : ResourceHandle(engine)
    , m_graphic(std::move(graphic))
{
}

FontContainerHandle::~FontContainerHandle() = default;

FontHandle* FontContainerHandle::Font()
{
    if (m_font == nullptr)
        ReportFailure(FontEngineError::kNoFontAttached);
    return m_font;
}

// Leaves out the first glyph's leading bearing and the last one's trailing bearing. Widths 10 and
// 8 with trailing 1, kerning -1, leading 2 and no spacing give 10 + 0 + 2 + 8 = 20. Characters
// without a glyph add nothing. The range is not checked here, so the caller keeps it within the
// text.
Point FontContainerHandle::MeasureText(String const& text, std::uint32_t start, std::uint32_t count, TextOptions const& options)
{
    FontHandle* const font = Font();
    if (font == nullptr)
        return Point();
    std::int32_t width = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t const code = CodeAt(text, start + i);
        GlyphDescriptor const* glyph = font->FindGlyph(code);
        if (glyph == nullptr)
            continue;
        if (i > 0)
            width += glyph->leadingBearing + options.characterSpacing;
        width += std::int32_t(glyph->width);
        if (i + 1 < count)
            width += glyph->trailingBearing + font->GetKerning(code, CodeAt(text, start + i + 1));
    }
    return Point(width, font->GetLineHeight());
}

Point FontContainerHandle::MeasureText(String const& text, TextOptions const& options)
{
    return MeasureText(text, 0, text.Length(), options);
}

// Returns the index of the last character that fits, or start - 1 when none does, which is -1 for
// start 0. With three glyphs 10 wide, no bearings and a maximum of 25, the third makes 30, so the
// answer is start + 1. It looks as far as the end of the text, so callers with a shorter range
// must limit the result.
std::int32_t FontContainerHandle::FitText(String const& text, std::uint32_t start, std::uint32_t maximumWidth,
    TextOptions const& options)
{
    FontHandle* const font = Font();
    std::int32_t const none = std::int32_t(start) - 1;
    if (font == nullptr || start >= text.Length())
        return none;
    std::int32_t width = 0;
    GlyphDescriptor const* previous = nullptr;
    for (std::uint32_t i = 0; start + i < text.Length(); ++i) {
        std::uint32_t const code = CodeAt(text, start + i);
        GlyphDescriptor const* glyph = font->FindGlyph(code);
        // The gap after a character is added only once the next one is reached, so a line's last
        // glyph is not charged for it.
        if (i > 0 && previous != nullptr)
            width += previous->trailingBearing + font->GetKerning(CodeAt(text, start + i - 1), code);
        if (glyph != nullptr) {
            if (i > 0)
                width += glyph->leadingBearing + options.characterSpacing;
            width += std::int32_t(glyph->width);
            if (std::uint32_t(width) > maximumWidth)
                return std::int32_t(start + i) - 1;
        }
        previous = glyph;
    }
    return std::int32_t(text.Length()) - 1;
}

bool FontContainerHandle::DrawTextLine(String const& text, std::uint32_t start, std::uint32_t count, Graphic* target,
    Point const& position, TextAlignment const& alignment, TextOptions const& options)
{
    FontHandle* const font = Font();
    if (font == nullptr)
        return false;
    // The position is an anchor: the alignment decides which point of the line lies on it, and p
    // becomes the top left corner.
    Point p = position;
    if (alignment.horizontal == TextAlignment::kRight)
        p.x -= MeasureText(text, start, count, options).x;
    else if (alignment.horizontal == TextAlignment::kCentre)
        p.x -= MeasureText(text, start, count, options).x / 2;
    if (alignment.vertical == TextAlignment::kBottom)
        p.y -= font->GetLineHeight();
    else if (alignment.vertical == TextAlignment::kMiddle)
        p.y -= font->GetLineHeight() / 2;
    else if (alignment.vertical == TextAlignment::kBaseline)
        p.y -= font->GetAscent();
    Point const size = target->GetSize();
    // A line below the target has nothing to draw, which counts as success.
    if (p.y > size.y)
        return true;
    m_graphic->ColourKeyEnabled(options.transparent != 0);
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t const code = CodeAt(text, start + i);
        GlyphDescriptor const* glyph = font->FindGlyph(code);
        if (glyph == nullptr)
            continue;
        std::int32_t const lead = i > 0 ? glyph->leadingBearing + options.characterSpacing : 0;
        std::int32_t advance = std::int32_t(glyph->width);
        if (i + 1 < count)
            advance += glyph->trailingBearing + font->GetKerning(code, CodeAt(text, start + i + 1));
        // Glyphs left of the target are not blitted, but the pen still moves: from -30 with lead 2
        // and advance 12 it goes to -16.
        if (p.x + lead + advance < 0) {
            p.x += lead + advance;
            continue;
        }
        if (p.x > size.x)
            break;
        p.x += lead;
        Rect const cell = glyph->rect;
        target->Blit(&p, m_graphic.get(), &cell, kRasterOpCopy);
        p.x += advance;
    }
    return true;
}

bool FontContainerHandle::DrawTextLine(String const& text, Graphic* target, Point const& position,
    TextAlignment const& alignment, TextOptions const& options)
{
    return DrawTextLine(text, 0, text.Length(), target, position, alignment, options);
}

bool FontContainerHandle::DrawText(String const& text, std::uint32_t start, std::uint32_t count, Graphic* target,
    Rect const& box, TextAlignment const& alignment, TextOptions const& options)
{
    FontHandle* const font = Font();
    if (font == nullptr)
        return false;
    // The loop below reads the character at start before it tests for the end, so an empty range
    // must not reach it.
    if (count == 0)
        return true;
    struct Line {
        std::int64_t start;
        std::int64_t end;
    };
    std::vector<Line> lines;
    std::int64_t const end = std::int64_t(start) + count;
    std::uint32_t const boxWidth = std::uint32_t(box.right - box.left);
    // Positions are signed and 64 bits wide because p may be one before b, which is -1 at the
    // start of the text.
    std::int64_t b = start;
    while (true) {
        // For "one two" with room for "one tw", p is 5 and the next character is inside a word.
        // The search goes back to the space at 3, trimming gives p = 2, and the next line starts
        // at 4. A word with no space before it on the line is cut where it stops fitting.
        std::int64_t p = FitText(text, std::uint32_t(b), boxWidth, options);
        if (p + 1 < end && !IsSpaceAt(text, std::uint32_t(p + 1))) {
            // The break falls inside a word: end the line before that word.
            std::int64_t space = p;
            while (space >= b && !IsSpaceAt(text, std::uint32_t(space)))
                --space;
            if (space >= b) {
                p = space;
                while (p >= b && IsSpaceAt(text, std::uint32_t(p)))
                    --p;
            }
        }
        // Not even one character fits: it goes on the line alone, so that every line
        // moves on through the text.
        if (p < b && !IsSpaceAt(text, std::uint32_t(b)))
            p = b;
        // FitText may run past the requested range, hence the limit. Where the range begins with
        // spaces, p can stay before b, which gives an empty line.
        lines.push_back(Line { b, std::min(p, end - 1) });
        std::int64_t next = p + 1;
        while (next < end && IsSpaceAt(text, std::uint32_t(next)))
            ++next;
        if (next >= end)
            break;
        b = next;
    }

    std::int32_t const lineHeight = font->GetLineHeight();
    std::int32_t const pitch = lineHeight + font->GetExternalLeading() + options.lineSpacing;
    // The last line has no gap after it: three lines of height 16 with a pitch of 18 take 16 + 2 *
    // 18 = 52.
    std::int32_t const total = lineHeight + (std::int32_t(lines.size()) - 1) * pitch;
    Point position;
    switch (alignment.horizontal) {
    case TextAlignment::kLeft:
        position.x = box.left;
        break;
    case TextAlignment::kRight:
        position.x = box.right;
        break;
    case TextAlignment::kCentre:
    case TextAlignment::kMidpoint:
        position.x = (box.left + box.right) / 2;
        break;
    default:
        break;
    }
    // DrawTextLine applies the vertical alignment again to each line, so this is the first line's
    // anchor, not its top. In a box from 0 to 100 with a total of 52 and height 16, bottom gives
    // 64 and the line is drawn from 48, ending the block at 100; middle gives 32 and draws from
    // 24, leaving 24 on either side.
    switch (alignment.vertical) {
    case TextAlignment::kTop:
        position.y = box.top;
        break;
    case TextAlignment::kBottom:
    case TextAlignment::kBaseline:
        position.y = box.bottom - total + lineHeight;
        break;
    case TextAlignment::kMiddle:
        position.y = (box.top + box.bottom) / 2 - std::int32_t(std::uint32_t(total) / 2) + std::int32_t(std::uint32_t(lineHeight) / 2);
        break;
    default:
        break;
    }
    // Copied by value before the clip is replaced, so that the target gets its own clip back after
    // the last line.
    Rect const saved = *target->ClipRect();
    target->ClipRect(&box);
    for (Line const& line : lines) {
        DrawTextLine(text, std::uint32_t(line.start), std::uint32_t(line.end - line.start + 1), target, position, alignment, options);
        position.y += pitch;
    }
    target->ClipRect(&saved);
    return true;
}

bool FontContainerHandle::DrawText(String const& text, Graphic* target, Rect const& box, TextAlignment const& alignment,
    TextOptions const& options)
{
    return DrawText(text, 0, text.Length(), target, box, alignment, options);
}

bool FontContainerHandle::ReservedOperation(void*, void*)
{
    return false;
}

bool FontContainerHandle::AttachFont(FontHandle* font)
{
    if (font == nullptr || font->EngineId() != EngineId())
        return ReportFailure(FontSystemError::kForeignFont);
    // The old font goes before the graphic is asked, so a refusal leaves the container with no
    // font.
    if (m_font != nullptr)
        DetachFont();
    if (!m_graphic->AttachFont(font))
        return ReportFailure(FontSystemError::kFontRefused);
    m_font = font;
    font->SetContainer(this);
    return true;
}

bool FontContainerHandle::DetachFont()
{
    // The font's link back to this container must be cleared while m_font still points to it; the
    // graphic is told even if no font was attached.
    if (m_font != nullptr)
        m_font->ClearContainer();
    m_font = nullptr;
    return m_graphic->DetachFont();
}

// Unlike Font, this reports nothing when no font is attached.
FontHandle* FontContainerHandle::GetFont()
{
    return m_font;
}

}
