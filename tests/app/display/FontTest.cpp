/*
 * Checks the script fonts from the cache down to the pixels. The cache tests register a font kind
 * that logs its life, so they can follow how handles share one object, when it is loaded, unloaded
 * and deleted, and what is refused. The bitmap font tests write a glyph sheet and a script
 * section, open the font through a handle, and compare measured sizes and every target pixel with
 * worked-out values. A handle finds its font through the cache installed on the display, so a
 * cache must be made before a handle is opened, and handles are closed before their cache goes.
 */
#include "tests/app/display/FontFixture.h"

#include "app/display/MessengerBitmapFont.h"
#include "engine/ClassRegistrar.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/SubString.h"

#include <algorithm>
#include <optional>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Graphic;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::MemoryGraphicEngine;
using Ravo::Omk::MemoryGraphicHandle;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// Global because the fonts are made by a factory function that has no access to the test. The
// fixture deletes its cache after a test body, which logs again, so a test that reads the log must
// clear it first.
std::vector<std::string> s_fontLog;

// A font kind that logs its life as "<name>:<event>" and whose Reload fails for fonts named
// with "Bad"; it measures every text as its length by 1 and draws nothing.
class RecordingFont : public MessengerFont {
public:
    RecordingFont(String const& name, Messenger* parent, Script* script)
        : MessengerFont(name, parent, script)
    {
        Log("Created");
    }
    // The base part still exists while this body runs, so the name can still be read for the log.
    ~RecordingFont() override { Log("Deleted"); }
    Point MeasureText(Point const&, String const& text, std::uint32_t start, std::uint32_t count) override
    {
        // RangeEnd turns start and count into an end position: for "xyz" from 1 to the end it
        // gives 3, so the width is 2.
        return Point(std::int32_t(RangeEnd(text, start, count) - start), 1);
    }
    bool DrawText(Graphic&, Rect const&, std::int32_t, std::int32_t, String const&, std::uint32_t,
        std::uint32_t) override
    {
        Log("Draw");
        return true;
    }
    bool DrawTextRange(Graphic&, Point const&, String const&, std::uint32_t, std::uint32_t) override { return true; }
    bool Load(PixelFormat const*, GraphicSystem::Memory) override
    {
        Log("Load");
        return true;
    }
    void Unload() override { Log("Unload"); }
    bool Reload(PixelFormat const*) override
    {
        Log("Reload");
        // Succeeds when "Bad" is not found, so "BadCaption" is the font that makes ReloadAll stop.
        return GetName().Find("Bad", 0, 3) == String::kNotFound;
    }

private:
    void Log(char const* event) { s_fontLog.push_back(std::string(GetName().CStr()) + ":" + event); }
};

// The factory gives up the new object to its caller; the log of the first cache test shows it
// deleted together with the cache.
Messenger* CreateRecordingFont(String const& name, Messenger* parent, Script* script)
{
    return new RecordingFont(name, parent, script);
}

// Constructed before main runs the tests, which is what lets "Class = RecordingFont" in a script
// reach the factory.
ClassRegistrar const s_recordingFont(String("RecordingFont"), &CreateRecordingFont);

std::vector<std::string> TakeFontLog()
{
    // Swapping empties the shared log in the same move, so the next call returns just the events
    // since this one.
    std::vector<std::string> taken;
    taken.swap(s_fontLog);
    return taken;
}

class FontCacheTest : public FontTest {
protected:
    FontCacheTest()
    {
        // Removes the deletions logged when the previous test's cache was destroyed.
        s_fontLog.clear();
        // Three sections make recording fonts; "Plain" makes a bare Messenger, an object that
        // exists but is not a font and must be refused.
        MakeCache("[Caption]\r\nClass = RecordingFont\r\n\r\n[BadCaption]\r\nClass = RecordingFont\r\n\r\n"
                  "[Zed]\r\nClass = RecordingFont\r\n\r\n[Plain]\r\nClass = Messenger\r\n\r\n");
    }
};

