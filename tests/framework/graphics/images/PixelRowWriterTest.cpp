/*
 * Checks how PixelRowWriter copies converted rows into a graphic. A writer goes through Begin, one
 * WriteRow per row and End; the graphic stays locked between the first and the last, and
 * destruction also ends it. The lock depth of the memory graphic shows whether each way out,
 * failures included, gives the lock back.
 */
#include "framework/graphics/images/PixelRowWriter.h"
#include "framework/graphics/images/RowConverters.h"
#include "tests/support/GraphicFixture.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

class PixelRowWriterTest : public GraphicTest {};

TEST_F(PixelRowWriterTest, HoldsTheLockFromBeginToEndOnly)
{
    Graphic graphic;
    MemoryGraphicHandle* memory = CreateMemory(graphic, 4, 3, PixelFormat::kRGB565);
    ASSERT_NE(memory, nullptr);
    {
        PixelRowWriter writer;
        ASSERT_TRUE(writer.Begin(4, 3, 8, kRGBColourModel, graphic, true, nullptr, 0, true, false));
        EXPECT_EQ(memory->LockDepth(), 1u);
        // A second Begin without an End is refused and neither adds a lock nor releases the one
        // held. After End the same writer can begin again.
        EXPECT_FALSE(writer.Begin(4, 3, 8, kRGBColourModel, graphic, true, nullptr, 0, true, false));
        EXPECT_EQ(memory->LockDepth(), 1u);
        writer.End();
        EXPECT_EQ(memory->LockDepth(), 0u);
        ASSERT_TRUE(writer.Begin(4, 3, 8, kRGBColourModel, graphic, true, nullptr, 0, true, false));
    }
    // Destroyed while begun, the writer unlocks.
    EXPECT_EQ(memory->LockDepth(), 0u);

    PixelRowWriter writer;
    // A depth of 0 is refused, and so is a graphic that can't be locked; both must leave the depth
    // at 0.
    EXPECT_FALSE(writer.Begin(4, 3, 0, kRGBColourModel, graphic, true, nullptr, 0, true, false));
    EXPECT_EQ(memory->LockDepth(), 0u);
    memory->FailLocks(true);
    EXPECT_FALSE(writer.Begin(4, 3, 8, kRGBColourModel, graphic, true, nullptr, 0, true, false));
    EXPECT_EQ(memory->LockDepth(), 0u);
}

TEST_F(PixelRowWriterTest, WalksTheRowsInThePicturesOrderAndStopsAtTheLast)
{
    std::uint8_t const indices[4] = {1, 2, 3, 4};
    // Colour values with red in the low byte: entry 0 is red, 1 green and 2 blue. Index 1
    // therefore gives 0x07E0 in kRGB565 and index 2 gives 0x001F.
    std::uint32_t const palette[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    for (bool topDown : {true, false}) {
        SCOPED_TRACE(topDown ? "top down" : "bottom up");
        Graphic graphic;
        MemoryGraphicHandle* memory = CreateMemory(graphic, 4, 2, PixelFormat::kRGB565);
        ASSERT_NE(memory, nullptr);
        PixelRowWriter writer;
        ASSERT_TRUE(writer.Begin(4, 2, 8, kRGBColourModel, graphic, topDown, palette, 3, true, false));
        EXPECT_TRUE(writer.WriteRow(IndexToPixel16, indices, 4));
        // A row shorter than the graphic is accepted: indices 2, 3, 4 give blue and two black
        // pixels, and the fourth pixel still reads 0.
        EXPECT_TRUE(writer.WriteRow(IndexToPixel16, indices + 1, 3));
        // The picture has 2 rows, so a third is refused instead of being written outside the
        // graphic.
        EXPECT_FALSE(writer.WriteRow(IndexToPixel16, indices, 4));
        writer.End();
        // A bottom-up picture delivers its lowest row first, so its first row lands in row 1 and
        // its second in row 0.
        int const first = topDown ? 0 : 1;
        int const second = 1 - first;
        // Indices past the palette's three entries are black.
        std::uint32_t const expected[4] = {0x07E0, 0x001F, 0, 0};
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(memory->PixelAt(x, first), expected[x]) << x;
        EXPECT_EQ(memory->PixelAt(0, second), 0x001Fu);
        EXPECT_EQ(memory->PixelAt(3, second), 0u);
    }
}

}
}
