// The GDI font engine on the layer's fonts: metrics and glyphs of an opened font,
// atlases of every depth, rendering a font into its atlas and detaching it again.

#include "framework/graphics/fonts/FontContainerHandle.h"
#include "framework/graphics/fonts/FontErrors.h"
#include "framework/graphics/fonts/FontSearchCriterion.h"
#include "framework/graphics/fonts/FontSystem.h"
#include "framework/graphics/fonts/Win32FontEngine.h"
#include "framework/storage/Path.h"

#include "tests/support/GraphicFixture.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <memory>

using namespace Ravo::Omk;

namespace {

class Win32FontEngineTest : public GraphicTest {
protected:
    Win32FontEngineTest()
    {
        // The reset comes before the engine is created, so the engine starts on a layer already
        // put back.
        plat::test::Reset();
        EXPECT_NE(CreateWin32FontEngine(&engine), nullptr);
    }

    // Opens a font with fixed colours and width 0. The name, style and colours are locals that end
    // with this call, so the font has to copy what it keeps of them.
    std::unique_ptr<FontHandle> Open(char const* face, std::int32_t size, bool cellHeight, bool sizeInPixels,
        bool antialiased = true)
    {
        String const name(face);
        FontStyle style;
        style.antialiased = antialiased ? 1 : 0;
        // An arbitrary mark, checked later to show that the asked style value reaches the
        // descriptor unchanged.
        style.value = 77;
        Colour const text(0x2040C0);
        Colour const background(0xFFFFFF);
        return std::unique_ptr<FontHandle>(engine.OpenFont(&name, size, 0, cellHeight, sizeInPixels, &style, &text, &background));
    }

    // CloseFont takes the font over, so the pointer is released first; otherwise the unique_ptr
    // would delete it again.
    void Close(std::unique_ptr<FontHandle> font) { EXPECT_TRUE(engine.CloseFont(font.release())); }