// One step on the handles a, b and c and what the cache must then log, count and report.
struct CacheStep {
    char const* what;
    char handle;
    // A name opens the handle through the cache.
    char const* open; // null: close the handle
    // Not looked at in a closing step.
    bool opens;
    std::vector<std::string> log;
    // Counted for "Caption" whatever font the step names, which shows that opening "caption"
    // leaves the other object's count alone.
    std::int32_t captionCount;
    bool reported;
};

TEST_F(FontCacheTest, HandlesShareOneObjectThatLoadsForTheFirstAndUnloadsAfterTheLast)
{
    // The steps depend on their order, as each starts from the handles the earlier ones left. The
    // count for "Caption" goes 1, 2, 2, 1, 0, 1 and then stays at 1 while other names are tried.
    std::vector<CacheStep> const steps = {
        {"the first open creates and loads", 'a', "Caption", true, {"Caption:Created", "Caption:Load"}, 1, false},
        {"a second open shares and loads again (a no-op for the kinds)", 'b', "Caption", true, {"Caption:Load"}, 2,
            false},
        {"opening an open handle fails, the first font stays", 'a', "Zed", false, {}, 2, true},
        {"closing one keeps it loaded", 'a', nullptr, true, {}, 1, false},
        {"closing the last unloads it, the object stays", 'b', nullptr, true, {"Caption:Unload"}, 0, false},
        {"a third open loads it without creating it", 'c', "Caption", true, {"Caption:Load"}, 1, false},
        {"another letter case is another object of the same section", 'a', "caption", true,
            {"caption:Created", "caption:Load"}, 1, false},
        {"a section of another class is created, deleted and refused", 'b', "Plain", false, {}, 1, true},
        {"a missing section is refused", 'b', "Nowhere", false, {}, 1, true},
    };
    // Optional, so that a step can destroy a handle, which is how it is closed here.
    std::optional<Font> handles[3];
    for (auto& handle : handles)
        handle.emplace();
    for (CacheStep const& step : steps) {
        SCOPED_TRACE(step.what);
        std::optional<Font>& handle = handles[step.handle - 'a'];
        if (step.open != nullptr) {
            EXPECT_EQ(handle->Open(String(step.open), nullptr), step.opens);
        } else {
            // The destructor gives the font back; the fresh handle after it is closed and can be
            // opened by a later step.
            handle.reset();
            handle.emplace();
        }
        EXPECT_EQ(TakeFontLog(), step.log);
        EXPECT_EQ(m_fonts->UseCount(String("Caption")), step.captionCount);
        EXPECT_EQ(!m_services.Reports().empty(), step.reported);
        m_services.ClearReports();
    }
    // -1 tells a name without a font in the cache from a font that is there but unused, which
    // counts 0.
    EXPECT_EQ(m_fonts->UseCount(String("Plain")), -1);
    EXPECT_EQ(handles[0]->GetFont()->GetName(), String("caption"));
    // Goes from a to c, which fixes the order of the log: a holds "caption", b is closed, and c
    // holds "Caption".
    for (auto& handle : handles)
        handle.reset();
    EXPECT_EQ(TakeFontLog(), (std::vector<std::string>{"caption:Unload", "Caption:Unload"}));
    // Unused fonts live until the cache is destroyed. "Zed" is missing from the deletions because
    // its open was refused before an object was made.
    m_fonts.reset();
    std::vector<std::string> deleted = TakeFontLog();
    // The test does not depend on the order of deletion. Capitals sort before small letters, so
    // "Caption" comes first.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<std::string>{"Caption:Deleted", "caption:Deleted"}));
}

TEST_F(FontCacheTest, AClosedHandleNeitherDrawsNorMeasures)
{
    Font handle;
    Graphic target;
    EXPECT_FALSE(handle.DrawText(target, Rect(0, 0, 10, 10), String("x"), Font::VerticalAlignment::Top,
        Font::HorizontalAlignment::Left));
    EXPECT_EQ(handle.MeasureText(String("xyz"), Point(0, 0)), Point(0, 0));
    // One report for the refused draw and one for the refused measuring, which answers (0, 0).
    EXPECT_TRUE(m_services.TakeReports({MessengerError::kGeneralFailure, MessengerError::kGeneralFailure}));

    ASSERT_TRUE(handle.Open(String("Caption"), nullptr));
    EXPECT_EQ(handle.MeasureText(String("xyz"), Point(0, 0), 1, MessengerFont::kToEnd), Point(2, 1));
    EXPECT_TRUE(handle.DrawText(target, Rect(0, 0, 10, 10), String("x"), Font::VerticalAlignment::Top,
        Font::HorizontalAlignment::Left));
}

