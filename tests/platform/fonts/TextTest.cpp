// TextOutA and DrawTextA into DIB sections: ink inside the cells, measuring equal to
// drawing, every depth, the background modes, line breaking, alignment and prefixes.

#include "TextFixture.h"

#include <algorithm>
#include <numeric>

namespace {

using namespace test;

// A cleared 32-bit canvas.
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

class QualityTest : public TextTest, public testing::WithParamInterface<BYTE> { };

TEST_P(QualityTest, EveryGlyphInkStaysInsideItsCell)
{
    // The last argument asks for italic, whose slanted glyphs can reach past their advance and so
    // put the ABC widths to a harder test.
    ScopedFont const font("DejaVu Serif", -22, FW_NORMAL, GetParam(), true);
    Canvas canvas(80, 60);
    SelectObject(canvas.context, font.handle);
    TEXTMETRICA const metrics = MetricsOf(canvas.context);
    ABC widths[224] {};
    ASSERT_TRUE(GetCharABCWidthsA(canvas.context, 0x20, 0xFF, widths));
    // The margin to the left of and above the cell keeps stray ink on the canvas, where the checks
    // can see it, instead of losing it at the edge.
    int const x = 20;
    int const y = 10;
    for (int code = 0x21; code <= 0xFF; ++code) {
        canvas.Clear(0xFF);
        char const text = static_cast<char>(code);
        ABC const& abc = widths[code - 0x20];
        // Taking abcA off the pen puts the left edge of the glyph's black box at x: with abcA = -2
        // the pen goes to 22 and the ink may start at 20.
        ASSERT_TRUE(TextOutA(canvas.context, x - abc.abcA, y, &text, 1));
        RECT const ink = canvas.Ink(kWhite);
        // Ink answers an all-zero rectangle when nothing was drawn. Any drawn pixel makes right at
        // least 1, so 0 can only mean a glyph without ink.
        if (ink.right == 0)
            continue;
        EXPECT_GE(ink.left, x) << code;
        EXPECT_LE(ink.right, x + static_cast<int>(abc.abcB)) << code;
        EXPECT_GE(ink.top, y) << code;
        EXPECT_LE(ink.bottom, y + metrics.tmHeight) << code;
    }
}

TEST_P(QualityTest, DrawingATextEqualsDrawingItsCharactersAtTheMeasuredPens)
{
    ScopedFont const font("DejaVu Sans", 18, FW_NORMAL, GetParam());
    Canvas whole(300, 30);
    Canvas pieces(300, 30);
    // The second canvas places each character by its own widths alone, so kerning applied by
    // TextOutA to a pair such as "AV" would make the pictures differ. The last characters lie
    // above 0x7F to cover the upper half of the code range.
    std::string const text = "AVATAR Wolf, 1998: \xC4pfel & \x80";
    for (Canvas* canvas : { &whole, &pieces }) {
        SelectObject(canvas->context, font.handle);
        // One extra pixel after each character has to show in drawing and in measuring alike; the
        // loop below adds it to the pen by hand.
        SetTextCharacterExtra(canvas->context, 1);
    }
    ASSERT_TRUE(TextOutA(whole.context, 3, 4, text.c_str(), static_cast<int>(text.size())));
    ABC widths[224] {};
    ASSERT_TRUE(GetCharABCWidthsA(pieces.context, 0x20, 0xFF, widths));
    int pen = 3;
    for (char const c : text) {
        ASSERT_TRUE(TextOutA(pieces.context, pen, 4, &c, 1));
        // Plain char may be signed, and then \xC4 would be -60 and index in front of the array.
        // The cast makes it 196, entry 164.
        ABC const& abc = widths[static_cast<unsigned char>(c) - 0x20];
        pen += abc.abcA + static_cast<int>(abc.abcB) + abc.abcC + 1;
    }
    EXPECT_EQ(whole.Pixels(), pieces.Pixels());
    // The pen has also moved past the last character's extra pixel, so the measured width must
    // include that one too.
    EXPECT_EQ(Measure(whole.context, text, DT_SINGLELINE | DT_NOPREFIX).right, pen - 3);
}

INSTANTIATE_TEST_SUITE_P(Qualities, QualityTest, testing::Values(ANTIALIASED_QUALITY, NONANTIALIASED_QUALITY));

struct DepthCase {
    char const* name;
    int bits;
    // Masks left at zero make Canvas use the plain format for the depth, with a grey palette at 8
    // bits or fewer.
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    // The raw values of white and of black.
    std::uint32_t white = 0;
    std::uint32_t black = 0;
};

class DepthTest : public TextTest, public testing::WithParamInterface<DepthCase> { };

TEST_P(DepthTest, GlyphsLandInEveryDepthWithOrWithoutAntialiasing)
{
    DepthCase const depth = GetParam();
    for (BYTE const quality : { NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY }) {
        ScopedFont const font("DejaVu Sans", 20, FW_BOLD, quality);
        Canvas canvas(64, 24, depth.bits, depth.red, depth.green, depth.blue);
        SelectObject(canvas.context, font.handle);
        // Checks the case's value for white against the cleared canvas first, since the counts
        // below mean nothing if it is wrong.
        ASSERT_EQ(canvas.Raw(0, 0), depth.white) << depth.name;
        ASSERT_TRUE(TextOutA(canvas.context, 2, 2, "Wg", 2));
        int const black = canvas.Count(depth.black);
        int const white = canvas.Count(depth.white);
        EXPECT_GT(black, 20) << depth.name;
        // Without antialiasing each pixel is either text or background, so the two counts must add
        // up to the whole canvas. With it, from 8 bits up, some pixels must be neither.
        // Antialiased text at 1 and 4 bits is only checked for enough black.
        if (quality == NONANTIALIASED_QUALITY) {
            EXPECT_EQ(black + white, canvas.width * canvas.height) << depth.name << ": only two colours";
        } else if (depth.bits >= 8) {
            EXPECT_LT(black + white, canvas.width * canvas.height) << depth.name << ": grey edges";
        }
    }
}

// White in the 555 case is 0xFFFF and not 0x7FFF, because clearing fills whole bytes and so sets
// the unused top bit as well.
INSTANTIATE_TEST_SUITE_P(Depths, DepthTest,
    testing::Values(DepthCase { "1", 1, 0, 0, 0, 1, 0 }, DepthCase { "4", 4, 0, 0, 0, 15, 0 }, DepthCase { "8", 8, 0, 0, 0, 255, 0 },
        DepthCase { "555", 16, 0, 0, 0, 0xFFFF, 0 }, DepthCase { "565", 16, 0xF800, 0x7E0, 0x1F, 0xFFFF, 0 },
        DepthCase { "24", 24, 0, 0, 0, 0xFFFFFF, 0 }, DepthCase { "32", 32, 0, 0, 0, 0xFFFFFFFF, 0 }),
    [](auto const& info) { return std::string("Bits") + info.param.name; });

TEST_F(TextTest, OpaqueModeFillsTheCellsAndAlignmentMovesThePen)
{
    ScopedFont const font("DejaVu Sans", 20);
    Canvas canvas(200, 60);
    SelectObject(canvas.context, font.handle);
    TEXTMETRICA const metrics = MetricsOf(canvas.context);
    // Measured as a single line, this is the sum of the advances and so the width that the opaque
    // background must fill.
    int const width = Measure(canvas.context, "Text", DT_SINGLELINE).right;
    SetBkMode(canvas.context, OPAQUE);
    SetBkColor(canvas.context, RGB(0, 0, 255));
    // In the background's colour only the cells show.
    SetTextColor(canvas.context, RGB(0, 0, 255));
    ASSERT_TRUE(TextOutA(canvas.context, 10, 5, "Text", 4));
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            // The right and bottom limits are exclusive. Pixels beside the cells in the same rows
            // are left unchecked; rows above and below must stay white.
            bool const inCells = x >= 10 && x < 10 + width && y >= 5 && y < 5 + metrics.tmHeight;
            if (inCells) {
                // GDI writes blue as 0x000000FF, with the top byte zero, so a filled pixel cannot
                // be mistaken for the cleared 0xFFFFFFFF.
                ASSERT_EQ(canvas.Raw(x, y), 0xFFu) << x << ", " << y;
            } else if (y < 5 || y >= 5 + metrics.tmHeight) {
                ASSERT_EQ(canvas.Raw(x, y), kWhite) << x << ", " << y;
            }
        }
    }
    SetTextColor(canvas.context, RGB(255, 0, 0));
    ASSERT_TRUE(TextOutA(canvas.context, 10, 5, "Text", 4));
    EXPECT_GT(canvas.Count(0xFF0000), 0) << "text in red (0x00RRGGBB)";

    canvas.Clear(0xFF);
    // From here x = 150 names the right end of the text and y = 40 its baseline, in place of the
    // top left corner.
    SetTextAlign(canvas.context, TA_RIGHT | TA_BASELINE);
    ASSERT_TRUE(TextOutA(canvas.context, 150, 40, "Text", 4));
    RECT const aligned = canvas.Ink(kWhite);
    // The background mode is still opaque, so the ink is the filled cells and not just the
    // letters. That is why the right edge and the top can be compared exactly.
    EXPECT_EQ(aligned.right, 150);
    EXPECT_EQ(aligned.top, 40 - metrics.tmAscent);
}

