/*
 * Checks how bitmaps load from a textual description, share decoded pictures through the cache and
 * let them go again. Each load goes through the fixture's Load, which parses the text and hands
 * the fragments to the bitmap. The tests then compare the cache's records and share counts with
 * the files looked up and decoded. Records that lose their last bitmap turn idle and age on the
 * virtual clock, so time passes only where a test advances it. Reports left by expected failures
 * are cleared.
 */
#include "app/display/Bitmap.h"

#include "app/display/BitmapCache.h"
#include "app/display/SelectionMask.h"
#include "engine/MessengerError.h"
#include "tests/app/display/BitmapFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using Ravo::Omk::Colour;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Rect;

namespace {

// Colours a pixel by its position: (3, 2) gives red 120, green 120 and blue 32, that is 0x787820.
// A component stays within its byte only up to x = 6 and y = 4, which the small pictures here keep
// to.
std::uint32_t Gradient(int x, int y)
{
    return std::uint32_t(x * 40) << 16 | std::uint32_t(y * 60) << 8 | 0x20;
}

class BitmapLoadTest : public BitmapTest {
protected:
    BitmapLoadTest()
    {
        // The tables below rely on this size of 4 by 3: their rectangles and hot spots are chosen
        // to lie just inside or outside it.
        m_files.Put("pic.bmp", Picture(4, 3, Gradient));
        // The drive in memory tells case apart, unlike the product's drives: each spelling
        // has a file of its own, and the cache takes them for one.
        m_files.Put("PIC.BMP", Picture(4, 3, Gradient));
        m_files.Put("Pic.BMP", Picture(4, 3, Gradient));
        m_files.Put("PIC.bmp", Picture(4, 3, Gradient));
        // A second name gives the tests a record that cannot be shared with the other picture's.
        m_files.Put("other.bmp", Picture(2, 2, Gradient));
    }