TEST_F(FontCacheTest, PreloadCreatesWithoutLoadingAndReloadAllStopsAtTheFirstFailure)
{
    // Preloaded in an order other than by name, so the reload further down shows that the cache
    // goes by name: in this order "Zed" would have come first.
    EXPECT_TRUE(m_fonts->Preload(String("Zed")));
    EXPECT_TRUE(m_fonts->Preload(String("BadCaption")));
    EXPECT_TRUE(m_fonts->Preload(String("Caption")));
    EXPECT_EQ(TakeFontLog(), (std::vector<std::string>{"Zed:Created", "Zed:Unload", "BadCaption:Created",
                                 "BadCaption:Unload", "Caption:Created", "Caption:Unload"}));
    // Preloaded but held by no handle; ReloadAll still reaches such fonts, as the log below shows.
    EXPECT_EQ(m_fonts->UseCount(String("Zed")), 0);
    // Name order: "BadCaption" fails, so "Caption" and "Zed" are not reloaded.
    EXPECT_FALSE(m_fonts->ReloadAll(nullptr));
    EXPECT_EQ(TakeFontLog(), (std::vector<std::string>{"BadCaption:Reload"}));
    EXPECT_FALSE(m_fonts->Preload(String("Plain")));
}

TEST(FontAlignment, WordsAreTheScriptsAndOthersAreRefused)
{
    Font::HorizontalAlignment horizontal = Font::HorizontalAlignment::Center;
    for (auto [word, expected] : {std::pair{"left", Font::HorizontalAlignment::Left},
             std::pair{"RIGHT", Font::HorizontalAlignment::Right}, std::pair{"Center", Font::HorizontalAlignment::Center},
             std::pair{"Justified", Font::HorizontalAlignment::Justified}}) {
        EXPECT_TRUE(Font::ParseHorizontal(SubString(word), horizontal)) << word;
        EXPECT_EQ(horizontal, expected) << word;
    }
    // A refused word leaves the output as it was, here Justified from the last turn of the loop.
    // "Center" is a word of both directions, "Top" and "Left" of one each.
    EXPECT_FALSE(Font::ParseHorizontal(SubString("Top"), horizontal));
    EXPECT_EQ(horizontal, Font::HorizontalAlignment::Justified);
    Font::VerticalAlignment vertical = Font::VerticalAlignment::Top;
    EXPECT_TRUE(Font::ParseVertical(SubString("bottom"), vertical));
    EXPECT_EQ(vertical, Font::VerticalAlignment::Bottom);
    EXPECT_TRUE(Font::ParseVertical(SubString("center"), vertical));
    EXPECT_EQ(vertical, Font::VerticalAlignment::Center);
    EXPECT_FALSE(Font::ParseVertical(SubString("Left"), vertical));
    EXPECT_EQ(vertical, Font::VerticalAlignment::Center);
}

// The glyph sheet: 8-pixel columns, each a solid block of its own colour.
constexpr std::uint32_t kSheetColours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};

// Column 17 lies in block 17 / 8 = 2, blue. The table has four entries, so x must stay below 32,
// the width of the sheet.
std::uint32_t SheetColour(int x, int)
{
    return kSheetColours[x / 8];
}

// Gives its tests the glyph sheet as a file and a target in memory whose pixels can be read back.
class BitmapFontTest : public FontTest {
protected:
    static constexpr std::int32_t kWidth = 48;
    static constexpr std::int32_t kHeight = 12;
    static constexpr std::uint32_t kBackground = 0x101010;

