#pragma once
// A face at one size and rendering: its text metrics, its glyphs by ANSI code (rendered
// once, then kept) and its kerning pairs.

#include "fonts/Matcher.h"

#include <win32/gdi.h>

#include <array>
#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

namespace plat::fonts {

// A glyph's coverage, clipped to the cell (ascent above to descent below the baseline).
struct Glyph {
    int advance = 0;
    // Ink box: left from the pen, top above the baseline; empty for a blank glyph.
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

struct StrikeRequest {
    FaceFile file;
    // As CreateFontA takes them.
    int height = 0;
    int width = 0;
    bool bold = false;
    bool italic = false;
    bool monochrome = false;
    auto operator<=>(StrikeRequest const& other) const
    {
        return std::tie(file.path, file.index, height, width, bold, italic, monochrome)
            <=> std::tie(other.file.path, other.file.index, other.height, other.width, other.bold, other.italic, other.monochrome);
    }
    bool operator==(StrikeRequest const& other) const { return (*this <=> other) == 0; }
};

class Strike {
public:
    // Shared by every font of the same request; null when the face cannot be opened.
    static std::shared_ptr<Strike> Open(StrikeRequest const& request);
    ~Strike();
    Strike(Strike const&) = delete;
    Strike& operator=(Strike const&) = delete;

    // The metrics without the request's weight, slant and underline, which the font adds.
    TEXTMETRICA const& Metrics() const { return m_metrics; }
    Glyph const& GlyphOf(unsigned char code);
    std::vector<KERNINGPAIR> const& KerningPairs();
    // The underline's top below the baseline and its thickness, in pixels.
    int UnderlineOffset() const { return m_underlineOffset; }
    int UnderlineThickness() const { return m_underlineThickness; }

private:
    struct Face;
    // Two codes that the face kerns, with the amount in font units.
    struct KernedPair {
        unsigned first = 0;
        unsigned second = 0;
        long amount = 0;
    };
    explicit Strike(std::unique_ptr<Face> face);
    std::vector<KernedPair> const& KernedPairs() const;
    bool Size(StrikeRequest const& request);
    unsigned GlyphIndex(unsigned char code) const;
    Glyph Render(unsigned char code) const;

    std::unique_ptr<Face> m_face;
    bool m_symbol = false;
    bool m_emboldened = false;
    bool m_slanted = false;
    bool m_monochrome = false;
    TEXTMETRICA m_metrics {};
    int m_underlineOffset = 0;
    int m_underlineThickness = 1;
    std::array<std::optional<Glyph>, 256> m_glyphs;
    std::optional<std::vector<KERNINGPAIR>> m_kerning;
};

}
