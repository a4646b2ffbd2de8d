// Opening fonts and containers through the font system: the checks of a criterion,
// the engine's dispatch and the sharing of open fonts.

#include "framework/core/ResourceSystem.h"
#include "framework/graphics/fonts/FontContainerGraphic.h"
#include "framework/graphics/fonts/FontContainerHandle.h"
#include "framework/graphics/fonts/FontEngine.h"
#include "framework/graphics/fonts/FontErrors.h"
#include "framework/graphics/fonts/FontHandle.h"
#include "framework/graphics/fonts/FontSearchCriterion.h"
#include "framework/graphics/fonts/FontSystem.h"
#include "framework/graphics/fonts/Win32FontEngine.h"

#include "framework/storage/AccessStyle.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"

#include "tests/support/GraphicFixture.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ravo::Omk;

namespace {

// Describes its fonts as asked, the way a real engine's metrics would come out.
class DescribingEngine : public FontEngine {
public:
    // Passes each request straight into the descriptor, so two fonts differ just where their
    // requests did. The two unnamed flags are dropped. The face, style and colour pointers are
    // dereferenced untested, so a criterion lacking one has to be refused before it gets here.
    FontHandle* OpenFont(String const* face, std::int32_t size, std::int32_t width, bool, bool, FontStyle const* style,
        Colour const* textColour, Colour const* backgroundColour) override
    {
        auto* font = new FontHandle(this);
        FontDescriptor& descriptor = font->GetDescriptor();
        descriptor.name.Assign(*face);
        descriptor.lineHeight = size;
        descriptor.averageWidth = width;
        descriptor.style = *style;
        descriptor.textColour = *textColour;
        descriptor.backgroundColour = *backgroundColour;
        return font;
    }
};

class FontSystemTest : public GraphicTest {
protected:
    FontSystemTest()
        : fonts(CreateFontSystem(nullptr))
    {
        // The engine is set up before it is added, so the first Open already has an engine to
        // dispatch to.
        EXPECT_NE(CreateFontEngine(&engine), nullptr);
        EXPECT_TRUE(fonts->AddEngine(&engine));
    }
    // Members die in reverse order, so the engine goes before the font system. Removing it here
    // keeps the system from holding a pointer to a dead engine.
    ~FontSystemTest() override { fonts->RemoveEngine(&engine); }

    // A criterion with every field of a description.
    struct Description {
        String face { "Arial" };
        std::int32_t size = 16;
        std::int32_t width = 7;
        bool cellHeight = true;
        bool sizeInPixels = true;
        FontStyle style {};
        Colour text {};
        Colour background { 0xFFFFFF };
        // The criterion holds pointers to this object's fields, not copies. The description must
        // therefore outlive each criterion made from it, and changing a field later changes what
        // such a criterion asks for.
        FontSearchCriterion Criterion() const
        {
            FontSearchCriterion criterion(FontSearchCriterion::kFont);
            criterion.face = &face;
            criterion.size = &size;
            criterion.width = &width;
            criterion.cellHeight = &cellHeight;
            criterion.sizeInPixels = &sizeInPixels;
            criterion.style = &style;
            criterion.textColour = &text;
            criterion.backgroundColour = &background;
            return criterion;
        }
    };

