/*
 * Blits between in-memory pictures and compares the pixels and return values with a reference
 * model or with hand-worked values. The broadest test fills a source and a start picture with
 * random pixels, takes models of both, then runs each raster operation on a fresh copy of the
 * start picture, because an operation may read what the destination already holds. Narrower tests
 * pin the routine chosen for a format pair, colour key matching, palette remapping, large and
 * overlapping areas, and refused operations. The fixture owns most of the pictures, so emptying
 * its list ends the references handed out earlier.
 */
#include "framework/graphics/BlitEffect.h"
#include "framework/graphics/BlitRoutines.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/RasterOp.h"

#include "tests/support/GraphicModel.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

PixelFormat FormatOf(std::uint32_t id)
{
    PixelFormat format;
    format.SetFormat(id);
    return format;
}

// GoogleTest builds a new fixture object for each test, so each one starts with an empty picture
// list and the same random sequence, whichever tests ran before it.
class BlitTest : public ReportingTest {
protected:
    // The list holds pointers, so a returned reference stays valid while later calls grow the
    // vector. It ends when the list is cleared or its entry is popped.
    MemoryGraphicHandle& Picture(std::uint32_t width, std::uint32_t height, std::uint32_t formatId)
    {
        m_pictures.push_back(std::make_unique<MemoryGraphicHandle>(&m_engine, width, height, FormatOf(formatId)));
        return *m_pictures.back();
    }

    // Random pixels (bit 15 of 5-5-5 pixels kept clear unless raw) and, for indexed
    // pictures, a palette of distinct colours with random top bytes.
    void Scribble(MemoryGraphicHandle& picture, bool raw)
    {
        // The mask keeps a random value within the picture's pixel depth, so that what is stored
        // is a value the format can hold.
        std::uint32_t const mask = ModelPixelMask(picture.Format().depthCode);
        for (std::uint32_t y = 0; y < picture.Height(); ++y) {
            for (std::uint32_t x = 0; x < picture.Width(); ++x) {
                std::uint32_t value = m_random() & mask;
                if (!raw && picture.Format().Id() == PixelFormat::kXRGB1555)
                    value &= 0x7FFF;
                picture.SetPixelAt(std::int32_t(x), std::int32_t(y), value);
            }
        }
        if (picture.Format().IsPaletted()) {
            for (std::uint32_t i = 0; i < picture.Format().paletteSize; ++i) {
                // The low byte is the index itself, which keeps the 24-bit colours distinct
                // whatever the multiplication gives. For i = 1 the colour is 0x9E3701, for i = 2
                // it is 0x3C6E02. Distinct colours matter because a lookup from colour back to
                // index then has one exact answer.
                std::uint32_t const entry = (m_random() & 0xFF000000) | (i * 0x9E3779u & 0xFFFF00) | i;
                picture.SetPaletteEntry(&entry, i);
            }
        }
    }

    // A quarter of the source pixels become the key.
    void Key(MemoryGraphicHandle& source, std::uint32_t key)
    {
        // Key pixels are scattered at random so that drawn and skipped pixels alternate in runs of
        // varying length within a row. Pixels that already held the key value count as keyed too,
        // so the share can be slightly above a quarter.
        for (std::uint32_t y = 0; y < source.Height(); ++y)
            for (std::uint32_t x = 0; x < source.Width(); ++x)
                if (m_random() % 4 == 0)
                    source.SetPixelAt(std::int32_t(x), std::int32_t(y), key);
        source.SetColourKeyPixel(key);
        source.SetColourKeyEnabled(true);
    }

    // Declared before the pictures, which hold a pointer to it: members are destroyed in reverse
    // order, so the pictures go first.
    MemoryGraphicEngine m_engine;
    std::vector<std::unique_ptr<MemoryGraphicHandle>> m_pictures;
    // The fixed seed makes a failing combination come back on the next run. Adding or removing a
    // draw shifts the pixels of everything after it in the same test.
    std::mt19937 m_random { 20261219 };
};

