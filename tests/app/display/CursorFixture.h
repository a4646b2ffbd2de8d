#pragma once

#include "app/display/Cursor.h"
#include "tests/app/display/BitmapFixture.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/PixelsEqual.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// Tests of the software cursor: a sheet of 24 by 8 cells, each cell of one colour that tells
// its column and row (its bottom right corner pure red, which is keyed out), and a back
// graphic in memory holding a pattern of its own.
class CursorTest : public BitmapTest {
protected:
    static constexpr std::int32_t kBackWidth = 120;
    static constexpr std::int32_t kBackHeight = 90;
    // From this column and row on, a cell's pixels are red.
    static constexpr int kRedCorner = 20;

    explicit CursorTest(std::uint32_t formatId = Ravo::Omk::PixelFormat::kXRGB8888)
    {
        m_files.Put("Cursor.bmp", Picture(Cursor::kCellSize * Cursor::kSheetColumns,
            Cursor::kCellSize * Cursor::kSheetRows, SheetColour));
        Ravo::Omk::PixelFormat const format = Format(formatId);
        EXPECT_TRUE(m_back.Create(kBackWidth, kBackHeight, &format, Ravo::Omk::GraphicSystem::System,
            Ravo::Omk::kRGBColourModel, Ravo::Omk::MemoryGraphicEngine::kId));
        for (std::int32_t y = 0; y < kBackHeight; ++y)
            for (std::int32_t x = 0; x < kBackWidth; ++x)
                Back().SetPixelAt(x, y, format.PixelFromColourValue(BackColour(x, y)));
    }

    // The colour value of a sheet pixel: red 10 + 10 column, green 20 + 28 row, blue 200.
    static std::uint32_t SheetColour(int x, int y)
    {
        int const column = x / Cursor::kCellSize;
        int const row = y / Cursor::kCellSize;
        if (x % Cursor::kCellSize >= kRedCorner && y % Cursor::kCellSize >= kRedCorner)
            return 0xFF0000;
        return std::uint32_t(10 + 10 * column) << 16 | std::uint32_t(20 + 28 * row) << 8 | 200;
    }
    // The colour value (red in the low byte) of a background pixel, never a cell's.
    static std::uint32_t BackColour(int x, int y)
    {
        return Ravo::Omk::Colour::FromRGB(std::uint8_t(x * 2), std::uint8_t(y * 2), 17).value;
    }

    // The sheet cell whose colour the back graphic shows at the point; none for the
    // background's own colour (or anything else).
    std::optional<Ravo::Omk::Point> CellAt(std::int32_t x, std::int32_t y)
    {
        Ravo::Omk::Colour const colour(m_back.GetPixelFormat()->ColourValueFromPixel(Back().PixelAt(x, y)));
        int const red = colour.Red();
        int const green = colour.Green();
        if (colour.Blue() != 200 || red < 10 || (red - 10) % 10 != 0 || green < 20 || (green - 20) % 28 != 0)
            return std::nullopt;
        return Ravo::Omk::Point((red - 10) / 10, (green - 20) / 28);
    }

    Ravo::Omk::MemoryGraphicHandle& Back()
    {
        return *dynamic_cast<Ravo::Omk::MemoryGraphicHandle*>(m_back.GetGraphicHandle());
    }
    // The back graphic's pixels as they lie.
    Ravo::Omk::PixelRows Rows()
    {
        Ravo::Omk::MemoryGraphicHandle& back = Back();
        return {back.Row(0), kBackWidth, kBackHeight, int(Ravo::Omk::BytesPerPixel(m_back.GetPixelFormat()->depthCode)),
            back.RowPitch()};
    }

    // One drawn frame of the frame loop after the clock moved on: Restore, then Draw.
    Ravo::Omk::Rect Frame(std::chrono::milliseconds elapsed = std::chrono::milliseconds(25))
    {
        m_timers.AdvanceAndPoll(elapsed);
        m_cursor.Restore();
        Ravo::Omk::Rect drawn;
        m_cursor.Draw(drawn);
        return drawn;
    }

    bool InitCursor()
    {
        if (!m_cursor.Init(Fragment(Ravo::Omk::String("Cursor.bmp")), 40))
            return false;
        m_cursor.SetCursor(Cursor::Pointer);
        return true;
    }

    Ravo::Omk::Graphic m_back;
    Cursor m_cursor{m_back};
};