    Win32FontEngine engine;
};

TEST_F(Win32FontEngineTest, AnOpenedFontDescribesItsMetricsAndEveryGlyph)
{
    auto points = Open("DejaVu Sans", 12, false, false);
    ASSERT_NE(points, nullptr);
    FontDescriptor const& font = points->GetDescriptor();
    // 12 points at 96 pixels per inch as a character height.
    EXPECT_EQ(font.lineHeight - font.externalLeading - font.internalLeading, 16);
    EXPECT_EQ(font.ascent + font.descent, font.lineHeight - font.externalLeading);
    EXPECT_TRUE(font.name == String("DejaVu Sans"));
    // Open asked for antialiasing by default, yet the descriptor says 0: it describes the font as
    // opened, not as asked for.
    EXPECT_EQ(font.style.antialiased, 0);
    EXPECT_EQ(font.style.value, 77u);
    EXPECT_EQ(font.characterSet, FontCharacterSet::kAnsi);
    EXPECT_EQ(font.firstCharacter, 0x20u);
    EXPECT_EQ(font.lastCharacter, 0xFFu);
    EXPECT_EQ(font.atlasDepth, 5);
    EXPECT_EQ(font.fixedPitch, 0);
    // One glyph for each code from 0x20 to 0xFF: 256 - 32 = 224.
    EXPECT_EQ(font.glyphs.size(), 224u);
    for (GlyphDescriptor const& glyph : font.glyphs) {
        // Before the font is attached the increment is the pen's advance, bearings included.
        // Attaching replaces it with the step between atlas cells.
        EXPECT_EQ(glyph.leadingBearing + std::int32_t(glyph.width) + glyph.trailingBearing, glyph.increment.x) << glyph.code;
        EXPECT_EQ(glyph.increment.y, 0);
    }
    Close(std::move(points));

    auto pixels = Open("DejaVu Sans Mono", 12, true, true);
    ASSERT_NE(pixels, nullptr);
    // Here the size is a cell height, which includes the internal leading, so only the external
    // leading is subtracted.
    EXPECT_EQ(pixels->GetLineHeight() - pixels->GetExternalLeading(), 12);
    EXPECT_TRUE(pixels->IsFixedPitch());
    Close(std::move(pixels));

    // Kerning is held in whole pixels and can round to nothing in a small font; at 40 pixels the
    // pair stays negative.
    auto kerned = Open("Liberation Sans", 40, true, true);
    ASSERT_NE(kerned, nullptr);
    EXPECT_FALSE(kerned->GetDescriptor().kerningPairs.empty());
    EXPECT_LT(kerned->GetKerning('A', 'V'), 0);
    Close(std::move(kerned));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(Win32FontEngineTest, AtlasesOpenInEveryDepthAndWidth)
{
    struct Case {
        std::int32_t depth;
        std::int32_t width;
        bool opens;
    };
    // Widths whose rows are no multiple of 8 bytes open too.
    Case const cases[] = { { 0, 33, true }, { 1, 17, true }, { 3, 9, true }, { 4, 11, true }, { 5, 301, true },
        { 6, 13, true }, { 7, 5, true }, { 2, 16, false }, { 8, 16, false } };
    for (Case const& each : cases) {
        Point const size(each.width, 20);
        FontContainerHandle* container = engine.OpenFontContainer(&size, each.depth, 0, 1);
        EXPECT_EQ(container != nullptr, each.opens) << each.depth << " / " << each.width;
        if (container == nullptr) {
            // A bad depth is reported twice: first for the depth itself, then for the atlas that
            // could not be made.
            EXPECT_TRUE(m_services.TakeReports({ RecordedReport(Win32FontEngineError::kBadDepth),
                RecordedReport(Win32FontEngineError::kAtlasNotCreated) }));
            continue;
        }
        EXPECT_EQ(container->GetGraphic()->GetSize(), size);
        // Depth 0 names no format of its own; the atlas then comes out 32 bits deep.
        if (each.depth == 0) {
            EXPECT_EQ(container->GetGraphic()->GetDepth(), std::uint32_t(kDepth32));
        }
        EXPECT_TRUE(engine.CloseFontContainer(container));
    }
    // Asks the graphic directly, with one bad argument a time: alpha in the first call, the colour
    // model in the second. Each call gives a single report.
    Win32FontContainerGraphic graphic;
    EXPECT_FALSE(graphic.CreateAtlas(8, 8, 5, GraphicSystem::System, PixelFormat::AlphaInfo(1), 1));
    EXPECT_FALSE(graphic.CreateAtlas(8, 8, 5, GraphicSystem::System, PixelFormat::AlphaInfo(), 2));
    EXPECT_TRUE(m_services.TakeReports({ RecordedReport(Win32FontEngineError::kAlphaAsked),
        RecordedReport(Win32FontEngineError::kBadColourModel) }));
}

TEST_F(Win32FontEngineTest, AttachingRendersEveryGlyphIntoItsCellAndDetachingRestoresThem)
{
    auto font = Open("DejaVu Sans", 14, true, true);
    ASSERT_NE(font, nullptr);
    // A copy, not a reference: attaching rewrites the cells and increments in the font's own set,
    // and this is what detaching must bring back.
    GlyphSet const opened = font->GetDescriptor().glyphs;
    Point const size = font->GetAtlasSize(0, 0);
    std::unique_ptr<FontContainerHandle> container(engine.OpenFontContainer(&size, font->GetAtlasDepth(), 0, 1));
    ASSERT_NE(container, nullptr);
    ASSERT_TRUE(container->AttachFont(font.get()));
    Graphic& atlas = *container->GetGraphic();

    Point const origin;
    // The top left pixel belongs to the first cell, that of the space (0x20), which has no ink, so
    // it shows the background.
    Colour const background = atlas.PixelColour(&origin);
    EXPECT_EQ(atlas.ColourKey(), background);
    EXPECT_FALSE(atlas.ColourKeyEnabled());
    // White as 5-5-5 stores it.
    EXPECT_EQ(background.value & 0xF8F8F8, 0xF8F8F8u);

    // The cells tile the atlas in code order, each increment the step to the next cell,
    // and every inked pixel lies in a cell.
    std::vector<bool> inCell(std::size_t(size.x) * size.y, false);
    GlyphDescriptor const* previous = nullptr;
    for (GlyphDescriptor const& glyph : font->GetDescriptor().glyphs) {
        EXPECT_GE(glyph.rect.left, 0);
        EXPECT_LE(glyph.rect.right, size.x);
        EXPECT_LE(glyph.rect.bottom, size.y);
        EXPECT_EQ(glyph.rect.right - glyph.rect.left, std::int32_t(glyph.width));
        if (previous != nullptr) {
            // At the end of a row the step goes back and down: from a cell at x 600 to the first
            // of the next row, increment.x is -600 and increment.y the height of the row. Within a
            // row increment.y is 0.
            EXPECT_EQ(previous->rect.left + previous->increment.x, glyph.rect.left) << glyph.code;
            EXPECT_EQ(previous->rect.top + previous->increment.y, glyph.rect.top) << glyph.code;
        }
        for (std::int32_t y = glyph.rect.top; y < glyph.rect.bottom; ++y)
            for (std::int32_t x = glyph.rect.left; x < glyph.rect.right; ++x)
                inCell[std::size_t(y) * size.x + x] = true;
        previous = &glyph;
    }
    std::size_t inked = 0;
    for (std::int32_t y = 0; y < size.y; ++y) {
        for (std::int32_t x = 0; x < size.x; ++x) {
            Point const at(x, y);
            if (atlas.PixelColour(&at).value == background.value)
                continue;
            ++inked;
            EXPECT_TRUE(inCell[std::size_t(y) * size.x + x]) << x << ", " << y;
        }
    }
    // Without this a blank atlas would pass, as the loop above looks only at pixels that differ
    // from the background.
    EXPECT_GT(inked, 500u);

    ASSERT_TRUE(container->DetachFont());
    // The sizes are compared first because std::equal with three iterators reads as many elements
    // from the second range as the first one has.
    EXPECT_TRUE(font->GetDescriptor().glyphs.size() == opened.size()
        && std::equal(opened.begin(), opened.end(), font->GetDescriptor().glyphs.begin()));
    EXPECT_TRUE(m_services.ReportsAre({}));
    container.reset();
    Close(std::move(font));
}

TEST_F(Win32FontEngineTest, RefusesFontsItCannotRender)
{
    FontEngine plain;
    FontHandle foreign(&plain);
    Point const size(64, 64);
    std::unique_ptr<FontContainerHandle> container(engine.OpenFontContainer(&size, 5, 0, 1));
    ASSERT_NE(container, nullptr);
    // Goes to the graphic and not through the container, which refuses a foreign font itself with
    // FontSystemError::kForeignFont; this way the graphic's own check is reached.
    EXPECT_FALSE(container->GetGraphic()->AttachFont(&foreign));
    auto font = Open("DejaVu Sans", 30, true, true);
    // Two reports follow from this one call: the graphic's, that the glyphs do not fit, and the
    // container's, that the font was refused.
    EXPECT_FALSE(container->AttachFont(font.get())) << "224 glyphs of 30 pixels do not fit 64 x 64";
    EXPECT_TRUE(m_services.TakeReports({ RecordedReport(Win32FontEngineError::kForeignFont),
        RecordedReport(Win32FontEngineError::kGlyphsDoNotFit), RecordedReport(FontSystemError::kFontRefused) }));
    FontDescriptor const descriptor;
    EXPECT_EQ(engine.OpenFont(&descriptor, 1), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ RecordedReport(ResourceEngineError::kNotSupported) }));
    container.reset();
    Close(std::move(font));
}

