#pragma once
// The records of the font family: styles, glyphs, kerning pairs, the descriptor that a
// font knows itself by, and the options and alignment of drawn text.

#include "framework/core/BasicSet.h"
#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/core/String.h"
#include "framework/graphics/Colour.h"

#include <cstdint>

namespace Ravo::Omk {

struct FontStyle {
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t antialiased = 0;
    // Carried and compared with the style; it means nothing to the font system.
    std::uint32_t value = 0;

    bool operator==(FontStyle const&) const = default;
};

// Character set codes.
namespace FontCharacterSet {
inline constexpr std::int32_t kArabic = 1;
inline constexpr std::int32_t kAnsi = 2;
inline constexpr std::int32_t kBaltic = 3;
inline constexpr std::int32_t kChineseBig5 = 4;
inline constexpr std::int32_t kOther = 5;
inline constexpr std::int32_t kRussian = 6;
inline constexpr std::int32_t kEastEuropean = 7;
inline constexpr std::int32_t kGreek = 8;
inline constexpr std::int32_t kHebrew = 9;
inline constexpr std::int32_t kShiftJis = 10;
inline constexpr std::int32_t kSymbol = 11;
inline constexpr std::int32_t kThai = 12;
inline constexpr std::int32_t kTurkish = 13;
inline constexpr std::int32_t kVietnamese = 14;
}

struct GlyphDescriptor {
    std::uint32_t code = 0;
    // A: from the pen to the ink.
    std::int32_t leadingBearing = 0;
    // C: from the end of the ink to the next pen position.
    std::int32_t trailingBearing = 0;
    // B: the ink's width.
    std::uint32_t width = 0;
    // The ink box relative to the origin; while attached to a rendered atlas, the cell.
    Rect rect;
    // The advance; while attached to a rendered atlas, the step to the next glyph's cell.
    Point increment;

    bool operator==(GlyphDescriptor const& other) const;
};

struct GlyphDescriptorSort {
    bool operator()(GlyphDescriptor const& a, GlyphDescriptor const& b) const { return a.code < b.code; }
};

struct KerningPair {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    // Pixels added between the two.
    std::int32_t amount = 0;

    bool operator==(KerningPair const&) const = default;
};

struct KerningPairSort {
    bool operator()(KerningPair const& a, KerningPair const& b) const
    {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    }
};

using GlyphSet = BasicSet<GlyphDescriptor, GlyphDescriptorSort>;
using KerningSet = BasicSet<KerningPair, KerningPairSort>;

// Two colours are the same colour when the low 24 bits of their values and their
// models agree.
bool SameColour(Colour const& a, Colour const& b);

struct FontDescriptor {
    // The face name that was asked for.
    String name;
    // The cell height plus the external leading.
    std::int32_t lineHeight = 0;
    std::int32_t ascent = 0;
    std::int32_t descent = 0;
    std::int32_t internalLeading = 0;
    std::int32_t externalLeading = 0;
    std::int32_t averageWidth = 0;
    std::int32_t maxWidth = 0;
    std::uint8_t fixedPitch = 0;
    FontStyle style;
    std::int32_t characterSet = FontCharacterSet::kAnsi;
    std::uint32_t firstCharacter = 0;
    std::uint32_t lastCharacter = 0;
    std::int32_t atlasColourModel = 0;
    std::int32_t atlasDepth = 0;
    Colour textColour;
    Colour backgroundColour;
    GlyphSet glyphs;
    KerningSet kerningPairs;

    // Names by String::Compare, colours by SameColour, everything else field by field.
    bool operator==(FontDescriptor const& other) const;
};

struct TextOptions {
    // Added before every character of a run but the first.
    std::int32_t characterSpacing = 0;
    // Added to the line pitch of text in a box.
    std::int32_t lineSpacing = 0;
    // The atlas's colour key is used while glyph cells are copied.
    std::uint8_t transparent = 0;
};

struct TextAlignment {
    static constexpr std::uint32_t kLeft = 0;
    static constexpr std::uint32_t kRight = 1;
    static constexpr std::uint32_t kCentre = 2;
    static constexpr std::uint32_t kMidpoint = 3;
    static constexpr std::uint32_t kTop = 0;
    static constexpr std::uint32_t kBottom = 1;
    static constexpr std::uint32_t kMiddle = 2;
    static constexpr std::uint32_t kBaseline = 3;

    std::uint32_t horizontal = kLeft;
    std::uint32_t vertical = kTop;
};

}