    BitmapFontTest()
    {
        m_files.Put("glyphs.bmp", Picture(32, 10, SheetColour));
        PixelFormat const format = Format(PixelFormat::kXRGB8888);
        EXPECT_TRUE(m_target.Create(kWidth, kHeight, &format, GraphicSystem::System, Ravo::Omk::kRGBColourModel,
            MemoryGraphicEngine::kId));
        // The target needs a known colour throughout, since TargetShows checks the pixels outside
        // the blocks too.
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x)
                Target().SetPixelAt(x, y, kBackground);
    }

    // A cache whose font "Glyphs" has the bitmap value and the "Char" lines given.
    void MakeFont(std::string const& bitmap, std::string const& chars)
    {
        // The bitmap text goes into the script as it is, so it can carry a Rect and a
        // TransparentColor after the file name.
        MakeCache("[Glyphs]\r\nClass = BitmapFont\r\nBitmap = " + bitmap + "\r\n" + chars);
    }

    // The cast holds because the target was created with the memory engine; with another engine it
    // would dereference null.
    MemoryGraphicHandle& Target() { return *dynamic_cast<MemoryGraphicHandle*>(m_target.GetGraphicHandle()); }
    // Drops the unused top byte of the 32-bit pixel, so the result compares with a plain RGB
    // value.
    std::uint32_t PixelAt(std::int32_t x, std::int32_t y) { return Target().PixelAt(x, y) & 0xFFFFFF; }

    // Blocks expected on the target: (rectangle, colour); everything else the background.
    ::testing::AssertionResult TargetShows(std::vector<std::pair<Rect, std::uint32_t>> const& blocks)
    {
        for (std::int32_t y = 0; y < kHeight; ++y)
            for (std::int32_t x = 0; x < kWidth; ++x) {
                std::uint32_t expected = kBackground;
                // Right and bottom are exclusive, and where blocks overlap the later one in the
                // list wins.
                for (auto const& [rect, colour] : blocks)
                    if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
                        expected = colour;
                // Stops at the first wrong pixel, row by row from the top; hex is switched on
                // after the coordinates, so those print as decimals.
                if (PixelAt(x, y) != expected)
                    return ::testing::AssertionFailure()
                        << "pixel (" << x << ", " << y << ") is " << std::hex << PixelAt(x, y) << ", not " << expected;
            }
        return ::testing::AssertionSuccess();
    }

    Graphic m_target;
};

// 'A' red 4x6 advancing 5, 'B' green 6x8 advancing 7, 'C' without area advancing 3, 'D'
// blue 2x10 advancing 1.
constexpr char kChars[] = "Char = 65, 0, 0, 4, 6, 5\r\nChar = 66, 8, 0, 14, 8, 7\r\nChar = 67, 16, 0, 16, 8, 3\r\n"
                          "Char = 68, 16, 0, 18, 10, 1\r\n";

TEST_F(BitmapFontTest, MeasuresTheAdvancesAndTheTallestGlyphOfTheRange)
{
    MakeFont("glyphs.bmp", kChars);
    Font font;
    ASSERT_TRUE(font.Open(String("Glyphs"), nullptr));
    struct Case {
        char const* text;
        std::uint32_t start;
        std::uint32_t count;
        Point size;
    };
    // The width adds the advances, not the glyph widths: "AxB" is 5 + 0 + 7 = 12, with x missing
    // from the font. "ABCD" from 2 with count 100 stops at the end of the text and gives 3 + 1 = 4
    // for C and D, with D's height of 10. A start at or past the end gives (0, 0).
    for (Case const& c : std::vector<Case>{
             {"A", 0, MessengerFont::kToEnd, {5, 6}},
             {"AxB", 0, MessengerFont::kToEnd, {12, 8}},
             {"x y", 0, MessengerFont::kToEnd, {0, 0}},
             {"ABCD", 1, 2, {10, 8}},
             {"ABCD", 2, 100, {4, 10}},
             {"ABCD", 4, MessengerFont::kToEnd, {0, 0}},
             {"ABCD", 9, 1, {0, 0}},
             {"ABCD", 0, 0, {0, 0}},
             {"", 0, MessengerFont::kToEnd, {0, 0}},
         })
        EXPECT_EQ(font.MeasureText(String(c.text), Point(1, 1), c.start, c.count), c.size)
            << c.text << " from " << c.start << " count " << c.count;
}