TEST_F(Win32FontEngineTest, FontsFromPathsAndDescriptorsAreNotSupported)
{
    struct Sources {
        String name { "DejaVuSans.ttf" };
        // Takes the address of name, so name has to be declared, and thereby constructed, before
        // it.
        Path path { &name, nullptr };
        FontDescriptor descriptor;
    } const sources;
    struct Case {
        char const* name;
        // The sources are passed in because a function pointer cannot capture them.
        void (*ask)(FontSearchCriterion&, Sources const&);
        ErrorId code;
    };
    Case const cases[] = {
        { "path", [](FontSearchCriterion& c, Sources const& s) { c.path = &s.path; }, FontEngineError::kFileFontNotOpened },
        { "descriptor and value",
            [](FontSearchCriterion& c, Sources const& s) {
                c.descriptor = &s.descriptor;
                c.sourceValue = 3;
            },
            FontEngineError::kDescriptorFontNotOpened },
        { "descriptor and object",
            [](FontSearchCriterion& c, Sources const& s) {
                c.descriptor = &s.descriptor;
                // Any address that is not null will do to choose the form with an object; the
                // criterion's own is at hand.
                c.sourceObject = &c;
            },
            FontEngineError::kDescriptorFontNotOpened },
    };
    for (Case const& each : cases) {
        FontSearchCriterion criterion(FontSearchCriterion::kFont);
        each.ask(criterion, sources);
        // Called on the engine directly, past the font system's checks. The unsupported OpenFont
        // form reports first, then NewHandle adds the code for the kind of source it tried.
        EXPECT_EQ(engine.NewHandle(criterion, nullptr), nullptr) << each.name;
        EXPECT_TRUE(m_services.TakeReports({ RecordedReport(ResourceEngineError::kNotSupported), RecordedReport(each.code) }))
            << each.name;
    }
}

TEST(Win32FontCharacterSetTest, MapsGdiCharacterSetsToCodes)
{
    // Each pair is a GDI character set and its code. Both 1 and 255 give 5, so a code cannot
    // always be turned back into one GDI value.
    std::pair<BYTE, std::int32_t> const table[] = { { 178, 1 }, { 0, 2 }, { 186, 3 }, { 136, 4 }, { 204, 6 }, { 238, 7 },
        { 161, 8 }, { 177, 9 }, { 128, 10 }, { 2, 11 }, { 222, 12 }, { 162, 13 }, { 163, 14 }, { 1, 5 }, { 255, 5 } };
    for (auto const& [gdi, code] : table)
        EXPECT_EQ(CharacterSetOf(gdi), code) << int(gdi);
}

}
