// The font system's algorithms on a font made by hand and a memory graphic: atlas
// sizes, measuring, fitting, one line and text in a box.

#include "framework/core/Exception.h"
#include "framework/core/ResourceEngine.h"
#include "framework/graphics/fonts/FontContainerGraphic.h"
#include "framework/graphics/fonts/FontContainerHandle.h"
#include "framework/graphics/fonts/FontErrors.h"
#include "framework/graphics/fonts/FontHandle.h"

#include "tests/support/GraphicFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Ravo::Omk;

namespace {

constexpr std::uint32_t kFontEngineId = 0x2030000;

// Glyphs for 'A' to 'E' of widths 10 to 50 (A = 1, C = 2), a space of B 4, and the
// pair "AB" kerned by -3; the cells lie side by side in the atlas, one line (12) tall.
class HandMadeFont : public FontHandle {
public:
    explicit HandMadeFont(ResourceEngine* engine)
        : FontHandle(engine)
    {
        FontDescriptor& font = m_descriptor;
        font.lineHeight = 12;
        font.ascent = 9;
        font.descent = 3;
        font.externalLeading = 1;
        font.averageWidth = 30;
        font.maxWidth = 50;
        font.firstCharacter = ' ';
        font.lastCharacter = 'E';
        std::int32_t x = 0;
        Add(' ', 0, 0, 4, x);
        for (std::uint32_t code = 'A'; code <= 'E'; ++code)
            Add(code, 1, 2, (code - 'A' + 1) * 10, x);
        font.kerningPairs.insert(KerningPair { 'A', 'B', -3 });
    }
    void Add(std::uint32_t code, std::int32_t a, std::int32_t c, std::uint32_t b, std::int32_t& x)
    {
        m_descriptor.glyphs.insert(GlyphDescriptor { code, a, c, b, Rect(x, 0, x + std::int32_t(b), 12), Point() });
        x += std::int32_t(b);
    }
};

class FontContainerTest : public GraphicTest {
protected:
    FontContainerTest()
        : engine(kFontEngineId, String("Font Engine"))
        , font(&engine)
    {
        auto graphic = std::make_unique<FontContainerGraphic>();
        atlas = CreateMemory(*graphic, 200, 12);
        container = std::make_unique<FontContainerHandle>(&engine, std::move(graphic));
        EXPECT_TRUE(container->AttachFont(&font));
        target = CreateMemory(targetGraphic, 300, 100);
        target->ClearCalls();
    }

    // The x of each blit into the target, and its source cell's left edge.
    std::vector<std::pair<std::int32_t, std::int32_t>> Blits() const
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> blits;
        for (DrawCall const& call : target->Calls())
            if (call.kind == DrawCall::Blit)
                blits.emplace_back(call.destination.left, call.source.left);
        return blits;
    }
    std::vector<std::int32_t> BlitRows() const
    {
        std::vector<std::int32_t> rows;
        for (DrawCall const& call : target->Calls())
            if (call.kind == DrawCall::Blit)
                rows.push_back(call.destination.top);
        return rows;
    }

    ResourceEngine engine;
    HandMadeFont font;
    MemoryGraphicHandle* atlas = nullptr;
    std::unique_ptr<FontContainerHandle> container;
    Graphic targetGraphic;
    MemoryGraphicHandle* target = nullptr;
    TextOptions const plain {};
};

struct AtlasCase {
    std::uint32_t width;
    std::uint32_t height;
    Point size;
};