    std::unique_ptr<FontSystem> fonts;
    DescribingEngine engine;
};

// An open with an equal description returns the handle already open and adds a reference; a
// difference in a single field makes a new font.
TEST_F(FontSystemTest, TheSameDescriptionSharesOneFont)
{
    Description description;
    ResourceHandle* const first = fonts->Open(description.Criterion(), nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fonts->Open(description.Criterion(), nullptr), first);
    EXPECT_EQ(first->ReferenceCount(), 2u);
    Description other;
    // Only the text colour differs from the first description, which is enough for a font of its
    // own.
    other.text = Colour(0x0000FF);
    ResourceHandle* const second = fonts->Open(other.Criterion(), nullptr);
    EXPECT_NE(second, first);
    // The name compares with regard to case.
    Description lower;
    lower.face = String("arial");
    ResourceHandle* const third = fonts->Open(lower.Criterion(), nullptr);
    EXPECT_NE(third, first);
    // Four opens gave three handles, since the second open returned the first font. The system and
    // the engine each keep a list, and both have to agree.
    EXPECT_EQ(fonts->OpenFonts().size(), 3u);
    EXPECT_EQ(engine.OpenFonts().size(), 3u);
    // The first handle appears twice because it was opened twice: each Open needs its own Close,
    // and a font leaves the lists with its last reference.
    for (ResourceHandle* handle : { first, first, second, third })
        EXPECT_TRUE(fonts->Close(handle, nullptr));
    EXPECT_TRUE(fonts->OpenFonts().empty());
    EXPECT_TRUE(engine.OpenFonts().empty());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(FontSystemTest, AnEqualDescriptorSharesItsFont)
{
    FontDescriptor descriptor;
    descriptor.name.Assign(String("Copied"));
    // The fields are code, leading bearing, trailing bearing, width, cell and increment. The
    // increment of 6 is 1 + 3 + 2, the two bearings and the width.
    descriptor.glyphs.insert(GlyphDescriptor { 'A', 1, 2, 3, Rect(0, 0, 3, 9), Point(6, 0) });
    FontSearchCriterion criterion(FontSearchCriterion::kFont);
    criterion.descriptor = &descriptor;
    // A descriptor by itself is refused with kNoDescriptorSource, so a source value goes with it.
    // The number is arbitrary and is looked for on the opened handle below.
    criterion.sourceValue = 4;
    ResourceHandle* const first = fonts->Open(criterion, nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(static_cast<FontHandle*>(first)->sourceValue, 4);
    EXPECT_EQ(fonts->Open(criterion, nullptr), first);
    // The criterion points to this descriptor, so the next Open sees the added glyph. The open
    // font must have its own copy: if it shared this object it would still compare equal and be
    // returned again.
    descriptor.glyphs.insert(GlyphDescriptor { 'B', 1, 2, 3, Rect(0, 0, 3, 9), Point(6, 0) });
    ResourceHandle* const second = fonts->Open(criterion, nullptr);
    EXPECT_NE(second, first);
    for (ResourceHandle* handle : { first, first, second })
        fonts->Close(handle, nullptr);
}

TEST_F(FontSystemTest, ACriterionThatLacksAFieldIsRefusedWithItsCode)
{
    struct Case {
        char const* name;
        // Spoils one thing in a complete criterion. A plain function pointer suffices as the
        // lambdas capture nothing; the descriptor in one of them is static because the criterion
        // keeps its address after the lambda has returned.
        void (*drop)(FontSearchCriterion&);
        ErrorId code;
    };
    // In the "descriptor source" case the face and the other fields are still set, yet the
    // descriptor's own code is expected: a descriptor is looked at before a description. The
    // "container size" case changes only the kind, leaving neither a size nor a source font.
    Case const cases[] = {
        { "face", [](FontSearchCriterion& c) { c.face = nullptr; }, FontSystemError::kNoFace },
        { "size", [](FontSearchCriterion& c) { c.size = nullptr; }, FontSystemError::kNoSize },
        { "width", [](FontSearchCriterion& c) { c.width = nullptr; }, FontSystemError::kNoWidth },
        { "cell height", [](FontSearchCriterion& c) { c.cellHeight = nullptr; }, FontSystemError::kNoCellHeight },
        { "pixels", [](FontSearchCriterion& c) { c.sizeInPixels = nullptr; }, FontSystemError::kNoSizeInPixels },
        { "style", [](FontSearchCriterion& c) { c.style = nullptr; }, FontSystemError::kNoStyle },
        { "text colour", [](FontSearchCriterion& c) { c.textColour = nullptr; }, FontSystemError::kNoTextColour },
        { "background", [](FontSearchCriterion& c) { c.backgroundColour = nullptr; }, FontSystemError::kNoBackgroundColour },
        { "everything", [](FontSearchCriterion& c) { c = FontSearchCriterion(FontSearchCriterion::kFont); },
            FontSystemError::kNothingToOpen },
        { "descriptor source", [](FontSearchCriterion& c) { static FontDescriptor const d; c.descriptor = &d; },
            FontSystemError::kNoDescriptorSource },
        { "container size", [](FontSearchCriterion& c) { c.kind = FontSearchCriterion::kContainer; },
            FontSystemError::kNoContainerSize },
    };
    Description const description;
    for (Case const& each : cases) {
        // Built afresh for each case, so that what one case drops is not missing in the next.
        FontSearchCriterion criterion = description.Criterion();
        each.drop(criterion);
        EXPECT_EQ(fonts->Open(criterion, nullptr), nullptr) << each.name;
        // Exactly one report is expected, so checking stops at the first missing field. Taking it
        // also leaves the record empty for the next case.
        EXPECT_TRUE(m_services.TakeReports({ RecordedReport(each.code) })) << each.name;
    }
    // A criterion of another family's class is refused the same way.
    ResourceSearchCriterion const foreign(FontSystem::kId, ResourceSearchCriterion::kPlainSearch);
    EXPECT_EQ(fonts->Open(foreign, nullptr), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ RecordedReport(FontSystemError::kNothingToOpen) }));
}

TEST_F(FontSystemTest, AContainerFromAFontTakesItsAtlasSizeDepthAndModel)
{
    Description description;
    // DescribingEngine turns the size into the line height, so this 12 is the atlas height
    // expected below.
    description.size = 12;
    auto* const font = static_cast<FontHandle*>(fonts->Open(description.Criterion(), nullptr));
    ASSERT_NE(font, nullptr);
    // Edited in place after opening, since the engine filled in no character range, glyphs or
    // atlas format.
    FontDescriptor& descriptor = font->GetDescriptor();
    descriptor.firstCharacter = 'A';
    descriptor.lastCharacter = 'B';
    descriptor.maxWidth = 9;
    descriptor.atlasDepth = 5;
    descriptor.atlasColourModel = 1;
    descriptor.glyphs.insert(GlyphDescriptor { 'A', 0, 0, 9, Rect(), Point() });
    FontSearchCriterion criterion(FontSearchCriterion::kContainer);
    criterion.sourceFont = font;
    auto* const container = static_cast<FontContainerHandle*>(fonts->Open(criterion, nullptr));
    ASSERT_NE(container, nullptr);
    Graphic* const atlas = container->GetGraphic();
    // The criterion named no size, so it is worked out from the font: the default width of 640,
    // and one row of 12 because the single glyph, 9 wide, fits on it.
    EXPECT_EQ(atlas->GetSize(), Point(640, 12));
    EXPECT_TRUE(container->AttachFont(font));
    // The container goes first, while the font attached to it is still open.
    EXPECT_TRUE(fonts->Close(container, nullptr));
    EXPECT_TRUE(fonts->Close(font, nullptr));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// Fonts named by files and paths on a drive in memory, opened by the base engine.
class FontPathTest : public MemoryStorageTest {
protected:
    FontPathTest()
        : fonts(CreateFontSystem(nullptr))
    {
        // Both folders hold a file of the same name, so only the directory can tell the two apart.
        // Eight bytes are too few for a real font, which does no harm: the opens below succeed on
        // the path alone.
        m_hd0->AddFolder("Fonts").AddFile("face.ttf", Bytes(8));
        m_hd0->AddFolder("Other").AddFile("face.ttf", Bytes(8));
        EXPECT_NE(CreateFontEngine(&engine), nullptr);
        EXPECT_TRUE(fonts->AddEngine(&engine));
    }
    // As in the fixture above, the engine is destroyed before the system and has to be taken out
    // of it first.
    ~FontPathTest() override { fonts->RemoveEngine(&engine); }

    std::unique_ptr<FontSystem> fonts;
    FontEngine engine;
};

TEST_F(FontPathTest, AFontIsSharedOnlyByTheSameNameInTheSameDirectory)
{
    struct Row {
        char const* first;
        char const* second;
        bool shared;
    };
    Row const rows[] = {
        { "HD0:/Fonts/face.ttf", "HD0:/Fonts/face.ttf", true },
        { "HD0:/Fonts/face.ttf", "HD0:/Fonts/FACE.ttf", false },
        { "HD0:/Fonts/face.ttf", "HD0:/Other/face.ttf", false },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " and " + row.second);
        // The criteria below keep pointers to these paths, so the paths are named locals that live
        // through the whole round.
        Path const firstPath = ParsedPath(row.first);
        Path const secondPath = ParsedPath(row.second);
        FontSearchCriterion first(FontSearchCriterion::kFont);
        first.path = &firstPath;
        FontSearchCriterion second(FontSearchCriterion::kFont);
        second.path = &secondPath;
        auto* const font = static_cast<FontHandle*>(fonts->Open(first, nullptr));
        ASSERT_NE(font, nullptr);
        ResourceHandle* const other = fonts->Open(second, nullptr);
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(other == font, row.shared);
        // A shared font counts once however often it was opened, so a row that shares leaves one
        // entry in each list and the others leave two.
        EXPECT_EQ(fonts->OpenFonts().size(), row.shared ? 1u : 2u);
        EXPECT_EQ(engine.OpenFonts().size(), row.shared ? 1u : 2u);
        Path back;
        EXPECT_TRUE(font->GetPath(back));
        EXPECT_TRUE(SamePath(back, firstPath));
        // When the row shares, both closes go to the same handle and drop its two references.
        // Otherwise each closes its own font. Either way the next row starts with an empty system.
        EXPECT_TRUE(fonts->Close(font, nullptr));
        EXPECT_TRUE(fonts->Close(other, nullptr));
        EXPECT_TRUE(fonts->OpenFonts().empty());
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(FontPathTest, AnOpenFileIsTakenAsItsPathBeforeAnyDescription)
{
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/Fonts/face.ttf"), AccessStyle(), false));
    String const face("Arial");
    FontSearchCriterion fromFile(FontSearchCriterion::kFont);
    fromFile.file = &file;
    // The face is set beside the file to show which one wins: the file does, and the face has no
    // effect on the font.
    fromFile.face = &face;
    Path const path = ParsedPath("HD0:/Fonts/face.ttf");
    FontSearchCriterion fromPath(FontSearchCriterion::kFont);
    fromPath.path = &path;
    auto* const font = static_cast<FontHandle*>(fonts->Open(fromFile, nullptr));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->GetDescriptor().name.IsEmpty()) << "the face is not asked for";
    // The file was reduced to its path, so asking by that path finds the same font and adds the
    // second reference.
    EXPECT_EQ(fonts->Open(fromPath, nullptr), font);
    EXPECT_EQ(font->ReferenceCount(), 2u);
    // A font of no file has an empty path and shares with no file.
    FontHandle described(&engine);
    Path none;
    EXPECT_TRUE(described.GetPath(none));
    EXPECT_TRUE(none.m_name.IsEmpty() && none.m_directory == nullptr);
    EXPECT_TRUE(fonts->Close(font, nullptr));
    EXPECT_TRUE(fonts->Close(font, nullptr));
    EXPECT_TRUE(m_services.ReportsAre({}));
    // The GDI engine takes the file the same way, to its path form, which refuses it.
    Win32FontEngine gdi;
    EXPECT_EQ(gdi.OpenFont(&file), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ RecordedReport(ResourceEngineError::kNotSupported) }));
}

TEST(FontEngineTest, DestroyingAnEngineLeavesItsListedFontsToTheirOwner)
{
    // Declared first so that it is destroyed last and can still take reports while the font and
    // the engine go.
    TestServices services;
    auto engine = std::make_unique<FontEngine>();
    String const name("face.ttf");
    Path const path(&name, nullptr);
    // Opened on the engine without a font system, so the test owns the handle and deletes it
    // itself.
    std::unique_ptr<FontHandle> font(engine->OpenFont(&path));
    FontSearchCriterion const criterion(FontSearchCriterion::kFont);
    // PostOpen is the step that enters the font in the engine's list; OpenFont alone leaves it to
    // the caller.
    EXPECT_TRUE(engine->PostOpen(criterion, nullptr, font.get()));
    EXPECT_EQ(engine->OpenFonts().size(), 1u);
    // The font is still listed here. If the engine deleted it, the unique_ptr would delete it a
    // second time.
    engine.reset();
    Path back;
    // Reading the path, and later destroying the font, must work without the engine, which is gone
    // by now.
    EXPECT_TRUE(font->GetPath(back));
    EXPECT_TRUE(back.m_name == name);
}

}