TEST_F(BitmapFontTest, DrawsEachGlyphAtThePenWhateverTheAlignment)
{
    MakeFont("glyphs.bmp", kChars);
    Font font;
    ASSERT_TRUE(font.Open(String("Glyphs"), nullptr));
    // Missing characters take no room, 'C' has no area but advances; the box's size and the
    // right and bottom alignments play no part.
    ASSERT_TRUE(font.DrawText(m_target, Rect(1, 1, 2, 2), String("AxBC A"), Font::VerticalAlignment::Bottom,
        Font::HorizontalAlignment::Right));
    // The pen starts at 1, A moves it to 6, x takes nothing, B moves it to 13, C to 16, the space
    // takes nothing, and the last A lands at 16.
    EXPECT_TRUE(TargetShows({{Rect(1, 1, 5, 7), 0xFF0000}, {Rect(6, 1, 12, 9), 0x00FF00}, {Rect(16, 1, 20, 7), 0xFF0000}}));

    // Drawing from past the end succeeds with nothing drawn; a range draws only its glyphs.
    EXPECT_TRUE(font.DrawText(m_target, Rect(30, 0, 30, 0), String("AB"), Font::VerticalAlignment::Top,
        Font::HorizontalAlignment::Left, 2, MessengerFont::kToEnd));
    // Goes to the font itself, past the handle. Position 2 with count 1 picks the D, drawn at x
    // 30; the earlier blocks stay, since nothing repaints the target.
    EXPECT_TRUE(font.GetFont()->DrawTextRange(m_target, Point(30, 0), String("ABDA"), 2, 1));
    EXPECT_TRUE(TargetShows({{Rect(1, 1, 5, 7), 0xFF0000}, {Rect(6, 1, 12, 9), 0x00FF00}, {Rect(16, 1, 20, 7), 0xFF0000},
        {Rect(30, 0, 32, 10), 0x0000FF}}));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(BitmapFontTest, OnlyTheTargetsClipRectangleCutsTheText)
{
    MakeFont("glyphs.bmp", kChars);
    Font font;
    ASSERT_TRUE(font.Open(String("Glyphs"), nullptr));
    // Cuts A from (1, 1)-(5, 7) to (3, 2)-(5, 5) and B from (6, 1)-(12, 9) to (6, 2)-(9, 5), while
    // the box passed to DrawText has no area at all.
    Rect const clip(3, 2, 9, 5);
    m_target.ClipRect(&clip);
    ASSERT_TRUE(font.DrawText(m_target, Rect(1, 1, 1, 1), String("AB"), Font::VerticalAlignment::Top,
        Font::HorizontalAlignment::Left));
    EXPECT_TRUE(TargetShows({{Rect(3, 2, 5, 5), 0xFF0000}, {Rect(6, 2, 9, 5), 0x00FF00}}));
}

TEST_F(BitmapFontTest, GlyphsCountFromThePicturesRectAndItsColourKeyIsKeyedOut)
{
    // Rectangles count from the picture's part at (8, 0): 'A' is the green block, 'B' the
    // blue one, which is keyed out, 'C' the yellow one.
    MakeFont("glyphs.bmp, Rect(8, 0, 32, 10), TransparentColor(0, 0, 255)",
        "Char = 65, 0, 0, 3, 4, 4\r\nChar = 66, 8, 0, 12, 4, 4\r\nChar = 67, 16, 0, 18, 2, 2\r\n");
    Font font;
    ASSERT_TRUE(font.Open(String("Glyphs"), nullptr));
    ASSERT_TRUE(font.DrawText(m_target, Rect(0, 0, 0, 0), String("ABC"), Font::VerticalAlignment::Top,
        Font::HorizontalAlignment::Left));
    // B leaves no pixels but still advances by 4, so C starts at 4 + 4 = 8.
    EXPECT_TRUE(TargetShows({{Rect(0, 0, 3, 4), 0x00FF00}, {Rect(8, 0, 10, 2), 0xFFFF00}}));
    // The font's own bitmap must not be left with its colour key on after the draw. GetBitmap
    // gives a const pointer, hence the cast.
    EXPECT_FALSE(const_cast<Bitmap*>(dynamic_cast<MessengerBitmapFont*>(font.GetFont())->GetBitmap())->ColourKeyEnabled());
}

TEST_F(BitmapFontTest, FaultyKeysRefuseTheFont)
{
    struct Case {
        char const* what;
        std::string section;
    };
    // 321 is 65 + 256, so both lines would claim the same character code; an advance of 0 is
    // refused although an empty glyph area is not.
    for (Case const& c : std::vector<Case>{
             {"no Bitmap", "Char = 65, 0, 0, 4, 6, 5\r\n"},
             {"codes 256 apart", "Bitmap = glyphs.bmp\r\nChar = 65, 0, 0, 4, 6, 5\r\nChar = 321, 0, 0, 4, 6, 5\r\n"},
             {"a Char without its advance", "Bitmap = glyphs.bmp\r\nChar = 65, 0, 0, 4, 6\r\n"},
             {"an advance of 0", "Bitmap = glyphs.bmp\r\nChar = 65, 0, 0, 4, 6, 0\r\n"},
             {"a negative code", "Bitmap = glyphs.bmp\r\nChar = -1, 0, 0, 4, 6, 5\r\n"},
         }) {
        SCOPED_TRACE(c.what);
        // Replaces the script and the cache for each case. The handle is declared after this and
        // ends with the turn, so it does not outlive the cache it used.
        MakeCache("[Glyphs]\r\nClass = BitmapFont\r\n" + c.section);
        Font font;
        EXPECT_FALSE(font.Open(String("Glyphs"), nullptr));
        EXPECT_FALSE(m_services.Reports().empty());
        m_services.ClearReports();
    }
}

TEST_F(BitmapFontTest, AnUnloadablePictureMeasuresButDoesNotDraw)
{
    MakeFont("missing.bmp", kChars);
    Font font;
    // Opening succeeds although the picture is missing; the failure shows up as a report.
    ASSERT_TRUE(font.Open(String("Glyphs"), nullptr));
    EXPECT_FALSE(m_services.Reports().empty());
    m_services.ClearReports();
    // Measuring needs just the Char lines: 5 + 7 wide and 8 high, as with a loaded sheet.
    EXPECT_EQ(font.MeasureText(String("AB"), Point(0, 0)), Point(12, 8));
    EXPECT_FALSE(font.DrawText(m_target, Rect(0, 0, 0, 0), String("AB"), Font::VerticalAlignment::Top,
        Font::HorizontalAlignment::Left));
    EXPECT_TRUE(m_services.TakeReports({MessengerError::kGeneralFailure}));
}

TEST_F(BitmapFontTest, ReloadAllLoadsTheSheetAgainInTheNewFormat)
{
    MakeFont("glyphs.bmp", kChars);
    Font font;
    PixelFormat const old = Format(PixelFormat::kXRGB8888);
    ASSERT_TRUE(font.Open(String("Glyphs"), &old));
    // Kept across the reload, which works on the same font object; the bitmap is asked for again
    // afterwards, because reloading may replace it.
    auto const* const bitmapFont = dynamic_cast<MessengerBitmapFont*>(font.GetFont());
    ASSERT_NE(bitmapFont, nullptr);
    // Five bits hold red here, so 0xFF comes back as 0xF8 when the glyph is drawn to the 32-bit
    // target.
    PixelFormat const changed = Format(PixelFormat::kRGB565);
    EXPECT_TRUE(m_fonts->ReloadAll(&changed));
    ASSERT_NE(bitmapFont->GetBitmap(), nullptr);
    EXPECT_EQ(const_cast<Bitmap*>(bitmapFont->GetBitmap())->GetPixelFormat()->Id(), PixelFormat::kRGB565);
    ASSERT_TRUE(font.DrawText(m_target, Rect(1, 1, 2, 2), String("A"), Font::VerticalAlignment::Top,
        Font::HorizontalAlignment::Left));
    // The sheet's red as 16 bits keep it.
    EXPECT_TRUE(TargetShows({{Rect(1, 1, 5, 7), 0xF80000}}));
}

}
