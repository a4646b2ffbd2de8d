/*
 * Opens scalable faces through FreeType and turns them into sized strikes that measure, render and
 * kern text by single-byte code. Open returns a live strike of an equal request, or else borrows a
 * shared FT_Face, gives the new strike a size object and lets Size work out scale and metrics.
 * Glyphs and kerning pairs are made on first use and kept in the strike. Strikes of one face share
 * its active size and glyph slot, so Face::Current must run before anything that depends on the
 * size.
 */
#include "fonts/Strike.h"

#include "core/CodePage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>

namespace plat::fonts {

namespace {

FT_Library Library()
{
    // Kept for the life of the process: faces may outlive any owner of the library.
    static FT_Library const library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// Weak references let a strike go with its last font, while a request made during its life still
// finds it.
std::map<StrikeRequest, std::weak_ptr<Strike>>& Strikes()
{
    // Never destroyed (core/Process.h).
    static auto& strikes = *new std::map<StrikeRequest, std::weak_ptr<Strike>>;
    return strikes;
}

int Round(double value)
{
    return static_cast<int>(std::lround(value));
}

// A height of 0 asks for the default cell.
constexpr int kDefaultCell = 16;

}

namespace {

// Size objects that strikes have left, by face. A new size object runs the face's font
// program before its first glyph; one taken back only sets its new size.
std::map<FT_Face, std::vector<FT_Size>>& SpareSizes()
{
    static auto& spare = *new std::map<FT_Face, std::vector<FT_Size>>;
    return spare;
}

}

// An open face file, shared by the strikes of every size; each strike has its own size
// object, which it makes current before it loads a glyph.
struct Strike::Face {
    FT_Face face = nullptr;
    FT_Size size = nullptr;
    ~Face()
    {
        // The size object is handed on, not freed. The FT_Face stays open in OpenFace, so the
        // spare remains valid for the next strike of this face.
        if (size != nullptr)
            SpareSizes()[face].push_back(size);
    }
    // Gives this strike a size object, preferring one left behind. It may still carry the former
    // strike's scale, so Strike::Size must set a new one before use.
    bool TakeSize()
    {
        std::vector<FT_Size>& spare = SpareSizes()[face];
        if (spare.empty())
            return FT_New_Size(face, &size) == 0;
        size = spare.back();
        spare.pop_back();
        return true;
    }
    FT_Face Current() const
    {
        // Another strike of the same face may have made its own size current since the last call;
        // without this, glyphs would load at that size.
        FT_Activate_Size(size);
        return face;
    }
};

namespace {

// Faces stay open once opened: there are only as many as fonts are installed.
FT_Face OpenFace(FaceFile const& file)
{
    static auto& faces = *new std::map<std::pair<std::string, int>, FT_Face>;
    auto const key = std::make_pair(file.path, file.index);
    auto const found = faces.find(key);
    if (found != faces.end())
        return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), file.path.c_str(), file.index, &face) != 0)
        face = nullptr;
    else if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        face = nullptr;
    }
    // Failures are stored as null too, so a file that did not open is not tried again.
    faces.emplace(key, face);
    return face;
}

}

std::shared_ptr<Strike> Strike::Open(StrikeRequest const& request)
{
    auto& strikes = Strikes();
    auto const found = strikes.find(request);
    if (found != strikes.end()) {
        // An entry whose strike has gone fails to lock; a new strike then replaces it below.
        if (auto strike = found->second.lock())
            return strike;
    }
    if (Library() == nullptr || request.file.path.empty())
        return nullptr;
    auto face = std::make_unique<Face>();
    face->face = OpenFace(request.file);
    if (face->face == nullptr || !face->TakeSize())
        return nullptr;
    std::shared_ptr<Strike> strike(new Strike(std::move(face)));
    if (!strike->Size(request))
        return nullptr;
    // Requests that have gone leave their entries behind; drop those now and then.
    std::erase_if(strikes, [](auto const& entry) { return entry.second.expired(); });
    strikes[request] = strike;
    return strike;
}

Strike::Strike(std::unique_ptr<Face> face)
    : m_face(std::move(face))
{
}

Strike::~Strike() = default;