struct Pair {
    std::uint32_t source;
    std::uint32_t destination;
};

// Every pair with a routine of its own, and pairs of the generic routine.
std::vector<Pair> TablePairs()
{
    // The list comes to 34 pairs: 7 here, 12 from the first loop, 8 from the second and 7 generic
    // ones. A routine added for a new pair is not covered by the model test until its pair is
    // added here.
    std::vector<Pair> pairs = { { 4, 4 }, { 4, 9 }, { 4, 10 }, { 7, 7 }, { 7, 8 }, { 8, 7 }, { 8, 8 } };
    for (std::uint32_t id = 5; id <= 8; ++id) {
        pairs.push_back({ 4, id });
        pairs.push_back({ 9, id });
        pairs.push_back({ 10, id });
    }
    for (std::uint32_t id = 11; id <= 18; ++id)
        pairs.push_back({ 4, id });
    for (Pair generic : { Pair { 9, 11 }, Pair { 11, 11 }, Pair { 13, 8 }, Pair { 8, 4 }, Pair { 4, 1 }, Pair { 5, 9 },
             Pair { 3, 3 } })
        pairs.push_back(generic);
    return pairs;
}

// Nests format pair, raw or masked pixels, key and width, which gives 34 * 2 * 2 * 40 = 5440
// set-ups, each run through the whole range of raster operations. The traces name the combination,
// as an assertion alone would only show that two pictures differ.
TEST_F(BlitTest, EveryRoutineMatchesTheModelAndTheGenericCopy)
{
    constexpr std::int32_t kWidth = 48;
    std::uint64_t checked = 0;
    for (Pair const pair : TablePairs()) {
        for (bool const raw : { false, true }) {
            for (bool const keyed : { false, true }) {
                for (std::int32_t width = 1; width <= 40; ++width) {
                    SCOPED_TRACE(testing::Message() << "pair " << pair.source << " -> " << pair.destination
                                                    << (raw ? " raw" : "") << (keyed ? " keyed" : "") << " width "
                                                    << width);
                    // Drops the pictures of the previous width. Without this, the targets of
                    // operations other than the copy would pile up, since they are not popped
                    // below.
                    m_pictures.clear();
                    MemoryGraphicHandle& source = Picture(kWidth, 3, pair.source);
                    MemoryGraphicHandle& start = Picture(kWidth, 3, pair.destination);
                    Scribble(source, raw);
                    Scribble(start, raw);
                    if (keyed) {
                        // Taking the key from the source's own pixel gives a value that the format
                        // can hold.
                        std::uint32_t key = source.PixelAt(1, 1);
                        if (!raw && pair.source == PixelFormat::kXRGB1555)
                            key &= 0x7FFF;
                        Key(source, key);
                    }
                    // Odd offsets on both sides; the tails of every unrolled loop.
                    std::int32_t const sourceLeft = 1 + 2 * (width % 3);
                    // The source starts at column 1, 3 or 5 and the destination at 3 or 5. The
                    // furthest right edges are 43 and 44, so the areas stay inside the 48 columns
                    // and clipping plays no part.
                    std::int32_t const destinationLeft = 3 + 2 * (width % 2);
                    // Source rows 0 and 1 land on destination rows 1 and 2. Destination row 0 and
                    // the columns beside the area lie outside the blit.
                    Rect const part(sourceLeft, 0, sourceLeft + width, 2);
                    Point const at(destinationLeft, 1);
                    ModelPicture const sourceModel = ModelPicture::Of(source);
                    ModelPicture const startModel = ModelPicture::Of(start);
                    for (std::uint32_t op = 0; op < kRasterOpCount; ++op) {
                        SCOPED_TRACE(testing::Message() << "op " << op);
                        MemoryGraphicHandle& target = Picture(kWidth, 3, pair.destination);
                        target.SetRecording(false);
                        // The palette is copied along with the pixels because results for an
                        // indexed destination depend on the colours behind its indices.
                        for (std::uint32_t i = 0; i < 256; ++i) {
                            std::uint32_t const entry = start.GetPaletteEntry(i);
                            target.SetPaletteEntry(&entry, i);
                        }
                        // Copies the three rows as one block, pitch included. This relies on both
                        // pictures having the same size and format, and on rows that follow each
                        // other in memory from row 0.
                        std::memcpy(target.Row(0), start.Row(0), std::size_t(start.RowPitch()) * 3);
                        ModelPicture expected = startModel;
                        bool const modelAnswer = ModelBlit(expected, sourceModel, at, part, op);
                        // The answer is compared as well as the pixels, so an operation that a
                        // pair refuses has to be refused by the model too.
                        ASSERT_EQ(target.Blit(&at, &source, &part, op), modelAnswer);
                        ASSERT_TRUE(SamePicture(ModelPicture::Of(target), expected));
                        ++checked;
                        // The second comparison is made for the plain copy of masked pixels. With
                        // raw pixels, bit 15 of a 5-5-5 source can make the key match for one
                        // destination format and not for another, as the key test below shows.
                        if (op != kRasterOpCopy || raw)
                            continue;
                        // Forced onto the generic copy, every pair gives the same picture.
                        MemoryGraphicHandle& generic = Picture(kWidth, 3, pair.destination);
                        for (std::uint32_t i = 0; i < 256; ++i) {
                            std::uint32_t const entry = start.GetPaletteEntry(i);
                            generic.SetPaletteEntry(&entry, i);
                        }
                        std::memcpy(generic.Row(0), start.Row(0), std::size_t(start.RowPitch()) * 3);
                        // The source is shared by the remaining operations of this width, so the
                        // flag has to be cleared again, or they would run through the generic copy
                        // instead of the pair's routine.
                        source.SetGenericOnly(1);
                        ASSERT_TRUE(generic.Blit(&at, &source, &part, op));
                        source.SetGenericOnly(0);
                        ASSERT_TRUE(SamePicture(ModelPicture::Of(generic), expected));
                        // Pops the generic picture, then the target. The source and start pictures
                        // sit at the front of the list and must survive for the next operation.
                        m_pictures.pop_back();
                        m_pictures.pop_back();
                        continue;
                    }
                }
            }
        }
    }
    // Guards against the loops running zero times, for instance with an empty pair list, which
    // would otherwise pass.
    EXPECT_GT(checked, 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(BlitTest, TheTableChoosesTheRoutines)
{
    struct Row {
        std::uint32_t source;
        std::uint32_t destination;
        BlitEffect::BlitRoutine routine;
    };
    Row const rows[] = {
        { 4, 4, &PaletteBlit },
        { 4, 6, &IndexedTo16Blit },
        { 4, 10, &IndexedTo24Blit },
        { 4, 18, &IndexedTo32Blit },
        { 7, 8, &Blit555To565 },
        { 8, 8, &Blit565To565 },
        { 9, 5, &BlitBGR24To16 },
        { 10, 8, &BlitRGB24To16 },
        { 9, 9, &BlitEffect::GenericBlit },
        { 0, 8, &BlitEffect::GenericBlit },
        { 19, 8, &BlitEffect::GenericBlit },
        { 8, 19, &BlitEffect::GenericBlit },
    };
    PixelFormat other;
    // Three 10-bit channels at bits 20, 10 and 0, a layout that gets the id kOther. In the rows,
    // 19 stands for this format and is not passed to FormatOf.
    other.SetMasks(kDepth32, 0x3FF00000, 0xFFC00, 0x3FF, 0, PixelFormat::AlphaInfo());
    ASSERT_EQ(other.Id(), PixelFormat::kOther);
    for (Row const& row : rows) {
        SCOPED_TRACE(testing::Message() << row.source << " -> " << row.destination);
        MemoryGraphicHandle source(&m_engine, 4, 4, row.source == 19 ? other : FormatOf(row.source));
        MemoryGraphicHandle destination(&m_engine, 4, 4, row.destination == 19 ? other : FormatOf(row.destination));
        BlitEffect effect(&destination, &source);
        ASSERT_TRUE(effect.Init(Point(0, 0), Rect(0, 0, 2, 2), 3));
        EXPECT_EQ(effect.SelectedRoutine(), row.routine);
        // Either picture's generic-only flag forces the generic copy.
        destination.SetGenericOnly(1);
        // Init chooses the routine anew on each call, so the same effect object picks up a flag
        // that was set after its first Init.
        ASSERT_TRUE(effect.Init(Point(0, 0), Rect(0, 0, 2, 2), 3));
        EXPECT_EQ(effect.SelectedRoutine(), &BlitEffect::GenericBlit);
        // No pair stretches in software.
        ASSERT_TRUE(effect.Init(Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), 3));
        // Init accepts the 2x2 to 4x4 stretch; the refusal comes from Draw. A caller therefore has
        // to check both answers.
        EXPECT_FALSE(effect.Draw());
    }
    // With 20 entries to a row this is row 19, column 8. The rows above show that formats 8 and 19
    // select the generic copy in either direction, so an empty entry is no failure.
    EXPECT_EQ(BlitTable[19 * 20 + 8], nullptr);
    // Without pictures Init fails, and a Draw after a failed Init has to answer false as well.
    BlitEffect missing(nullptr, nullptr);
    EXPECT_FALSE(missing.Init(Point(0, 0), Rect(0, 0, 2, 2), 3));
    EXPECT_FALSE(missing.Draw());
}

TEST_F(BlitTest, OperationsTheRoutinesRefuseOrSkip)
{
    Point const origin(0, 0);
    // Leaving the destination needs no lock in a routine; the generic copy refuses it.
    MemoryGraphicHandle& from565 = Picture(4, 4, PixelFormat::kRGB565);
    MemoryGraphicHandle& to565 = Picture(4, 4, PixelFormat::kRGB565);
    from565.SetPixelAt(0, 0, 0x1234);
    // Failing locks serve as a probe: a blit that still succeeds cannot have needed one. The copy
    // on the next line confirms that the probe works.
    to565.FailLocks(true);
    EXPECT_TRUE(to565.Blit(&origin, &from565, kRasterOpDestination));
    EXPECT_FALSE(to565.Blit(&origin, &from565, kRasterOpCopy));
    MemoryGraphicHandle& from24 = Picture(4, 4, PixelFormat::kRGB888);
    MemoryGraphicHandle& to24 = Picture(4, 4, PixelFormat::kRGB888);
    from24.SetPixelAt(0, 0, 0x123456);
    EXPECT_FALSE(to24.Blit(&origin, &from24, kRasterOpDestination));
    EXPECT_FALSE(to24.Blit(&origin, &from24, 6));
    EXPECT_EQ(to24.PixelAt(0, 0), 0u);
    // Checked before the successful copy, while a count of zero still proves that both refusals
    // came before any lock. Reading a pixel through PixelAt does not add to the count.
    EXPECT_EQ(to24.LockCount(), 0u);
    EXPECT_TRUE(to24.Blit(&origin, &from24, kRasterOpCopy));
    EXPECT_EQ(to24.PixelAt(0, 0), 0x123456u);
}

TEST_F(BlitTest, KeysFollowEachSourceFormatsRule)
{
    struct Row {
        char const* name;
        std::uint32_t source;
        std::uint32_t destination;
        std::uint32_t pixel;
        std::uint32_t key;
        bool drawn;
    };
    // In the first two rows the same pixel and key differ in bit 15 alone: the copy to 5-5-5 sees
    // a difference and draws, the copy to 5-6-5 ignores the bit and skips. For 24-bit sources the
    // whole key counts, so 0x01123456 never equals a pixel. For an index, 0x121 is cut to 0x21 and
    // matches.
    Row const rows[] = {
        { "5-5-5 bit 15 never matches between 5-5-5 pictures", 7, 7, 0x8000, 0x0000, true },
        { "5-5-5 bit 15 is not compared towards 5-6-5", 7, 8, 0x8000, 0x0000, false },
        { "5-6-5 compares the low 16 bits of the key", 8, 8, 0x1234, 0xFFFF1234, false },
        { "24-bit with the key's top bits set", 9, 8, 0x123456, 0x01123456, true },
        { "24-bit key", 10, 7, 0x123456, 0x123456, false },
        { "index and the key's low byte", 4, 8, 0x21, 0x121, false },
    };
    Point const origin(0, 0);
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        MemoryGraphicHandle& source = Picture(1, 1, row.source);
        MemoryGraphicHandle& destination = Picture(1, 1, row.destination);
        std::uint32_t const white = 0xFFFFFF;
        source.SetPaletteEntry(&white, 0x21);
        source.SetPixelAt(0, 0, row.pixel);
        source.SetColourKeyPixel(row.key);
        source.SetColourKeyEnabled(true);
        // The marker must differ from whatever a drawn pixel would leave, since the check below
        // tells drawn from skipped by it. That is also why palette entry 0x21 is white, which
        // becomes 0xFFFF in 5-6-5. A skipped pixel still counts as a successful blit.
        destination.SetPixelAt(0, 0, 0x5555);
        EXPECT_TRUE(destination.Blit(&origin, &source, kRasterOpCopy));
        EXPECT_EQ(destination.PixelAt(0, 0) != 0x5555, row.drawn);
    }
}