    // The number of bitmaps that share the records, all together.
    std::uint32_t Shares() const
    {
        // Adding up the counts shows a share lost or taken twice even where the number of records
        // is right.
        std::uint32_t shares = 0;
        for (BitmapCache::Record const* record : m_cache.GetRecords())
            shares += record->count;
        return shares;
    }
};

TEST_F(BitmapLoadTest, ParameterListsLoadOrFailAsTheyShould)
{
    Rect const whole(0, 0, 4, 3);
    Colour const magenta(0xFF00FF);
    Colour const green(0x00FF00);
    // The order matters to the reader: a parameter list that is refused stops before the lookup, a
    // missing file stops before the decoding, and a rectangle can be judged only against the
    // decoded picture.
    enum Reached { Nothing, LookedUp, Decoded };
    struct Row {
        char const* description;
        // A key given by the caller wins over the one in the description, as the row with green
        // shows; null leaves the description's.
        Colour const* callerKey;
        bool loads;
        Rect source;
        std::optional<Colour> key;
        // How far the load went.
        Reached reached;
    };
    // An empty or incomplete rectangle means the whole picture, but a reversed one or one that
    // leaves the picture fails: Rect(2, 1, 6, 3) ends at 6 where the width is 4. Colour components
    // keep their low byte, so 511, 256, 255 becomes 255, 0, 255, which is magenta. An unknown
    // memory name is ignored, while an unknown parameter fails the load.
    Row const rows[] = {
        {"pic.bmp", nullptr, true, whole, std::nullopt, Decoded},
        {"PIC.BMP", nullptr, true, whole, std::nullopt, Decoded},
        {"pic.bmp, Rect(0, 0, 0, 0)", nullptr, true, whole, std::nullopt, Decoded},
        {"pic.bmp, Rect(1, 1, 3, 2)", nullptr, true, Rect(1, 1, 3, 2), std::nullopt, Decoded},
        {"pic.bmp, rect(0, 0, 4, 3)", nullptr, true, whole, std::nullopt, Decoded},
        {"pic.bmp, Rect(2, 1, 2, 3)", nullptr, true, whole, std::nullopt, Decoded},
        {"pic.bmp, Rect(1)", nullptr, true, whole, std::nullopt, Decoded},
        {"pic.bmp, Rect(2, 1, 6, 3)", nullptr, false, {}, std::nullopt, Decoded},
        {"pic.bmp, Rect(-1, 0, 2, 2)", nullptr, false, {}, std::nullopt, Decoded},
        {"pic.bmp, Rect(3, 0, 1, 2)", nullptr, false, {}, std::nullopt, Decoded},
        {"pic.bmp, Rect(0, 2, 3, 1)", nullptr, false, {}, std::nullopt, Decoded},
        {"pic.bmp, TransparentColor(255, 0, 255)", nullptr, true, whole, magenta, Decoded},
        {"pic.bmp, TransparentColor(255, 0, 255), TransparentColor(0, 255)", nullptr, true, whole, magenta, Decoded},
        {"pic.bmp, TransparentColor(255, 0, 255)", &green, true, whole, green, Decoded},
        {"pic.bmp, TransparentColor(511, 256, 255)", nullptr, true, whole, magenta, Decoded},
        {"pic.bmp, Memory(Foo)", nullptr, true, whole, std::nullopt, Decoded},
        {"pic.bmp, Memory", nullptr, true, whole, std::nullopt, Decoded},
        {"pic.bmp, Memory(system)", nullptr, true, whole, std::nullopt, Decoded},
        {"pic.bmp, Offset(1, 1)", nullptr, false, {}, std::nullopt, Nothing},
        {"pic.bmp, Rect(1, 1, 3, 2), Blur(2)", nullptr, false, {}, std::nullopt, Nothing},
        {"", nullptr, false, {}, std::nullopt, Nothing},
        {"missing.bmp", nullptr, false, {}, std::nullopt, LookedUp},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.description);
        // A cache for each row makes the row decode its file anew; with a shared one, the second
        // row would find the first row's record and decode nothing.
        BitmapCache cache;
        ASSERT_TRUE(cache.Init());
        m_display.SetBitmapCache(&cache);
        m_display.requests.clear();
        // The engine's list grows through the whole test, so a row is judged by what it adds.
        std::size_t const decodes = Decodes();
        {
            Bitmap bitmap;
            EXPECT_EQ(Load(bitmap, row.description, nullptr, GraphicSystem::NoMemory, row.callerKey), row.loads);
            EXPECT_EQ(bitmap.SourceRect(), row.source);
            EXPECT_EQ(bitmap.HasDrawingColourKey(), row.key.has_value());
            if (row.key) {
                EXPECT_EQ(bitmap.DrawingColourKey(), *row.key);
            }
            EXPECT_EQ(bitmap.IsOpen(), row.loads);
            EXPECT_EQ(bitmap.GetRecord() != nullptr, row.loads);
            // A rectangle refused after decoding leaves its record in the cache without a user,
            // hence one idle record.
            EXPECT_EQ(cache.GetIdleRecords().size(), row.reached == Decoded && !row.loads ? 1u : 0u)
                << "a bitmap that failed holds no record";
            if (row.loads) {
                EXPECT_EQ(bitmap.GetRecord()->count, 1u);
            }
        }
        EXPECT_EQ(m_display.requests.size(), row.reached == Nothing ? 0u : 1u);
        EXPECT_EQ(Decodes() - decodes, row.reached == Decoded ? 1u : 0u);
        // The row's cache ends with this pass of the loop, so the display services must get the
        // fixture's cache back before that.
        m_display.SetBitmapCache(&m_cache);
        std::vector<Ravo::Omk::RecordedReport> const& reports = m_services.Reports();
        EXPECT_EQ(reports.empty(), row.loads);
        // The check for emptiness keeps back() from being called on an empty vector when the
        // expectation above has failed.
        if (!row.loads && !reports.empty()) {
            EXPECT_EQ(reports.back().code, MessengerError::kGeneralFailure);
        }
        m_services.ClearReports();
    }
}