// Sets the scale and derives the metrics, in pixels, from the face's tables. It must succeed
// before the strike is handed out, as Render clips to the ascent and descent set here. False means
// no usable character map, an empty cell or a size FreeType refused.
bool Strike::Size(StrikeRequest const& request)
{
    FT_Face const face = m_face->Current();
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        // A symbol face has no Unicode map; GlyphIndex then looks codes up in the symbol range.
        if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) != 0)
            return false;
        m_symbol = true;
    }
    // A style is synthesised just where the face lacks it, so a bold file is not thickened twice.
    m_emboldened = request.bold && !request.file.bold;
    m_slanted = request.italic && !request.file.italic;
    m_monochrome = request.monochrome;

    double const unitsPerEm = face->units_per_EM;
    auto const* os2 = static_cast<TT_OS2 const*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    auto const* hhea = static_cast<TT_HoriHeader const*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    // FreeType marks a missing OS/2 table with version 0xFFFF. Without usable values the face's
    // own ascender and descender serve; the descender is negative below the baseline, hence the
    // sign change.
    bool const hasOs2 = os2 != nullptr && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0;
    double const winAscent = hasOs2 ? os2->usWinAscent : face->ascender;
    double const winDescent = hasOs2 ? os2->usWinDescent : -face->descender;
    if (unitsPerEm <= 0 || winAscent + winDescent <= 0)
        return false;

    // A cell height scales the face's cell to it; a character height is the em.
    int const height = request.height == 0 ? kDefaultCell : request.height;
    double em = 0;
    int ascent = 0;
    int descent = 0;
    if (height > 0) {
        // With 2048 units per em, ascent 1854 and descent 434, a height of 16 gives an em of 16 *
        // 2048 / 2288 = 14.32, ascent 13 and descent 3. The descent is the remainder, so rounding
        // cannot change the requested height.
        em = height * unitsPerEm / (winAscent + winDescent);
        ascent = Round(winAscent * height / (winAscent + winDescent));
        descent = height - ascent;
    } else {
        // For the same face, -16 gives an em of 16, ascent 14 and descent 3: a cell of 17, taller
        // than the em.
        em = -static_cast<double>(height);
        ascent = Round(winAscent * em / unitsPerEm);
        descent = Round(winDescent * em / unitsPerEm);
    }
    em = std::max(em, 1.0);
    double emX = em;
    // A requested width stretches the horizontal scale by the face's average width; when that is
    // unknown, the glyphs keep their proportions.
    double const averageUnits = hasOs2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : 0;
    if (request.width > 0 && averageUnits > 0)
        emX = std::max(request.width * unitsPerEm / averageUnits, 1.0);
    // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so the em goes in as pixels.
    if (FT_Set_Char_Size(face, std::lround(emX * 64), std::lround(em * 64), 72, 72) != 0)
        return false;

    TEXTMETRICA& metrics = m_metrics;
    metrics.tmAscent = ascent;
    metrics.tmDescent = descent;
    metrics.tmHeight = ascent + descent;
    metrics.tmInternalLeading = std::max(0, metrics.tmHeight - Round(em));
    if (hhea != nullptr) {
        // The line gap counts just so far as the Windows cell has not already taken it up: a gap
        // of 67 with a cell 88 units taller than hhea's gives -21, reported as 0.
        double const gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        metrics.tmExternalLeading = std::max(0, Round(gap * em / unitsPerEm));
        metrics.tmMaxCharWidth = Round(hhea->advance_Width_Max * emX / unitsPerEm);
    }
    if (request.width > 0)
        metrics.tmAveCharWidth = request.width;
    else if (averageUnits > 0)
        metrics.tmAveCharWidth = Round(averageUnits * emX / unitsPerEm);
    else
        metrics.tmAveCharWidth = GlyphOf('x').advance;
    metrics.tmMaxCharWidth = std::max(metrics.tmMaxCharWidth, metrics.tmAveCharWidth);
    metrics.tmWeight = FW_NORMAL;
    metrics.tmDigitizedAspectX = 96;
    metrics.tmDigitizedAspectY = 96;
    metrics.tmFirstChar = 0x20;
    metrics.tmLastChar = 0xFF;
    metrics.tmDefaultChar = 0x1F;
    metrics.tmBreakChar = 0x20;
    // The bit's name is the reverse of its meaning in GDI: TMPF_FIXED_PITCH set means variable
    // pitch.
    metrics.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH);
    metrics.tmCharSet = m_symbol ? SYMBOL_CHARSET : ANSI_CHARSET;

    m_underlineThickness = std::max(1, Round(face->underline_thickness * em / unitsPerEm));
    // FreeType gives the centre of the underline, so half the thickness is taken off to reach its
    // top.
    int const underlineTop = Round(-face->underline_position * em / unitsPerEm) - m_underlineThickness / 2;
    // Keeps the line below the baseline and, where the descent has room, inside the cell. The
    // inner max keeps the upper bound from falling under 1, which std::clamp requires.
    m_underlineOffset = std::clamp(underlineTop, 1, std::max(1, descent - m_underlineThickness));
    return true;
}

unsigned Strike::GlyphIndex(unsigned char code) const
{
    // Symbol faces place their codes from 0xF000, so 0x41 is looked up as 0xF041.
    FT_ULong const character = m_symbol ? 0xF000u + code : AnsiToUnicode(code);
    return FT_Get_Char_Index(m_face->face, character);
}

// Renders on first use. The reference stays valid for the strike's life, because slots are fixed
// in the array and filled once; a failed render is kept as a blank glyph.
Glyph const& Strike::GlyphOf(unsigned char code)
{
    auto& slot = m_glyphs[code];
    if (!slot)
        slot = Render(code);
    return *slot;
}

