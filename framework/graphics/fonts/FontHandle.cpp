/*
 * Answers questions about one font from its descriptor: metrics, glyph cells, kerning and the size
 * of an atlas for the glyphs. Most getters are plain reads of m_descriptor, which GetDescriptor
 * hands out by reference so that it can be filled or changed after construction. The per-glyph
 * getters go through the virtual FindGlyph and turn a missing glyph into zeros. The container is
 * remembered as an untyped pointer and is not owned.
 */
#include "framework/graphics/fonts/FontHandle.h"

#include <algorithm>
#include <limits>

namespace Ravo::Omk {

namespace {

constexpr std::uint32_t kDefaultAtlasWidth = 640;

}

FontHandle::FontHandle(ResourceEngine* engine)
    : ResourceHandle(engine)
{
}

FontHandle::FontHandle(ResourceEngine* engine, Path const& path)
    : ResourceHandle(engine)
    , m_path(path)
{
}

FontHandle::~FontHandle() = default;

void FontHandle::Update() { }

GlyphDescriptor* FontHandle::FindGlyph(std::uint32_t code)
{
    // Only the code matters for the lookup. The result points into the set, so a caller must not
    // change its code, which would break the set's order, nor use it after the glyph is removed.
    GlyphDescriptor key;
    key.code = code;
    auto const found = m_descriptor.glyphs.find(key);
    // The set orders by code only, so the rest of an element may change in place.
    return found == m_descriptor.glyphs.end() ? nullptr : const_cast<GlyphDescriptor*>(&*found);
}

FontDescriptor& FontHandle::GetDescriptor()
{
    return m_descriptor;
}

Point FontHandle::GetAtlasSize(std::uint32_t width, std::uint32_t height)
{
    FontDescriptor const& font = m_descriptor;
    std::int64_t const lineHeight = font.lineHeight;
    // No glyphs, a given width below maxWidth or a given height below one line is refused before
    // any layout.
    if (font.glyphs.empty() || (width != 0 && width < std::int64_t(font.maxWidth))
        || (height != 0 && height < lineHeight))
        return Point();
    std::uint64_t atlasWidth = kDefaultAtlasWidth;
    if (width != 0) {
        atlasWidth = width;
    } else if (height != 0) {
        // The first guess is the area of all codes at average width, divided by the height. Codes
        // 32 to 127 (96 with both ends counted), average width 8, line height 16 and height 64
        // give 96 * 8 * 16 / 64 = 192.
        std::uint64_t const codes = std::uint64_t(font.lastCharacter) - font.firstCharacter + 1;
        atlasWidth = codes * std::uint32_t(font.averageWidth) * std::uint32_t(font.lineHeight) / height;
        atlasWidth = std::min<std::uint64_t>(atlasWidth, std::numeric_limits<std::int32_t>::max());
    }
    // Only a free width with a given height may be widened and tried again; in the other cases one
    // layout pass decides.
    bool const fitHeight = width == 0 && height != 0;
    while (true) {
        std::uint64_t x = 0;
        std::int64_t used = lineHeight;
        std::uint64_t smallestOverflow = std::uint32_t(font.maxWidth);
        bool tooHigh = false;
        for (auto const& glyph : font.glyphs) {
            if (glyph.code < font.firstCharacter || glyph.code > font.lastCharacter)
                continue;
            if (x + glyph.width <= atlasWidth) {
                x += glyph.width;
                continue;
            }
            // A glyph that would cross the right edge starts the next row: at width 640 with x at
            // 636, a glyph of width 10 overflows by 6 and leaves x at 10. The smallest overflow is
            // the least widening that changes the layout; anything less would wrap at the same
            // glyphs and be too high again.
            smallestOverflow = std::min<std::uint64_t>(smallestOverflow, x + glyph.width - atlasWidth);
            used += lineHeight;
            x = glyph.width;
            if (fitHeight && used > height) {
                tooHigh = true;
                break;
            }
        }
        if (!fitHeight) {
            // With a given width the atlas may not grow sideways, so passing the given height ends
            // in (0, 0).
            if (height != 0 && used > height)
                return Point();
            return Point(std::int32_t(atlasWidth), std::int32_t(used));
        }
        if (!tooHigh)
            return Point(std::int32_t(atlasWidth), std::int32_t(used));
        // Every retry widens by at least a pixel, so all glyphs end up on one row.
        atlasWidth += std::max<std::uint64_t>(smallestOverflow, 1);
    }
}

std::int32_t FontHandle::GetLineHeight() { return m_descriptor.lineHeight; }
std::int32_t FontHandle::GetAscent() { return m_descriptor.ascent; }
std::int32_t FontHandle::GetDescent() { return m_descriptor.descent; }
std::int32_t FontHandle::GetInternalLeading() { return m_descriptor.internalLeading; }
std::int32_t FontHandle::GetExternalLeading() { return m_descriptor.externalLeading; }
std::int32_t FontHandle::GetAverageWidth() { return m_descriptor.averageWidth; }
std::int32_t FontHandle::GetMaxWidth() { return m_descriptor.maxWidth; }
bool FontHandle::IsFixedPitch() { return m_descriptor.fixedPitch != 0; }
bool FontHandle::IsBold() { return m_descriptor.style.bold != 0; }
bool FontHandle::IsItalic() { return m_descriptor.style.italic != 0; }
bool FontHandle::IsUnderlined() { return m_descriptor.style.underline != 0; }
bool FontHandle::IsAntialiased() { return m_descriptor.style.antialiased != 0; }
FontStyle const* FontHandle::GetStyle() { return &m_descriptor.style; }
std::int32_t FontHandle::GetCharacterSet() { return m_descriptor.characterSet; }
std::uint32_t FontHandle::GetFirstCharacter() { return m_descriptor.firstCharacter; }
std::uint32_t FontHandle::GetLastCharacter() { return m_descriptor.lastCharacter; }
std::int32_t FontHandle::GetAtlasColourModel() { return m_descriptor.atlasColourModel; }
std::int32_t FontHandle::GetAtlasDepth() { return m_descriptor.atlasDepth; }
Colour const* FontHandle::GetTextColour() { return &m_descriptor.textColour; }
Colour const* FontHandle::GetBackgroundColour() { return &m_descriptor.backgroundColour; }

bool FontHandle::GetName(String& name)
{
    // Skips the copy when the caller passes the descriptor's own name, which GetDescriptor makes
    // reachable.
    if (&name != &m_descriptor.name)
        name.Assign(m_descriptor.name);
    return true;
}

std::int32_t FontHandle::GetKerning(std::uint32_t first, std::uint32_t second)
{
    auto const found = m_descriptor.kerningPairs.find(KerningPair { first, second, 0 });
    return found == m_descriptor.kerningPairs.end() ? 0 : found->amount;
}

std::uint32_t FontHandle::GetGlyphWidth(std::uint32_t code)
{
    GlyphDescriptor const* glyph = FindGlyph(code);
    return glyph == nullptr ? 0 : glyph->width;
}

std::int32_t FontHandle::GetLeadingBearing(std::uint32_t code)
{
    GlyphDescriptor const* glyph = FindGlyph(code);
    return glyph == nullptr ? 0 : glyph->leadingBearing;
}

std::int32_t FontHandle::GetTrailingBearing(std::uint32_t code)
{
    GlyphDescriptor const* glyph = FindGlyph(code);
    return glyph == nullptr ? 0 : glyph->trailingBearing;
}

Rect FontHandle::GetGlyphRect(std::uint32_t code)
{
    GlyphDescriptor const* glyph = FindGlyph(code);
    return glyph == nullptr ? Rect() : glyph->rect;
}

Point FontHandle::GetGlyphIncrement(std::uint32_t code)
{
    GlyphDescriptor const* glyph = FindGlyph(code);
    return glyph == nullptr ? Point() : glyph->increment;
}

bool FontHandle::GetPath(Path& path)
{
    return path.Assign(m_path);
}

bool FontHandle::SetContainer(void* container)
{
    // ClearContainer is virtual, so an override runs while the old container is still set.
    if (m_container != nullptr)
        ClearContainer();
    m_container = container;
    return true;
}

bool FontHandle::ClearContainer()
{
    m_container = nullptr;
    return true;
}

void* FontHandle::GetContainer()
{
    return m_container;
}

}
