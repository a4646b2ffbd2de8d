#include "framework/graphics/BlitEffect.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/RasterOp.h"

#include "tests/support/GraphicModel.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>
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

// The first pixel where the two pictures differ, or nothing.
::testing::AssertionResult SamePicture(ModelPicture const& actual, ModelPicture const& expected)
{
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "sizes differ";
    for (std::int32_t y = 0; y < actual.height; ++y) {
        for (std::int32_t x = 0; x < actual.width; ++x) {
            if (actual.At(x, y) != expected.At(x, y)) {
                std::ostringstream text;
                text << "pixel (" << x << ", " << y << ") is 0x" << std::hex << actual.At(x, y) << ", expected 0x"
                     << expected.At(x, y);
                return ::testing::AssertionFailure() << text.str();
            }
        }
    }
    return ::testing::AssertionSuccess();
}

class BlitTest : public ReportingTest {
protected:
    MemoryGraphicHandle& Picture(std::uint32_t width, std::uint32_t height, std::uint32_t formatId)
    {
        m_pictures.push_back(std::make_unique<MemoryGraphicHandle>(&m_engine, width, height, FormatOf(formatId)));
        return *m_pictures.back();
    }

    // Random pixels (bit 15 of 5-5-5 pixels kept clear unless raw) and, for indexed
    // pictures, a palette of distinct colours with random top bytes.
    void Scribble(MemoryGraphicHandle& picture, bool raw)
    {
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
                std::uint32_t const entry = (m_random() & 0xFF000000) | (i * 0x9E3779u & 0xFFFF00) | i;
                picture.SetPaletteEntry(&entry, i);
            }
        }
    }

    // A quarter of the source pixels become the key.
    void Key(MemoryGraphicHandle& source, std::uint32_t key)
    {
        for (std::uint32_t y = 0; y < source.Height(); ++y)
            for (std::uint32_t x = 0; x < source.Width(); ++x)
                if (m_random() % 4 == 0)
                    source.SetPixelAt(std::int32_t(x), std::int32_t(y), key);
        source.SetColourKeyPixel(key);
        source.SetColourKeyEnabled(true);
    }

    MemoryGraphicEngine m_engine;
    std::vector<std::unique_ptr<MemoryGraphicHandle>> m_pictures;
    std::mt19937 m_random { 20261219 };
};

struct Pair {
    std::uint32_t source;
    std::uint32_t destination;
};

// Every pair with a routine of its own, and pairs of the generic routine.
std::vector<Pair> TablePairs()
{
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
                    m_pictures.clear();
                    MemoryGraphicHandle& source = Picture(kWidth, 3, pair.source);
                    MemoryGraphicHandle& start = Picture(kWidth, 3, pair.destination);
                    Scribble(source, raw);
                    Scribble(start, raw);
                    if (keyed) {
                        std::uint32_t key = source.PixelAt(1, 1);
                        if (!raw && pair.source == PixelFormat::kXRGB1555)
                            key &= 0x7FFF;
                        Key(source, key);
                    }
                    // Odd offsets on both sides; the tails of every unrolled loop.
                    std::int32_t const sourceLeft = 1 + 2 * (width % 3);
                    std::int32_t const destinationLeft = 3 + 2 * (width % 2);
                    Rect const part(sourceLeft, 0, sourceLeft + width, 2);
                    Point const at(destinationLeft, 1);
                    ModelPicture const sourceModel = ModelPicture::Of(source);
                    ModelPicture const startModel = ModelPicture::Of(start);
                    for (std::uint32_t op = 0; op < kRasterOpCount; ++op) {
                        SCOPED_TRACE(testing::Message() << "op " << op);
                        MemoryGraphicHandle& target = Picture(kWidth, 3, pair.destination);
                        target.SetRecording(false);
                        for (std::uint32_t i = 0; i < 256; ++i) {
                            std::uint32_t const entry = start.GetPaletteEntry(i);
                            target.SetPaletteEntry(&entry, i);
                        }
                        std::memcpy(target.Row(0), start.Row(0), std::size_t(start.RowPitch()) * 3);
                        ModelPicture expected = startModel;
                        bool const modelAnswer = ModelBlit(expected, sourceModel, at, part, op);
                        ASSERT_EQ(target.Blit(&at, &source, &part, op), modelAnswer);
                        ASSERT_TRUE(SamePicture(ModelPicture::Of(target), expected));
                        ++checked;
                        if (op != kRasterOpCopy || raw)
                            continue;
                        // Forced onto the generic copy, every pair gives the same picture.
                        MemoryGraphicHandle& generic = Picture(kWidth, 3, pair.destination);
                        for (std::uint32_t i = 0; i < 256; ++i) {
                            std::uint32_t const entry = start.GetPaletteEntry(i);
                            generic.SetPaletteEntry(&entry, i);
                        }
                        std::memcpy(generic.Row(0), start.Row(0), std::size_t(start.RowPitch()) * 3);
                        source.SetGenericOnly(1);
                        ASSERT_TRUE(generic.Blit(&at, &source, &part, op));
                        source.SetGenericOnly(0);
                        ASSERT_TRUE(SamePicture(ModelPicture::Of(generic), expected));
                        m_pictures.pop_back();
                        m_pictures.pop_back();
                        continue;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}