Glyph Strike::Render(unsigned char code) const
{
    FT_Face const face = m_face->Current();
    // The load target must agree with the render mode below, since hinting differs between
    // monochrome and grey.
    FT_Int32 const flags = FT_LOAD_DEFAULT | (m_monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    Glyph glyph;
    // A code without a glyph draws the face's default glyph.
    if (FT_Load_Glyph(face, GlyphIndex(code), flags) != 0 && FT_Load_Glyph(face, 0, flags) != 0)
        return glyph;
    FT_GlyphSlot const slot = face->glyph;
    if (m_emboldened)
        FT_GlyphSlot_Embolden(slot);
    if (m_slanted)
        FT_GlyphSlot_Oblique(slot);
    // Rounds 1/64 pixels to whole ones: 480 (7.5) becomes 8. Taken after emboldening, which widens
    // the advance, and before rendering, so a glyph that fails to render still moves the pen.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, m_monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) != 0)
        return glyph;
    FT_Bitmap const& bitmap = slot->bitmap;
    int const width = static_cast<int>(bitmap.width);
    // Ink outside the cell is cut off, as the face's clipping box asks.
    int const firstRow = std::max(0, slot->bitmap_top - m_metrics.tmAscent);
    // With ascent 13 and descent 3, a bitmap of 20 rows whose top is 14 keeps rows 1 to 16, and
    // glyph.top becomes 13.
    int const endRow = std::min(static_cast<int>(bitmap.rows), slot->bitmap_top + m_metrics.tmDescent);
    if (width == 0 || endRow <= firstRow)
        return glyph;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top - firstRow;
    glyph.width = width;
    glyph.rows = endRow - firstRow;
    glyph.coverage.reserve(static_cast<std::size_t>(glyph.width) * glyph.rows);
    for (int row = 0; row < glyph.rows; ++row) {
        // Source rows are pitch bytes apart and may be padded; the coverage is packed at width
        // bytes a row, the stride Painter::Draw gives the mask.
        unsigned char const* source = bitmap.buffer + static_cast<long>(row + firstRow) * bitmap.pitch;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
            glyph.coverage.insert(glyph.coverage.end(), source, source + width);
            continue;
        }
        for (int column = 0; column < width; ++column)
            glyph.coverage.push_back((source[column >> 3] >> (7 - (column & 7))) & 1 ? 255 : 0);
    }
    return glyph;
}

std::vector<Strike::KernedPair> const& Strike::KernedPairs() const
{
    // Which pairs a face kerns does not depend on the size, so every pair of the code
    // range is asked for once per face (faces stay open), by its unscaled amount.
    static auto& known = *new std::map<std::pair<FT_Face, bool>, std::vector<KernedPair>>;
    FT_Face const face = m_face->face;
    // The symbol flag is part of the key because it changes which glyph a code maps to.
    auto const key = std::make_pair(face, m_symbol);
    auto const found = known.find(key);
    if (found != known.end())
        return found->second;
    std::vector<KernedPair> pairs;
    if (FT_HAS_KERNING(face)) {
        unsigned indices[256] {};
        for (unsigned code = m_metrics.tmFirstChar; code <= m_metrics.tmLastChar; ++code)
            indices[code] = GlyphIndex(static_cast<unsigned char>(code));
        for (unsigned first = m_metrics.tmFirstChar; first <= m_metrics.tmLastChar; ++first) {
            for (unsigned second = m_metrics.tmFirstChar; second <= m_metrics.tmLastChar; ++second) {
                FT_Vector amount {};
                // Index 0 is the default glyph, so codes the face lacks get no kerning.
                if (indices[first] != 0 && indices[second] != 0
                    && FT_Get_Kerning(face, indices[first], indices[second], FT_KERNING_UNSCALED, &amount) == 0
                    && amount.x != 0)
                    pairs.push_back(KernedPair { first, second, amount.x });
            }
        }
    }
    // Map nodes do not move, so the reference survives later insertions for other faces.
    return known.emplace(key, std::move(pairs)).first->second;
}

std::vector<KERNINGPAIR> const& Strike::KerningPairs()
{
    if (m_kerning)
        return *m_kerning;
    m_kerning.emplace();
    // Scaled as FreeType scales a kerning amount for the size (FT_KERNING_DEFAULT): to
    // the size, then down for small sizes, to whole pixels.
    FT_Size_Metrics const& size = m_face->Current()->size->metrics;
    for (KernedPair const& pair : KernedPairs()) {
        FT_Pos amount = FT_MulFix(pair.amount, size.x_scale);
        // With 2048 units per em at 16 pixels, -152 units scale to -76 (1/64 pixel), then by 16/25
        // to -49, which rounds to -64: one pixel closer. Amounts that round to 0 are left out.
        if (size.x_ppem < 25)
            amount = FT_MulDiv(amount, size.x_ppem, 25);
        amount = (amount + 32) & -64;
        int const pixels = static_cast<int>(amount / 64);
        if (pixels != 0)
            m_kerning->push_back(KERNINGPAIR { static_cast<WORD>(pair.first), static_cast<WORD>(pair.second), pixels });
    }
    return *m_kerning;
}

}