TEST_F(FontContainerTest, AtlasSizesFitTheGlyphsInRowsOfCells)
{
    // The glyphs are 4, 10, 20, 30, 40 and 50 wide, 154 in all; a line is 12.
    AtlasCase const cases[] = {
        { 0, 0, Point(640, 12) },
        // A glyph that ends exactly at the edge stays on its row.
        { 104, 0, Point(104, 24) },
        { 103, 0, Point(103, 24) },
        { 63, 0, Point(63, 48) },
        { 49, 0, Point() },
        { 0, 11, Point() },
        { 104, 12, Point() },
        { 104, 24, Point(104, 24) },
        // Height only: 38 codes * 30 * 12 / 24.
        { 0, 24, Point(570, 12) },
    };
    for (AtlasCase const& each : cases)
        EXPECT_EQ(font.GetAtlasSize(each.width, each.height), each.size) << each.width << " x " << each.height;

    // From a start of 38 * 1 * 12 / 24 = 19 the width grows by the smallest overflow of
    // each pass that ran out of height: 19, 34, 64, 90.
    font.GetDescriptor().averageWidth = 1;
    EXPECT_EQ(font.GetAtlasSize(0, 24), Point(90, 24));
    Point const oneRow = font.GetAtlasSize(0, 12);
    EXPECT_EQ(oneRow.y, 12);
    EXPECT_GE(oneRow.x, 154);

    // A start width whose product passes 32 bits still fits on one row.
    font.GetDescriptor().averageWidth = 0x7FFF;
    font.GetDescriptor().lineHeight = 0x7FFF;
    font.GetDescriptor().lastCharacter = 0xFFFFFF;
    Point const wide = font.GetAtlasSize(0, 0x7FFF);
    EXPECT_EQ(wide.y, 0x7FFF);
    EXPECT_GE(wide.x, 154);

    HandMadeFont empty(&engine);
    empty.GetDescriptor().glyphs.clear();
    EXPECT_EQ(empty.GetAtlasSize(0, 0), Point());
}

TEST_F(FontContainerTest, MeasuresAndFitsWithBearingsSpacingAndKerning)
{
    TextOptions spaced;
    spaced.characterSpacing = 5;
    EXPECT_EQ(container->MeasureText(String("ABC"), 0, 0, plain), Point(0, 12));
    EXPECT_EQ(container->MeasureText(String("C"), plain), Point(30, 12));
    // A: 10 + C 2 + kerning -3; B: A 1 + 20 + C 2; C: A 1 + 30.
    EXPECT_EQ(container->MeasureText(String("ABC"), plain).x, 10 + 2 - 3 + 1 + 20 + 2 + 1 + 30);
    EXPECT_EQ(container->MeasureText(String("ABC"), spaced).x, 63 + 10);
    // A character without a glyph adds nothing, not even the spacing.
    EXPECT_EQ(container->MeasureText(String("AxB"), spaced).x, 10 + 2 + 5 + 1 + 20);
    EXPECT_THROW(container->MeasureText(String("AB"), 1, 2, plain), RangeException);

    String const text("ABC");
    EXPECT_EQ(container->FitText(text, 0, 1000, plain), 2);
    EXPECT_EQ(container->FitText(text, 0, 32, plain), 1);
    EXPECT_EQ(container->FitText(text, 0, 9, plain), -1);
    EXPECT_EQ(container->FitText(text, 2, 29, plain), 1);
    EXPECT_EQ(container->FitText(text, 3, 1000, plain), 2);
}

TEST_F(FontContainerTest, ALineIsAlignedSkipsWhatLiesLeftAndStopsAtTheRight)
{
    TextAlignment alignment;
    Point const position(100, 50);
    alignment.horizontal = TextAlignment::kRight;
    alignment.vertical = TextAlignment::kBaseline;
    ASSERT_TRUE(container->DrawTextLine(String("AB"), &targetGraphic, position, alignment, plain));
    // Width 10 + 2 - 3 + 1 + 20 = 30; the baseline 9 below the top.
    EXPECT_EQ(Blits(), (std::vector<std::pair<std::int32_t, std::int32_t>> { { 70, 4 }, { 80, 14 } }));
    EXPECT_EQ(BlitRows(), (std::vector<std::int32_t> { 41, 41 }));
    EXPECT_EQ(position, Point(100, 50));

    target->ClearCalls();
    EXPECT_TRUE(container->DrawTextLine(String("AB"), &targetGraphic, Point(0, 101), TextAlignment {}, plain));
    EXPECT_TRUE(Blits().empty()) << "below the target";
    EXPECT_TRUE(container->DrawTextLine(String("ABC"), &targetGraphic, Point(-30, 0), TextAlignment {}, plain));
    // A's run ends left of 0 and only moves the pen; B's cell ends at 0 and is clipped away.
    EXPECT_EQ(Blits(), (std::vector<std::pair<std::int32_t, std::int32_t>> { { 3, 34 } }));
    target->ClearCalls();
    EXPECT_TRUE(container->DrawTextLine(String("EEEEEEEEE"), &targetGraphic, Point(0, 0), TextAlignment {}, plain));
    EXPECT_EQ(Blits().size(), 6u) << "the pen passes 300 after six";
}