struct LayoutCase {
    char const* name;
    std::string text;
    // The box width as a text whose single-line width it is, or a number of pixels.
    std::string widthOf;
    // When widthOf is given, this is added to its measured width: "one two" with -1 is a box one
    // pixel too narrow for those two words.
    int width;
    UINT format;
    // The lines as they should appear, with prefixes already resolved and the spaces at a break
    // gone. An empty string stands for a blank line that still takes up height.
    std::vector<std::string> lines;
};

class DrawTextLayoutTest : public TextTest, public testing::WithParamInterface<LayoutCase> { };

TEST_P(DrawTextLayoutTest, LaysTheTextOutAsLinesOfTextOut)
{
    LayoutCase const layout = GetParam();
    ScopedFont const font("DejaVu Sans", 16);
    Canvas drawn(400, 160);
    Canvas expected(400, 160);
    SelectObject(drawn.context, font.handle);
    SelectObject(expected.context, font.handle);
    TEXTMETRICA const metrics = MetricsOf(drawn.context);
    int const boxWidth = layout.widthOf.empty() ? layout.width : Measure(drawn.context, layout.widthOf, DT_SINGLELINE).right + layout.width;

    RECT measured = Measure(drawn.context, layout.text, layout.format, boxWidth);
    int widest = 0;
    // The expected lines are literal text, so they are measured with DT_NOPREFIX. Otherwise the
    // ampersands in "&File &&" would be taken as prefixes again.
    for (std::string const& line : layout.lines)
        widest = std::max<int>(widest, Measure(drawn.context, line, DT_SINGLELINE | DT_NOPREFIX).right);
    EXPECT_EQ(measured.bottom, static_cast<int>(layout.lines.size()) * metrics.tmHeight);
    // The measured width is that of the widest line even when it exceeds the box, as with
    // "superlongword" in a box of 5 pixels.
    EXPECT_EQ(measured.right, widest);

    RECT box { 20, 8, 20 + boxWidth, 150 };
    // DT_NOCLIP lets a line wider than the box be drawn whole, as TextOutA draws it on the other
    // canvas. The return value is the height of all lines together.
    EXPECT_EQ(DrawTextA(drawn.context, layout.text.c_str(), -1, &box, layout.format | DT_NOCLIP),
        static_cast<int>(layout.lines.size()) * metrics.tmHeight);
    int top = 8;
    for (std::string const& line : layout.lines) {
        int const width = Measure(expected.context, line, DT_SINGLELINE | DT_NOPREFIX).right;
        // Each line is placed by its own width. In a box of 61 pixels a centred line of 40 starts
        // at 20 + 21 / 2 = 30, the odd pixel being left on the right.
        int x = 20;
        if (layout.format & DT_CENTER)
            x = 20 + (boxWidth - width) / 2;
        else if (layout.format & DT_RIGHT)
            x = 20 + boxWidth - width;
        TextOutA(expected.context, x, top, line.c_str(), static_cast<int>(line.size()));
        top += metrics.tmHeight;
    }
    EXPECT_EQ(drawn.Pixels(), expected.Pixels());
}