TEST_F(BlitTest, IndexedOperationsActOnPaletteColours)
{
    MemoryGraphicHandle& source = Picture(2, 1, PixelFormat::kIndexed8);
    MemoryGraphicHandle& destination = Picture(2, 1, PixelFormat::kIndexed8);
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t const grey = i * 0x010101;
        source.SetPaletteEntry(&grey, i);
        // The destination's greys run backwards, so index d holds grey 255 - d. Source index 7
        // therefore has to become 248, and copying indices unchanged would show.
        destination.SetPaletteEntry(&grey, 255 - i);
    }
    source.SetPixelAt(0, 0, 7);
    source.SetPixelAt(1, 0, 200);
    Point const origin(0, 0);
    // Fills write the indices 0 and 255, whatever colours they hold.
    EXPECT_TRUE(destination.Blit(&origin, &source, 0));
    // Index 0 is white in this destination and 255 is black, so the result shows that the fill
    // goes by index and not by colour.
    EXPECT_EQ(destination.PixelAt(0, 0), 0u);
    EXPECT_TRUE(destination.Blit(&origin, &source, 15));
    EXPECT_EQ(destination.PixelAt(1, 0), 255u);
    // A copy remaps each colour into the destination's palette.
    EXPECT_TRUE(destination.Blit(&origin, &source, kRasterOpCopy));
    EXPECT_EQ(destination.PixelAt(0, 0), 248u);
    EXPECT_EQ(destination.PixelAt(1, 0), 55u);
    // Or: grey 7 or grey 255 - 55 = 200 is grey 207, index 48.
    destination.SetPixelAt(0, 0, 55);
    EXPECT_TRUE(destination.Blit(&origin, &source, 7));
    // Combining the indices instead of the colours would give 7 | 55 = 55, so the expected 48
    // tells the two apart.
    EXPECT_EQ(destination.PixelAt(0, 0), 255u - (7u | 200u));
}

