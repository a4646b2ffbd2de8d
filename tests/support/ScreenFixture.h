#pragma once
// The screen test kit: the multimedia application started on the virtual clock with the
// real "Viewport" (640 by 480, windowed, on the headless display), a start screen written
// by the test, input sent to the main window and handed to the controls by a pass of the
// frame loop, and the painted back graphic read back. Files are looked for in the game
// folder only.

#include "app/display/MessengerViewport.h"
#include "tests/support/ApplicationFixture.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class ScreenTest : public ApplicationTest {
public:
    // The lines of the viewport's section that ScreenTest starts with.
    static constexpr char kViewportLines[] = "Class = Viewport\r\nTitle = Vorlund\r\nSize = 640, 480\r\n";

protected:    // The layer's button numbers.
    static constexpr int kLeft = 1;
    static constexpr int kMiddle = 2;
    static constexpr int kRight = 3;

    ScreenTest();

    // Starts the application with the viewport's section, the start screen's lines and more
    // sections (CRLF lines); false when the start fails.
    bool StartScreen(std::string const& startLines, std::string const& moreSections = {},
                     std::string const& viewportLines = kViewportLines);

    MessengerViewport& Viewport();
    HWND Window();
    // Hands the window the messages waiting for it, without a pass of the frame loop.
    static void Pump();
    // Pumps, then the events waiting in the viewport's queue.
    std::vector<MessengerViewport::Event> Queued();
    // Moves the clock on by 10 ms and runs one pass of the frame loop (input, update, draw).
    void Pass();
    // The back graphic's pixel value at the viewport point.
    std::uint32_t BackPixel(int x, int y);
    // Writes a file into the game folder.
    void WriteGameFile(std::filesystem::path const& name, std::vector<std::uint8_t> const& bytes) const;
    // A cursor sheet of one blue as the game file "Pointer.bmp".
    void WriteCursorSheet() const;
};