// The two cases around "one two" pin down the limit: a line exactly as wide as the box stays
// together, and one pixel less moves "two" to the next line.
INSTANTIATE_TEST_SUITE_P(Cases, DrawTextLayoutTest,
    testing::Values(LayoutCase { "OneLine", "one two three", "", 300, DT_WORDBREAK, { "one two three" } },
        LayoutCase { "WrapsAtTheExactFit", "one two three", "one two", 0, DT_WORDBREAK, { "one two", "three" } },
        LayoutCase { "WrapsOnePixelShort", "one two three", "one two", -1, DT_WORDBREAK, { "one", "two", "three" } },
        LayoutCase { "NarrowBoxOneWordALine", "one two three", "", 1, DT_WORDBREAK, { "one", "two", "three" } },
        LayoutCase { "LongWordStaysWhole", "superlongword x", "", 5, DT_WORDBREAK, { "superlongword", "x" } },
        LayoutCase { "SpacesAtTheBreakGo", "one    two", "one", 0, DT_WORDBREAK, { "one", "two" } },
        LayoutCase { "LeadingSpacesStay", "  lead", "", 300, DT_WORDBREAK, { "  lead" } },
        LayoutCase { "BreaksAtCrLfAndBoth", "a\nb\r\nc\rd", "", 300, DT_LEFT, { "a", "b", "c", "d" } },
        LayoutCase { "EmptyLinesCount", "line\n\nend", "", 300, DT_WORDBREAK, { "line", "", "end" } },
        LayoutCase { "NoWrapWithoutWordBreak", "one two three", "", 5, DT_LEFT, { "one two three" } },
        LayoutCase { "CentresEachLine", "centred lines of text", "lines of", 0, DT_WORDBREAK | DT_CENTER,
            { "centred", "lines of", "text" } },
        LayoutCase { "RightAlignsEachLine", "right aligned\nlines", "", 200, DT_RIGHT, { "right aligned", "lines" } },
        LayoutCase { "DoubleAmpersandIsOne", "Fish && Chips", "", 300, DT_LEFT, { "Fish & Chips" } },
        LayoutCase { "NoPrefixKeepsAmpersands", "&File &&", "", 300, DT_NOPREFIX, { "&File &&" } },
        LayoutCase { "LoneAmpersandAtTheEndShowsNothing", "end&", "", 300, DT_LEFT, { "end" } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(TextTest, APrefixUnderlinesTheNextCharacterOnly)
{
    ScopedFont const font("DejaVu Sans", 20);
    Canvas marked(200, 40);
    Canvas plain(200, 40);
    SelectObject(marked.context, font.handle);
    SelectObject(plain.context, font.handle);
    TEXTMETRICA const metrics = MetricsOf(plain.context);
    RECT box { 10, 5, 190, 35 };
    // The ampersand is not drawn and marks the m, so the plain canvas shows the same word without
    // the underline.
    DrawTextA(marked.context, "O&men", -1, &box, DT_LEFT);
    TextOutA(plain.context, 10, 5, "Omen", 4);
    // The m covers the columns from the width of "O" up to the width of "Om", and a difference
    // outside them fails.
    int const left = 10 + Measure(plain.context, "O", DT_SINGLELINE).right;
    int const right = 10 + Measure(plain.context, "Om", DT_SINGLELINE).right;
    int differing = 0;
    for (int y = 0; y < marked.height; ++y) {
        for (int x = 0; x < marked.width; ++x) {
            if (marked.Raw(x, y) == plain.Raw(x, y))
                continue;
            ++differing;
            EXPECT_GE(x, left);
            EXPECT_LT(x, right);
            // The first row below the baseline is 5 + tmAscent, so the underline must leave that
            // row free and still end inside the cell.
            EXPECT_GT(y, 5 + metrics.tmAscent);
            EXPECT_LT(y, 5 + metrics.tmHeight);
        }
    }
    // The differing pixels are confined to the columns of the m, so this many of them are enough
    // for one unbroken row across its width.
    EXPECT_GE(differing, right - left);
}

TEST_F(TextTest, DrawTextClipsToTheBoxAndTheClipRegion)
{
    ScopedFont const font("DejaVu Sans", 24, FW_BOLD);
    Canvas canvas(200, 60);
    SelectObject(canvas.context, font.handle);
    // The box is 50 pixels wide, less than the bold text needs, so the checks on the ink show
    // whether it was cut.
    RECT box { 10, 10, 60, 40 };
    DrawTextA(canvas.context, "Wide text here", -1, &box, DT_LEFT);
    RECT ink = canvas.Ink(kWhite);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 60);
    EXPECT_LE(ink.bottom, 40);

    canvas.Clear(0xFF);
    HRGN const region = CreateRectRgn(0, 0, 30, 60);
    // The context keeps its own copy of the region, so the handle can be deleted at once while
    // clipping stays in force.
    SelectClipRgn(canvas.context, region);
    DeleteObject(region);
    DrawTextA(canvas.context, "Wide text here", -1, &box, DT_LEFT | DT_NOCLIP);
    ink = canvas.Ink(kWhite);
    // DT_NOCLIP lifts only the limit of the box. Ink beyond 20 shows that text was drawn at all,
    // and none at 30 or beyond shows that the region still cuts.
    EXPECT_GT(ink.right, 20);
    EXPECT_LE(ink.right, 30);
}

TEST_F(TextTest, SingleLineCentresVerticallyAndAnswersTheOffset)
{
    ScopedFont const font("DejaVu Sans", 20);
    Canvas canvas(100, 100);
    SelectObject(canvas.context, font.handle);
    RECT box { 0, 0, 100, 100 };
    EXPECT_EQ(DrawTextA(canvas.context, "Mid", -1, &box, DT_SINGLELINE | DT_VCENTER | DT_CENTER), 40 + 20);
    box = RECT { 0, 0, 100, 100 };
    // Aligned to the bottom, the text ends where the box ends, so the offset is the full 100.
    EXPECT_EQ(DrawTextA(canvas.context, "Low", -1, &box, DT_SINGLELINE | DT_BOTTOM), 100);
    // Measuring an empty text shrinks the rectangle onto its own top left corner, so right and
    // bottom fall from 50 to 5.
    RECT empty { 5, 5, 50, 50 };
    EXPECT_EQ(DrawTextA(canvas.context, "", 0, &empty, DT_CALCRECT), 0);
    EXPECT_EQ(empty.right, 5);
    EXPECT_EQ(empty.bottom, 5);
    // A null text with a count above zero, and below a null rectangle, must both answer 0, the
    // value that stands for failure.
    EXPECT_EQ(DrawTextA(canvas.context, nullptr, 3, &box, DT_LEFT), 0);
    EXPECT_EQ(DrawTextA(canvas.context, "x", 1, nullptr, DT_LEFT), 0);
}

}