TEST_F(BitmapLoadTest, AFileIsDecodedOncePerFormatAndSharedWhateverTheCase)
{
    PixelFormat const deep = Format(PixelFormat::kXRGB8888);
    PixelFormat const shallow = Format(PixelFormat::kRGB565);
    Bitmap first;
    Bitmap second;
    Bitmap upper;
    ASSERT_TRUE(Load(first, "pic.bmp"));
    ASSERT_TRUE(Load(second, "pic.bmp"));
    ASSERT_TRUE(Load(upper, "Pic.BMP"));
    EXPECT_EQ(Decodes(), 1u);
    ASSERT_EQ(m_cache.GetRecords().size(), 1u);
    EXPECT_EQ(first.GetRecord(), second.GetRecord());
    EXPECT_EQ(first.GetRecord(), upper.GetRecord());
    EXPECT_EQ(first.GetRecord()->count, 3u);

    // Asking for a format makes a record of its own, even beside the one loaded without a format.
    Bitmap deepOne;
    Bitmap shallowOne;
    Bitmap deepTwo;
    Bitmap shallowTwo;
    ASSERT_TRUE(Load(deepOne, "pic.bmp", &deep));
    ASSERT_TRUE(Load(shallowOne, "pic.bmp", &shallow));
    ASSERT_TRUE(Load(deepTwo, "pic.bmp", &deep));
    ASSERT_TRUE(Load(shallowTwo, "PIC.bmp", &shallow));
    EXPECT_EQ(Decodes(), 3u) << "the first record has the file's own format";
    ASSERT_EQ(m_cache.GetRecords().size(), 3u);
    EXPECT_EQ(shallowOne.GetRecord(), shallowTwo.GetRecord());
    EXPECT_EQ(deepOne.GetRecord(), deepTwo.GetRecord());
    EXPECT_NE(deepOne.GetRecord(), shallowOne.GetRecord());
    EXPECT_EQ(shallowOne.GetPixelFormat()->formatId, PixelFormat::kRGB565);
    // The set compares records by their text alone, so count() finds the three formats of the file
    // together.
    EXPECT_EQ(m_cache.GetRecords().count(shallowOne.GetRecord()), 3u) << "the records have one text";
    // Three bitmaps without a format, two deep and two shallow ones.
    EXPECT_EQ(Shares(), 7u);

    Bitmap system;
    ASSERT_TRUE(Load(system, "pic.bmp, Memory(System)"));
    EXPECT_EQ(Decodes(), 3u) << "the memory graphics are in system memory unless asked";
    Bitmap hardware;
    Bitmap anyMemory;
    ASSERT_TRUE(Load(hardware, "pic.bmp, Memory(Hardware)", &shallow));
    EXPECT_EQ(Decodes(), 4u);
    EXPECT_EQ(hardware.GetRecord()->memory, GraphicSystem::Hardware);
    // Two RGB565 records exist by now, one of them in hardware memory; the load must take the
    // earlier one and not decode again.
    ASSERT_TRUE(Load(anyMemory, "pic.bmp, Memory(Foo)", &shallow));
    EXPECT_EQ(anyMemory.GetRecord(), shallowOne.GetRecord()) << "no preference takes the first of the format";
    EXPECT_TRUE(m_services.TakeReports({}));
}