TEST_F(FontContainerTest, TextInABoxWrapsAtSpacesAndEveryLineMovesOn)
{
    Rect const clip = *targetGraphic.ClipRect();
    Rect const box(10, 10, 80, 90);
    ASSERT_TRUE(container->DrawText(String("AB C  "), &targetGraphic, box, TextAlignment {}, plain));
    // "AB C" is 31 + 2 + 1 + 4 + 2 + 30 = 70 wide and fits; trailing spaces make no line.
    EXPECT_EQ(BlitRows(), (std::vector<std::int32_t> { 10, 10, 10, 10 }));
    EXPECT_EQ(*targetGraphic.ClipRect(), clip);

    target->ClearCalls();
    ASSERT_TRUE(container->DrawText(String("AB DE"), &targetGraphic, Rect(10, 10, 60, 90), TextAlignment {}, plain));
    // "AB" on the first line; "DE" is wider than the box and is broken inside the word.
    // The pitch is 12 + 1.
    EXPECT_EQ(BlitRows(), (std::vector<std::int32_t> { 10, 10, 23, 36 }));

    // A box narrower than any glyph: one character a line, and the call ends.
    target->ClearCalls();
    ASSERT_TRUE(container->DrawText(String("EDCBA"), &targetGraphic, Rect(0, 0, 3, 100), TextAlignment {}, plain));
    EXPECT_EQ(BlitRows(), (std::vector<std::int32_t> { 0, 13, 26, 39, 52 }));

    // Leading white space before a word too wide for the box gives an empty first line.
    target->ClearCalls();
    ASSERT_TRUE(container->DrawText(String(" DE"), &targetGraphic, Rect(0, 0, 60, 100), TextAlignment {}, plain));
    EXPECT_EQ(BlitRows(), (std::vector<std::int32_t> { 13, 26 }));

    target->ClearCalls();
    EXPECT_TRUE(container->DrawText(String("ABC"), 0, 0, &targetGraphic, box, TextAlignment {}, plain));
    EXPECT_TRUE(Blits().empty());
}

TEST_F(FontContainerTest, WithoutAFontOrWithAForeignOneNothingIsDone)
{
    ResourceEngine other(0x2030001, String("Other Font Engine"));
    HandMadeFont foreign(&other);
    EXPECT_FALSE(container->AttachFont(&foreign));
    EXPECT_TRUE(m_services.TakeReports({ RecordedReport(FontSystemError::kForeignFont) }));
    EXPECT_EQ(container->GetFont(), &font);
    EXPECT_EQ(font.GetContainer(), container.get());

    EXPECT_TRUE(container->DetachFont());
    EXPECT_EQ(font.GetContainer(), nullptr);
    EXPECT_EQ(container->MeasureText(String("A"), plain), Point());
    EXPECT_EQ(container->FitText(String("A"), 0, 100, plain), -1);
    EXPECT_FALSE(container->DrawTextLine(String("A"), &targetGraphic, Point(), TextAlignment {}, plain));
    EXPECT_FALSE(container->DrawText(String("A"), &targetGraphic, Rect(0, 0, 9, 9), TextAlignment {}, plain));
    EXPECT_TRUE(m_services.TakeReports(std::vector<RecordedReport>(4, RecordedReport(FontEngineError::kNoFontAttached))));
    EXPECT_FALSE(container->ReservedOperation(nullptr, nullptr));
}

}
