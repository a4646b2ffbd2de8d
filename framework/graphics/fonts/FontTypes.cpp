/*
 * Equality of glyphs, colours and whole font descriptors is decided here, exactly and without
 * tolerance. The descriptor's test rests on the other two, so a change to either also changes
 * which descriptors match.
 */
#include "framework/graphics/fonts/FontTypes.h"

#include <algorithm>

namespace Ravo::Omk {

bool GlyphDescriptor::operator==(GlyphDescriptor const& other) const
{
    // An attached atlas rewrites rect and increment, so a glyph can differ from its own earlier
    // copy while its font is attached.
    return code == other.code && leadingBearing == other.leadingBearing && trailingBearing == other.trailingBearing
        && width == other.width && rect.left == other.rect.left && rect.top == other.rect.top && rect.right == other.rect.right
        && rect.bottom == other.rect.bottom && increment == other.increment;
}

bool SameColour(Colour const& a, Colour const& b)
{
    // 0xFF102030 and 0x00102030 match under one model; equal values under different models do not.
    return (a.value & 0xFFFFFF) == (b.value & 0xFFFFFF) && a.colourModel == b.colourModel;
}

bool FontDescriptor::operator==(FontDescriptor const& other) const
{
    // The sizes are compared before std::equal, which gets no end for its second range and would
    // read past a shorter one.
    return name.Compare(other.name) == 0 && lineHeight == other.lineHeight && ascent == other.ascent
        && descent == other.descent && internalLeading == other.internalLeading && externalLeading == other.externalLeading
        && averageWidth == other.averageWidth && maxWidth == other.maxWidth && fixedPitch == other.fixedPitch
        && style == other.style && characterSet == other.characterSet && firstCharacter == other.firstCharacter
        && lastCharacter == other.lastCharacter && atlasColourModel == other.atlasColourModel && atlasDepth == other.atlasDepth
        && SameColour(textColour, other.textColour) && SameColour(backgroundColour, other.backgroundColour)
        && glyphs.size() == other.glyphs.size() && std::equal(glyphs.begin(), glyphs.end(), other.glyphs.begin())
        && kerningPairs.size() == other.kerningPairs.size()
        && std::equal(kerningPairs.begin(), kerningPairs.end(), other.kerningPairs.begin());
}

}
