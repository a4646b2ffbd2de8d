// Font creation, face matching, text metrics, glyph metrics and kerning on faces that
// Debian ships (DejaVu, Liberation).

#include "TextFixture.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>

namespace {

using namespace test;

// Each FIXED holds its fraction first and its whole part second, so { 0, 1 } is 1.0 and the matrix
// leaves glyphs unscaled and unrotated.
MAT2 const kIdentity { { 0, 1 }, { 0, 0 }, { 0, 0 }, { 0, 1 } };

// The sign of the height picks its meaning: above zero it is the whole cell, below zero the cell
// less its internal leading, and zero asks for the default.
struct SizeCase {
    char const* face;
    int height;
    BYTE quality;
};

class FontSizeTest : public TextTest, public testing::WithParamInterface<SizeCase> { };

TEST_P(FontSizeTest, MetricsAgreeWithEachOtherAndWithEveryGlyph)
{
    auto const [face, height, quality] = GetParam();
    ScopedFont const font(face, height, FW_NORMAL, quality);
    ASSERT_NE(font.handle, nullptr);
    Canvas canvas(4, 4);
    SelectObject(canvas.context, font.handle);
    TEXTMETRICA const metrics = MetricsOf(canvas.context);

    EXPECT_EQ(metrics.tmHeight, metrics.tmAscent + metrics.tmDescent);
    // A positive height must be met exactly, while for -40 the height less the internal leading
    // may be 39, 40 or 41.
    if (height >= 0)
        EXPECT_EQ(metrics.tmHeight, height == 0 ? 16 : height) << "a cell height, 16 by default";
    else
        EXPECT_NEAR(metrics.tmHeight - metrics.tmInternalLeading, -height, 1);
    EXPECT_GE(metrics.tmExternalLeading, 0);
    EXPECT_GT(metrics.tmAveCharWidth, 0);
    EXPECT_GE(metrics.tmMaxCharWidth, metrics.tmAveCharWidth);
    EXPECT_EQ(metrics.tmFirstChar, 0x20);
    EXPECT_EQ(metrics.tmLastChar, 0xFF);
    EXPECT_EQ(metrics.tmCharSet, ANSI_CHARSET);
    EXPECT_EQ(metrics.tmWeight, FW_NORMAL);

    // The codes 0x20 to 0xFF are 224 in number and the call fills one entry for each, so a code's
    // entry sits at code - 0x20: 'A' (0x41) is at 33.
    ABC widths[224] {};
    ASSERT_TRUE(GetCharABCWidthsA(canvas.context, 0x20, 0xFF, widths));
    for (UINT code = 0x20; code <= 0xFF; ++code) {
        GLYPHMETRICS glyph {};
        ASSERT_NE(GetGlyphOutlineA(canvas.context, code, GGO_METRICS, &glyph, 0, nullptr, &kIdentity), GDI_ERROR) << code;
        ABC const& abc = widths[code - 0x20];
        // abcB is unsigned while abcA and abcC can be negative, so the cast keeps the sum signed.
        // With -1, 9 and 2 the advance is 10.
        EXPECT_EQ(abc.abcA + static_cast<int>(abc.abcB) + abc.abcC, glyph.gmCellIncX) << code;
        EXPECT_EQ(glyph.gmCellIncY, 0);
        EXPECT_GE(glyph.gmBlackBoxX, 1u);
        EXPECT_GE(glyph.gmBlackBoxY, 1u);
        // The ink lies inside the cell.
        EXPECT_LE(glyph.gmptGlyphOrigin.y, metrics.tmAscent) << code;
        // The origin is the top left of the black box, measured upwards from the baseline, so the
        // lower edge is the origin less the height: a top at 5 with 8 rows ends at -3, which needs
        // a descent of at least 3.
        EXPECT_GE(glyph.gmptGlyphOrigin.y - static_cast<int>(glyph.gmBlackBoxY), -metrics.tmDescent) << code;
        // A glyph without ink, such as the space, must still report a box of at least 1 by 1
        // above, and that box says nothing about ink. Left side and width are therefore compared
        // only where one of the two calls reports more than one column.
        if (glyph.gmBlackBoxX > 1 || abc.abcB > 1) {
            EXPECT_EQ(abc.abcA, glyph.gmptGlyphOrigin.x) << code;
            EXPECT_EQ(abc.abcB, glyph.gmBlackBoxX) << code;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Faces, FontSizeTest,
    testing::Values(SizeCase { "DejaVu Sans", 16, ANTIALIASED_QUALITY }, SizeCase { "DejaVu Sans", -16, ANTIALIASED_QUALITY },
        SizeCase { "DejaVu Sans", 13, NONANTIALIASED_QUALITY }, SizeCase { "DejaVu Serif", -40, ANTIALIASED_QUALITY },
        SizeCase { "Arial", -12, NONANTIALIASED_QUALITY }, SizeCase { "Arial", 0, ANTIALIASED_QUALITY },
        SizeCase { "DejaVu Sans Mono", 21, ANTIALIASED_QUALITY }));

TEST_F(TextTest, FacesAreMatchedBySubstitutionThenByFamily)
{
    // The entry is written with capitals and asked for below in lower case, so the match has to
    // ignore case.
    plat::test::Reset("[fonts]\nTitle Face = DejaVu Sans Mono\n");
    // The font is declared before the canvas and so destroyed after it, when no context has it
    // selected any more.
    auto const metricsOf = [](char const* face) {
        ScopedFont const font(face, 20);
        Canvas canvas(4, 4);
        SelectObject(canvas.context, font.handle);
        return MetricsOf(canvas.context);
    };
    TEXTMETRICA const mono = metricsOf("DejaVu Sans Mono");
    EXPECT_EQ(mono.tmPitchAndFamily & TMPF_FIXED_PITCH, 0) << "a fixed-pitch face has the bit clear";
    TEXTMETRICA const substituted = metricsOf("title face");
    EXPECT_EQ(substituted.tmAveCharWidth, mono.tmAveCharWidth);
    EXPECT_EQ(substituted.tmPitchAndFamily, mono.tmPitchAndFamily);

    // The settings above name only Title Face, so Arial has to reach the measures of Liberation
    // Sans without an entry there.
    TEXTMETRICA const arial = metricsOf("Arial");
    TEXTMETRICA const liberation = metricsOf("Liberation Sans");
    EXPECT_EQ(arial.tmAveCharWidth, liberation.tmAveCharWidth);
    EXPECT_EQ(arial.tmAscent, liberation.tmAscent);
    EXPECT_NE(arial.tmPitchAndFamily & TMPF_FIXED_PITCH, 0);

    // An unknown face still gives a font.
    EXPECT_GT(metricsOf("No Such Face At All").tmAveCharWidth, 0);
}

TEST_F(TextTest, RequestedStyleShowsInTheMetricsAndTheInk)
{
    ScopedFont const regular("DejaVu Sans", 24);
    ScopedFont const bold("DejaVu Sans", 24, FW_BOLD);
    ScopedFont const italic("DejaVu Sans", 24, FW_NORMAL, ANTIALIASED_QUALITY, true, true);
    Canvas canvas(200, 40);
    SelectObject(canvas.context, bold.handle);
    TEXTMETRICA metrics = MetricsOf(canvas.context);
    EXPECT_EQ(metrics.tmWeight, FW_BOLD);
    SelectObject(canvas.context, italic.handle);
    metrics = MetricsOf(canvas.context);
    EXPECT_TRUE(metrics.tmItalic);
    EXPECT_TRUE(metrics.tmUnderlined);

    // Counts the pixels that are not white and leaves the text on the canvas, which the underline
    // check below depends on.
    auto const inkOf = [&](HFONT font) {
        canvas.Clear(0xFF);
        SelectObject(canvas.context, font);
        TextOutA(canvas.context, 2, 2, "Hello", 5);
        return canvas.width * canvas.height - canvas.Count(0xFFFFFFFF);
    };
    int const regularInk = inkOf(regular.handle);
    // Bold must cover more than a quarter again as much: against 400 regular pixels it needs at
    // least 501.
    EXPECT_GT(inkOf(bold.handle), regularInk * 5 / 4);
    // The underline runs below the baseline across the whole text.
    inkOf(italic.handle);
    RECT const box = canvas.Ink(0xFFFFFFFF);
    // The cell's top is at y = 2, so the baseline is at 2 + tmAscent. "Hello" has no descender and
    // the bottom is exclusive, so ink this low comes from the underline. The metrics are still
    // those of the italic font.
    EXPECT_GT(box.bottom, 2 + metrics.tmAscent);
}

TEST_F(TextTest, KerningPairsComeThroughOnceEach)
{
    ScopedFont const font("Liberation Sans", -40);
    Canvas canvas(4, 4);
    SelectObject(canvas.context, font.handle);
    DWORD const count = GetKerningPairsA(canvas.context, 0, nullptr);
    ASSERT_GT(count, 0u);
    std::vector<KERNINGPAIR> pairs(count);
    ASSERT_EQ(GetKerningPairsA(canvas.context, count, pairs.data()), count);
    std::set<std::pair<WORD, WORD>> seen;
    for (KERNINGPAIR const& pair : pairs) {
        EXPECT_NE(pair.iKernAmount, 0);
        EXPECT_GE(pair.wFirst, 0x20);
        EXPECT_LE(pair.wSecond, 0xFF);
        // emplace answers false for a pair already in the set, so a duplicate fails here.
        EXPECT_TRUE(seen.emplace(pair.wFirst, pair.wSecond).second);
    }
    // "AV" is kerned tighter in every Latin face.
    auto const av = std::find_if(pairs.begin(), pairs.end(), [](KERNINGPAIR const& pair) { return pair.wFirst == 'A' && pair.wSecond == 'V'; });
    ASSERT_NE(av, pairs.end());
    EXPECT_LT(av->iKernAmount, 0);
    // A short array takes what fits.
    EXPECT_EQ(GetKerningPairsA(canvas.context, 3, pairs.data()), 3u);
}

TEST_F(TextTest, RefusesWhatItCannotAnswer)
{
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(CreateFontA(100000, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial"), nullptr);
    ScopedFont const font("DejaVu Sans", 16);
    Canvas canvas(4, 4);
    SelectObject(canvas.context, font.handle);
    GLYPHMETRICS glyph {};
    MAT2 doubled = kIdentity;
    // This stretches glyphs to twice their width. The rest of the call is the same as one that
    // succeeds, so the matrix alone must cause the refusal.
    doubled.eM11.value = 2;
    EXPECT_EQ(GetGlyphOutlineA(canvas.context, 'A', GGO_METRICS, &glyph, 0, nullptr, &doubled), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(canvas.context, 0x10, GGO_METRICS, &glyph, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(canvas.context, 'A', 1, &glyph, 0, nullptr, &kIdentity), GDI_ERROR);
    ABC abc {};
    EXPECT_FALSE(GetCharABCWidthsA(canvas.context, 'B', 'A', &abc));
    TEXTMETRICA metrics {};
    EXPECT_FALSE(GetTextMetricsA(nullptr, &metrics));
    // A context without a font of its own measures with the default font.
    Canvas plain(4, 4);
    EXPECT_GT(MetricsOf(plain.context).tmHeight, 0);
}

}
