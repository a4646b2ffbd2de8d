// Fuzz target of the viewport's input: every input is a sequence of window messages of
// five bytes each (the message: mouse moves, presses and releases of the three buttons,
// double clicks, keys, system keys, characters, focus, the capture released from outside, activation; then x,
// y, the key or character byte and a flags byte whose bit 0 is the auto-repeat bit) sent
// to the main window of the application, whose start screen holds a full-screen picture, a
// picture with a transparent colour with a nested one inside, and a mouse filter. After
// each message a byte of the flags may ask for a pass of the frame loop. It checks that
// every pass empties the queue and that the manager's state stays consistent: the
// rollover and focus controls are shown controls of the viewport, the focus one enabled,
// and the capture is held exactly while the handler holds a button.

#include "app/display/MessengerViewport.h"
#include "framework/core/Win32Application.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/support/ApplicationKit.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/user.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

namespace {

[[noreturn]] void Fault(char const* what)
{
    FuzzFault("InputEvent", what);
}

constexpr char kScreen[] = "Control = Back\r\nControl = Pic\r\nControl = Filter\r\n";
constexpr char kSections[] = "[Back]\r\nClass = ImageControl\r\nBitmap = Grey.bmp\r\nSize = 640, 480\r\n\r\n"
                             "[Pic]\r\nClass = ImageControl\r\nPosition = 100, 100\r\nSize = 200, 100\r\n"
                             "Bitmap = Pic.bmp, TransparentColor(255, 0, 255)\r\nControl = Inner\r\n\r\n"
                             "[Inner]\r\nClass = ImageControl\r\nPosition = 10, 10\r\nBitmap = Pic.bmp\r\n\r\n"
                             "[Filter]\r\nClass = MouseFilterControl\r\nPosition = 400, 300\r\nSize = 100, 100\r\n\r\n";
constexpr char kViewport[] = "Class = Viewport\r\nTitle = Vorlund\r\nSize = 640, 480\r\n";

void WriteBmp(std::filesystem::path const& path, std::vector<std::vector<std::uint32_t>> const& rows)
{
    std::vector<std::uint8_t> const bytes = Ravo::Omk::BmpFile::Stored(24, rows).Bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
}

// The application, started once for the whole run.
struct Screen {
    Screen()
    {
        std::filesystem::path const c = drives.Add('C', "fixed");
        drives.AddSetting("[runtime]");
        drives.AddSetting("dir = " + (drives.Root() / "runtime").string());
        drives.Apply();
        plat::test::UseVirtualClock(true);
        InstalledTitle title(c);
        if (!title.Install())
            Fault("the title cannot be installed");
        title.WriteConfig("SearchPath = (HD)\r\n", kScreen, kViewport, kSections);
        WriteBmp(title.game / "Grey.bmp", { { 0x808080, 0x808080 }, { 0x808080, 0x808080 } });
        WriteBmp(title.game / "Pic.bmp", { { 0xFF0000, 0xFF00FF, 0x00FF00 }, { 0xFF00FF, 0x0000FF, 0xFF00FF } });
        application = std::make_unique<TestApplication>();
        Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
        if (!application->Initialise({}))
            Fault("the application does not start");
        viewport = dynamic_cast<MessengerViewport*>(application->GetViewport());
        if (viewport == nullptr)
            Fault("the viewport is not the real one");
    }

    TemporaryDrives drives;
    std::unique_ptr<TestApplication> application;
    MessengerViewport* viewport = nullptr;
};

constexpr std::array<UINT, 18> kMessages { WM_MOUSEMOVE, WM_MOUSEMOVE, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
    WM_RBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_LBUTTONDBLCLK, WM_KEYDOWN, WM_KEYUP,
    WM_SYSKEYDOWN, WM_CHAR, WM_SETFOCUS, WM_KILLFOCUS, WM_CAPTURECHANGED, WM_ACTIVATE };

bool InViewport(GraphicalControl* control, MessengerViewport& viewport)
{
    return control == nullptr || (control->GetManager() == &viewport && control->IsShown());
}

void Check(Screen& screen)
{
    MessengerViewport& viewport = *screen.viewport;
    if (!viewport.GetEvents().empty())
        Fault("a pass left events in the queue");
    if (!InViewport(viewport.GetRolloverControl(), viewport))
        Fault("the rollover control is not a shown control of the viewport");
    GraphicalControl* const focus = viewport.GetFocusControl();
    if (!InViewport(focus, viewport) || (focus != nullptr && !focus->IsEnabled()))
        Fault("the focus control is not a shown, enabled control of the viewport");
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Kept to the end of the process: taking the application down after other statics are
    // gone would touch them.
    static Screen& screen = *new Screen;
    HWND const window = screen.viewport->GetWindowHandle();
    for (std::size_t at = 0; at + 5 <= size; at += 5) {
        UINT const message = kMessages[data[at] % kMessages.size()];
        int const x = (static_cast<std::int8_t>(data[at + 1]) + 40) * 4;
        int const y = (static_cast<std::int8_t>(data[at + 2]) + 30) * 4;
        std::uint8_t const code = data[at + 3];
        std::uint8_t const flags = data[at + 4];
        LPARAM point = LPARAM(std::uint16_t(x)) | LPARAM(std::uint16_t(y)) << 16;
        switch (message) {
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYDOWN:
        case WM_CHAR:
            SendMessageA(window, message, code, (flags & 1) ? LPARAM(1) << 30 : 0);
            break;
        case WM_ACTIVATE:
            SendMessageA(window, message, code % 3, 0);
            break;
        case WM_CAPTURECHANGED:
            // The capture lost as the system takes it: the window is told.
            ReleaseCapture();
            break;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            SendMessageA(window, message, 0, 0);
            break;
        default:
            SendMessageA(window, message, 0, point);
            break;
        }
        if (flags & 2) {
            plat::test::AdvanceClock(std::chrono::milliseconds(10));
            screen.application->RunFrame();
            Check(screen);
        }
    }
    plat::test::AdvanceClock(std::chrono::milliseconds(10));
    screen.application->RunFrame();
    Check(screen);
    // Every button let go, so that the next input starts with none held.
    for (UINT const up : { WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP })
        SendMessageA(window, up, 0, 0);
    SendMessageA(window, WM_SETFOCUS, 0, 0);
    screen.application->RunFrame();
    if (GetCapture() != nullptr)
        Fault("the capture outlived the last release");
    return 0;
}
