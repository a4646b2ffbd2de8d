/*
 * Drives the application from a test and looks at the result. StartScreen writes the configuration
 * and starts the application, and the viewport, window and pixel helpers work only after it has
 * succeeded. Input then reaches the viewport's queue through Pump, and Pass lets a frame handle it
 * and draw.
 */
#include "tests/support/ScreenFixture.h"

#include "app/display/Cursor.h"
#include "tests/support/BmpWriter.h"

#include <win32/user.h>

#include <chrono>
#include <fstream>

ScreenTest::ScreenTest()
{
    plat::test::UseVirtualClock(true);
}

bool ScreenTest::StartScreen(std::string const& startLines, std::string const& moreSections,
                             std::string const& viewportLines)
{
    // Files are looked for in the game folder only: a missing one never asks for the disc.
    WriteConfig("SearchPath = (HD)\r\n", startLines, viewportLines, moreSections);
    return Start();
}

MessengerViewport& ScreenTest::Viewport()
{
    return *dynamic_cast<MessengerViewport*>(m_application->GetViewport());
}

HWND ScreenTest::Window()
{
    return Viewport().GetWindowHandle();
}

void ScreenTest::Pump()
{
    MSG message;
    // The null window takes messages for every window of this thread; PeekMessageA does not wait,
    // so the loop ends once the queue is empty.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

std::vector<MessengerViewport::Event> ScreenTest::Queued()
{
    Pump();
    // A copy, so the events stay queued for the next Pass.
    return std::vector<MessengerViewport::Event>(Viewport().GetEvents().begin(), Viewport().GetEvents().end());
}

void ScreenTest::Pass()
{
    // The clock moves first, so the frame already sees the 10 ms as elapsed.
    plat::test::AdvanceClock(std::chrono::milliseconds(10));
    m_application->RunFrame();
}

std::uint32_t ScreenTest::BackPixel(int x, int y)
{
    Ravo::Omk::Point const at(x, y);
    return Viewport().GetBackGraphic().Pixel(&at);
}

void ScreenTest::WriteGameFile(std::filesystem::path const& name, std::vector<std::uint8_t> const& bytes) const
{
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    std::ofstream(m_game / name, std::ios::binary)
        .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

void ScreenTest::WriteCursorSheet() const
{
    std::vector<std::vector<std::uint32_t>> const rows(std::size_t(Cursor::kCellSize * Cursor::kSheetRows),
        std::vector<std::uint32_t>(std::size_t(Cursor::kCellSize * Cursor::kSheetColumns), 0x0000C8));
    WriteGameFile("Pointer.bmp", Ravo::Omk::BmpFile::Stored(24, rows).Bytes());
}