TEST_F(BlitTest, LargePaletteAreasLookUpTheSameColoursAsSmallOnes)
{
    // The areas are 65,536 and 65,792 pixels, on either side of 256 * 256.
    for (std::int32_t width : { 256, 257 }) {
        SCOPED_TRACE(width);
        m_pictures.clear();
        MemoryGraphicHandle& source = Picture(std::uint32_t(width), 256, PixelFormat::kIndexed8);
        MemoryGraphicHandle& destination = Picture(std::uint32_t(width), 256, PixelFormat::kIndexed8);
        Scribble(source, true);
        Scribble(destination, true);
        destination.SetRecording(false);
        ModelPicture expected = ModelPicture::Of(destination);
        Rect const all(0, 0, width, 256);
        ASSERT_TRUE(ModelBlit(expected, ModelPicture::Of(source), Point(0, 0), all, 7));
        Point const origin(0, 0);
        ASSERT_TRUE(destination.Blit(&origin, &source, 7));
        EXPECT_TRUE(SamePicture(ModelPicture::Of(destination), expected));
    }
}

TEST_F(BlitTest, OverlappingAreasOfOnePictureCopyAsThroughATemporary)
{
    struct Case {
        std::uint32_t formatId;
        std::uint32_t op;
        bool keyed;
    };
    // The 4-bit and 1-bit formats pack several pixels into a byte, so moves by 3 or 1 columns also
    // shift pixels within bytes.
    Case const cases[] = { { PixelFormat::kRGB565, kRasterOpCopy, false }, { PixelFormat::kRGB565, kRasterOpCopy, true },
        { PixelFormat::kXRGB1555, 6, false }, { PixelFormat::kIndexed8, kRasterOpCopy, false },
        { PixelFormat::kIndexed8, 7, false }, { PixelFormat::kXRGB8888, kRasterOpCopy, false },
        { PixelFormat::kIndexed4, kRasterOpCopy, false }, { PixelFormat::kXRGB8888, kRasterOpCopy, true },
        { PixelFormat::kRGB888, kRasterOpCopy, true }, { PixelFormat::kIndexed1, kRasterOpCopy, true } };
    // The moves cover both directions on each axis and mixed diagonals, because the safe copying
    // order depends on the direction. Moving right by 3 writes column 7 from column 4, yet column
    // 7 is itself the source for column 10 and must be read first. The 14x6 area stays inside the
    // 24x12 picture for each move.
    Point const moves[] = { Point(3, 0), Point(-3, 0), Point(0, 2), Point(0, -2), Point(2, 2), Point(-2, -2),
        Point(3, -1), Point(-1, 3) };
    for (Case const& c : cases) {
        for (Point const move : moves) {
            SCOPED_TRACE(testing::Message() << "format " << c.formatId << " op " << c.op << (c.keyed ? " keyed" : "")
                                            << " move " << move.x << ", " << move.y);
            m_pictures.clear();
            MemoryGraphicHandle& picture = Picture(24, 12, c.formatId);
            Scribble(picture, false);
            // Pixel (5, 5) lies inside the copied area, so at least one pixel there is skipped.
            if (c.keyed)
                Key(picture, picture.PixelAt(5, 5));
            Rect const part(4, 3, 18, 9);
            Point const at(part.left + move.x, part.top + move.y);
            ModelPicture expected = ModelPicture::Of(picture);
            // Here one model is both source and destination, so the expected picture holds only if
            // ModelBlit does not read back pixels it has just written.
            ASSERT_TRUE(ModelBlit(expected, expected, at, part, c.op));
            ASSERT_TRUE(picture.Blit(&at, &picture, &part, c.op));
            EXPECT_TRUE(SamePicture(ModelPicture::Of(picture), expected));
        }
    }
}

TEST_F(BlitTest, ColoursOfAnotherModelCountAsBlack)
{
    // Built directly because Picture has no parameter for the last argument, the value that sets
    // this source apart.
    MemoryGraphicHandle source(&m_engine, 1, 1, FormatOf(PixelFormat::kIndexed8), 2);
    MemoryGraphicHandle& destination = Picture(1, 1, PixelFormat::kRGB565);
    std::uint32_t const white = 0xFFFFFF;
    source.SetPaletteEntry(&white, 0);
    destination.SetPixelAt(0, 0, 0x1234);
    Point const origin(0, 0);
    EXPECT_TRUE(destination.Blit(&origin, &source, kRasterOpCopy));
    // White would normally arrive as 0xFFFF. The starting value 0x1234 shows that black was really
    // written and the pixel not just left alone.
    EXPECT_EQ(destination.PixelAt(0, 0), 0u);
}

}