// A record gets age 5 when its last bitmap goes and loses one at each tick, a second apart. The
// first tick may come at once or a full second later, which gives the span of four to five
// seconds.
TEST_F(BitmapLoadTest, AnUnusedPictureLivesFourToFiveSeconds)
{
    auto bitmap = std::make_unique<Bitmap>();
    ASSERT_TRUE(Load(*bitmap, "pic.bmp"));
    EXPECT_FALSE(m_cache.IsAgeing());
    bitmap.reset();
    EXPECT_TRUE(m_cache.IsAgeing());
    EXPECT_EQ(m_cache.GetIdleRecords().size(), 1u);

    m_timers.AdvanceAndPoll(3s);
    bitmap = std::make_unique<Bitmap>();
    ASSERT_TRUE(Load(*bitmap, "pic.bmp"));
    EXPECT_EQ(Decodes(), 1u) << "reloaded within four seconds";
    EXPECT_TRUE(m_cache.GetIdleRecords().empty());
    // Released half-way between two ticks of the timer, which runs on.
    m_timers.AdvanceAndPoll(500ms);
    bitmap.reset();

    // Counted from the first release, this one came at 3.5 s. The ticks at 4, 5, 6 and 7 s have
    // passed by 7.9 s, and the fifth falls on 8 s.
    m_timers.AdvanceAndPoll(4400ms);
    EXPECT_EQ(m_cache.GetRecords().size(), 1u) << "4.4 s: four ticks";
    m_timers.AdvanceAndPoll(100ms);
    EXPECT_TRUE(m_cache.GetRecords().empty()) << "4.5 s: the fifth tick";
    EXPECT_TRUE(m_cache.GetIdleRecords().empty());
    EXPECT_FALSE(m_cache.IsAgeing()) << "the timer stops with the last unused record";

    bitmap = std::make_unique<Bitmap>();
    ASSERT_TRUE(Load(*bitmap, "pic.bmp"));
    EXPECT_EQ(Decodes(), 2u);
    bitmap.reset();
    // Six seconds exceed the longest life of five, so the phase of the timer does not matter here.
    m_timers.AdvanceAndPoll(6s);
    EXPECT_TRUE(m_cache.GetRecords().empty());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(BitmapLoadTest, IdleRecordsAgeFromTheLastAndEachGoesAlone)
{
    auto first = std::make_unique<Bitmap>();
    auto second = std::make_unique<Bitmap>();
    ASSERT_TRUE(Load(*first, "pic.bmp"));
    ASSERT_TRUE(Load(*second, "other.bmp"));
    first.reset();
    m_timers.AdvanceAndPoll(2s);
    second.reset();
    ASSERT_EQ(m_cache.GetIdleRecords().size(), 2u);
    // The first record has seen two ticks, 5 - 2 = 3, while the second was released after them and
    // has its full age.
    EXPECT_EQ(m_cache.GetIdleRecords()[0]->age, 3);
    EXPECT_EQ(m_cache.GetIdleRecords()[1]->age, 5);
    // Three more ticks take the first record from 3 to 0 and out of the cache, and the second from
    // 5 to 2; the timer must run on for the one that is left.
    m_timers.AdvanceAndPoll(3s);
    ASSERT_EQ(m_cache.GetRecords().size(), 1u);
    EXPECT_EQ((*m_cache.GetRecords().begin())->age, 2);
    EXPECT_TRUE(m_cache.IsAgeing());
    m_timers.AdvanceAndPoll(2s);
    EXPECT_TRUE(m_cache.GetRecords().empty());
    EXPECT_FALSE(m_cache.IsAgeing());
}

TEST_F(BitmapLoadTest, ABitmapOpenedOnAnotherSharesItsRecordAndDescription)
{
    Colour const key(0x123456);
    Bitmap original;
    ASSERT_TRUE(Load(original, "pic.bmp, Rect(1, 0, 3, 2)", nullptr, GraphicSystem::NoMemory, &key));
    {
        Bitmap copy;
        ASSERT_TRUE(copy.OpenShared(&original));
        EXPECT_EQ(copy.GetRecord(), original.GetRecord());
        EXPECT_EQ(original.GetRecord()->count, 2u);
        EXPECT_EQ(copy.SourceRect(), Rect(1, 0, 3, 2));
        EXPECT_TRUE(copy.HasDrawingColourKey());
        EXPECT_EQ(copy.DrawingColourKey(), key);
        EXPECT_EQ(copy.GetGraphicHandle(), original.GetGraphicHandle());
        EXPECT_FALSE(copy.OpenShared(&original)) << "open already";
    }
    // Back to one: the copy gave up its share, and the refused second opening had taken none.
    EXPECT_EQ(original.GetRecord()->count, 1u);
    EXPECT_TRUE(m_cache.GetIdleRecords().empty());
    m_services.ClearReports();

    Bitmap second;
    ASSERT_TRUE(Load(second, "other.bmp"));
    // A refused load must leave both counts alone, that of the record held and that of the record
    // asked for.
    EXPECT_FALSE(Load(second, "pic.bmp")) << "loaded already";
    EXPECT_EQ(second.GetRecord()->count, 1u);
    EXPECT_EQ(original.GetRecord()->count, 1u);
}

TEST_F(BitmapLoadTest, ButtonOffsetAndSelectionHotSpot)
{
    struct Row {
        char const* description;
        bool loads;
        Ravo::Omk::Point offset;
        Ravo::Omk::Point hotSpot;
    };
    // The hot spot less the offset must be a pixel of the picture: (5, 3) less (2, 1) is (3, 2),
    // the last pixel, but (1, 1) less (2, 1) is (-1, 0), outside. Without a HotSpot the value
    // stays (-1, -1) and the load succeeds.
    Row const rows[] = {
        {"pic.bmp", true, {0, 0}, {-1, -1}},
        {"pic.bmp, Offset(5, 7)", true, {5, 7}, {-1, -1}},
        {"pic.bmp, HotSpot(3, 2)", true, {0, 0}, {3, 2}},
        {"pic.bmp, Offset(2, 1), HotSpot(5, 3)", true, {2, 1}, {5, 3}},
        {"pic.bmp, Offset(2, 1), HotSpot(1, 1)", false, {2, 1}, {1, 1}},
        {"pic.bmp, HotSpot(4, 0)", false, {0, 0}, {4, 0}},
        {"pic.bmp, HotSpot(0, 3)", false, {0, 0}, {0, 3}},
        {"pic.bmp, HotSpot(-1, 0)", false, {0, 0}, {-1, 0}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.description);
        SelectionMask mask;
        EXPECT_EQ(Load(mask, row.description), row.loads);
        // The offset and hot spot are compared for failed loads too: they keep the values read
        // from the description.
        EXPECT_EQ(mask.Offset(), row.offset);
        EXPECT_EQ(mask.HotSpot(), row.hotSpot);
        EXPECT_EQ(mask.SelectionPixel(), 1u);
        m_services.ClearReports();
    }
    ButtonBitmap button;
    EXPECT_FALSE(Load(button, "pic.bmp, HotSpot(1, 1)")) << "a button bitmap has no hot spot";
    // The requests are not cleared in this test: the eight are one for each row above, and the
    // button adds none.
    EXPECT_EQ(m_display.requests.size(), 8u) << "nor looks for the file";
}

}
