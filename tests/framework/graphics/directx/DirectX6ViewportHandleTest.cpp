/*
 * Opens viewports in windows and in full screen and checks what reaches the screen, which surface
 * each graphic holds, and how windows, display modes, ports and lost surfaces are handled.
 * Settings come from two helpers, pictures are drawn through a temporary graphic, and results are
 * read from the presented frame, the DirectDraw call log or a list of recorded events. Graphic 0
 * is the front and the back graphics count from 1. The call log runs on until it is cleared, so
 * counts are meaningful only from the last clearing.
 */
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/directx/DXViewport.h"
#include "framework/graphics/directx/DirectX6ViewportGraphicHandle.h"
#include "framework/graphics/directx/DirectX6ViewportHandle.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/graphics/directx/WindowPortAssociations.h"

#include "tests/support/DirectDrawFixture.h"
#include "tests/support/DirectXFixture.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// Works off the messages already queued for this thread's windows and returns as soon as the queue
// is empty; it never waits for new ones.
void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Settings for a window at (30, 20) that takes the desktop's depth. Present mode 2 copies a back
// graphic to the screen, 3 flips.
ViewportSettings Windowed(Point size, std::uint32_t backSurfaces = 1, std::uint32_t presentMode = 2,
    bool flipChain = false)
{
    return ViewportSettings(String("Viewport"), Point(30, 20), true, size, true, false, true, true, false, 0, 1,
        presentMode, backSurfaces, flipChain, false);
}

// The last two parameters stand in the opposite order to those of Windowed: here flipChain comes
// before presentMode. Numbers and bool convert into each other silently, so a mix-up would
// compile. The depth is a value from DepthFromBitsPerPixel, not a count of bits.
ViewportSettings FullScreen(Point size, std::uint32_t depth, std::uint32_t backSurfaces = 1, bool flipChain = false,
    std::uint32_t presentMode = 2)
{
    return ViewportSettings(String("Full"), Point(0, 0), true, size, true, true, false, false, false, depth, 1,
        presentMode, backSurfaces, flipChain, false);
}

// Counts calls by name whatever their result, so failed ones are included.
std::size_t CallsOf(std::string const& operation)
{
    // Held in a local variable so that begin and end belong to the same list.
    auto const calls = plat::test::DirectDrawCalls();
    return std::size_t(std::count_if(calls.begin(), calls.end(),
        [&](plat::test::DirectDrawCall const& call) { return call.operation == operation; }));
}

// Records the viewport events and the restore notices of the graphics opened on it.
class RecordingViewport : public DXViewport {
public:
    explicit RecordingViewport(std::vector<std::string>& heard)
        : log(heard)
    {
    }

    // The two notices bracket a restore: this one comes before the graphics are told, OnRestore
    // after them with the outcome.
    void OnRestored() override { log.push_back("restoring"); }
    void OnRestore(bool success) override { log.push_back(success ? "restored" : "restore failed"); }
    void OnStyleChanged() override { log.push_back("style changed"); }

    // A reference, shared with the graphics of the same test, so that one list shows the order
    // across objects. The list has to outlive the viewport, which is why tests declare it first.
    std::vector<std::string>& log;
};

class NamedGraphic : public Graphic {
public:
    NamedGraphic(std::string graphicName, std::vector<std::string>& heard)
        : name(std::move(graphicName))
        , log(heard)
    {
    }

    // Doesn't touch `handled`, so the caller's value stands.
    void OnRestored(bool* handled) override { log.push_back(name + " restored"); }

    std::string name;
    std::vector<std::string>& log;
};

// Stands in for the port hook and notes which windows currently have a port. With `refuse` set,
// Associate answers false but still records the window, so a test can look at what became of it.
class RecordingPorts : public WindowPortAssociations {
public:
    bool Associate(HWND window) override
    {
        log.push_back("associate");
        windows.push_back(window);
        return !refuse;
    }
    void Dissociate(HWND window) override
    {
        log.push_back("dissociate");
        // Taking out a window that isn't in the list does nothing, while the log still gains its
        // entry.
        windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
    }

    bool refuse = false;
    std::vector<std::string> log;
    std::vector<HWND> windows;
};

class DirectX6ViewportHandleTest : public DirectXTest {
protected:
    void TearDown() override
    {
        // A test installs a local object, which is gone by now. The pointer to it has to be
        // dropped before the base class takes down the rest, and doing it here also covers a test
        // that an ASSERT ended early.
        WindowPortAssociations::Install(nullptr);
        DirectXTest::TearDown();
    }

    // Null when the viewport has no handle or one of another type, since the cast is checked at
    // run time.
    static DirectX6ViewportHandle* HandleOf(DXViewport& viewport)
    {
        return dynamic_cast<DirectX6ViewportHandle*>(viewport.GetViewportHandle());
    }

    static DirectX6ViewportGraphicHandle* SlotOf(DXViewport& viewport, std::uint32_t n)
    {
        return HandleOf(viewport)->Slot(n);
    }

    // Fills a rectangle of a viewport graphic with a pixel.
    static void Fill(DXViewport& viewport, std::uint32_t n, Rect const& area, std::uint32_t pixel)
    {
        // Opened for this one fill and closed with the scope. The pixel is written as it is, so it
        // has to suit the viewport's format: red is 0x00FF0000 at 32 bits and 0xF800 in RGB565.
        Graphic graphic;
        ASSERT_TRUE(graphic.Open(&viewport, n, false));
        ASSERT_TRUE(graphic.DrawRectangle(&area, pixel, true, kRasterOpCopy));
    }

    // A picture of the test in the build tree, to look at.
    static std::string PngPath(char const* name) { return std::string(name) + ".png"; }
};

TEST_F(DirectX6ViewportHandleTest, ADefaultWindowHasTheFrontAsItsOnlyGraphicAtTheDesktopDepth)
{
    DXViewport viewport;
    ViewportSettings defaults;
    defaults.size = Point(64, 48);
    ASSERT_TRUE(viewport.Open(&defaults, DirectX6GraphicEngine::kId));
    DirectX6ViewportHandle* handle = HandleOf(viewport);
    EXPECT_TRUE(handle->IsValid());
    // The count covers back graphics alone, so it is 0 although slot 0 exists and shares the front
    // surface.
    EXPECT_EQ(handle->GetGraphicCount(), 0u);
    ASSERT_NE(SlotOf(viewport, 0), nullptr);
    EXPECT_EQ(SlotOf(viewport, 0)->GetSurface(), handle->GetFrontSurface());
    EXPECT_TRUE(SlotOf(viewport, 0)->IsFront());
    EXPECT_EQ(viewport.GetDepth(), DepthFromBitsPerPixel(32));
    EXPECT_NE(handle->GetClipper(), nullptr);
    HWND const window = viewport.GetWindowHandle();
    ASSERT_NE(window, nullptr);
    // A windowed viewport has a window of its own; the engine's main window is for full screen.
    EXPECT_NE(window, m_mainWindow->Handle());
    RECT client {};
    GetClientRect(window, &client);
    // The size in the settings is that of the client area, without borders and caption.
    EXPECT_EQ(client.right, 64);
    EXPECT_EQ(client.bottom, 48);
    // States seen here: 2 shown normally, 5 maximised, 4 minimised, 3 hidden.
    EXPECT_EQ(viewport.GetShowState(), 2u);
    ShowWindow(window, SW_SHOWMAXIMIZED);
    EXPECT_EQ(viewport.GetShowState(), 5u);
    ShowWindow(window, SW_MINIMIZE);
    EXPECT_EQ(viewport.GetShowState(), 4u);
    ShowWindow(window, SW_HIDE);
    EXPECT_EQ(viewport.GetShowState(), 3u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectX6ViewportHandleTest, ABackGraphicCopiedToTheScreenReachesTheWindowsClientArea)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(64, 48));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    Pump();
    DirectX6ViewportGraphicHandle* back = SlotOf(viewport, 1);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->IsFront());
    EXPECT_EQ(back->Width(), 64u);
    EXPECT_EQ(back->Height(), 48u);
    EXPECT_EQ(back->Format(), *viewport.GetPixelFormat());

    // Blue everywhere, then a red and a green block. The green one ends exactly in the bottom
    // right corner, so a copy that falls short by one row or column shows at (63, 47).
    Fill(viewport, 1, Rect(0, 0, 64, 48), 0x000000FF);
    Fill(viewport, 1, Rect(8, 4, 24, 20), 0x00FF0000);
    Fill(viewport, 1, Rect(40, 30, 64, 48), 0x0000FF00);
    ASSERT_TRUE(viewport.CopyToScreen(1, false));
    HWND const window = viewport.GetWindowHandle();
    plat::test::PresentedFrame const frame = test::Presented(window);
    ASSERT_EQ(frame.width, 64);
    ASSERT_EQ(frame.height, 48);
    // Frames are read with full alpha, hence 0xFF in the top byte where the fill had 0x00. The
    // points at (23, 19) and (24, 20) lie on either side of the red block's exclusive corner.
    EXPECT_EQ(frame.At(0, 0), 0xFF0000FFu);
    EXPECT_EQ(frame.At(8, 4), 0xFFFF0000u);
    EXPECT_EQ(frame.At(23, 19), 0xFFFF0000u);
    EXPECT_EQ(frame.At(24, 20), 0xFF0000FFu);
    EXPECT_EQ(frame.At(63, 47), 0xFF00FF00u);
    EXPECT_TRUE(plat::test::CaptureWindow(window, PngPath("viewport-copy")));

    // The same pixels sit on the screen at the client area's place.
    POINT origin { 0, 0 };
    ClientToScreen(window, &origin);
    plat::test::PresentedFrame const screen = plat::test::PrimaryPixels();
    EXPECT_EQ(screen.At(origin.x + 8, origin.y + 4), 0xFFFF0000u);
    EXPECT_EQ(screen.At(origin.x + 63, origin.y + 47), 0xFF00FF00u);

    // The update presents by itself in copy mode; copying graphic 0 does nothing.
    Fill(viewport, 1, Rect(0, 0, 4, 4), 0x00FFFFFF);
    m_system->Update();
    EXPECT_EQ(test::Presented(window).At(1, 1), 0xFFFFFFFFu);
    EXPECT_TRUE(viewport.CopyToScreen(0, false));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectX6ViewportHandleTest, CopyToScreenAnswersTheBlitsResult)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(32, 32));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    // Makes one Blt fail. The second copy below succeeds, as the failure has been used up by then.
    plat::test::FailDirectDrawCall("Blt", DDERR_GENERIC);
    EXPECT_FALSE(viewport.CopyToScreen(1, false));
    m_services.ClearReports();
    EXPECT_TRUE(viewport.CopyToScreen(1, false));
}

// Shows that in a window a flip is a copy followed by an exchange of back slots. The shared front
// surface must stay in slot 0, since it can't be swapped for the sake of one window.
TEST_F(DirectX6ViewportHandleTest, AWindowedFlipCopiesTheGraphicAndTurnsOnlyTheBackSurfaces)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(32, 32), 2, 3, true);
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    DirectX6ViewportHandle* handle = HandleOf(viewport);
    // The pointers are kept to tell afterwards which surface sits in which slot.
    IDirectDrawSurface4* const front = SlotOf(viewport, 0)->GetSurface();
    IDirectDrawSurface4* const first = SlotOf(viewport, 1)->GetSurface();
    IDirectDrawSurface4* const second = SlotOf(viewport, 2)->GetSurface();
    ASSERT_EQ(front, handle->GetFrontSurface());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    Fill(viewport, 1, Rect(0, 0, 32, 32), 0x00FF0000);
    Fill(viewport, 2, Rect(0, 0, 32, 32), 0x0000FF00);

    plat::test::ClearDirectDrawCalls();
    ASSERT_TRUE(viewport.Flip(1, false));
    EXPECT_EQ(CallsOf("Flip"), 0u);
    EXPECT_EQ(SlotOf(viewport, 0)->GetSurface(), front);
    // The two back graphics have changed places: slot 1 now holds the green surface, which is why
    // the update below shows green although it flips graphic 1 as before.
    EXPECT_EQ(SlotOf(viewport, 1)->GetSurface(), second);
    EXPECT_EQ(SlotOf(viewport, 2)->GetSurface(), first);
    HWND const window = viewport.GetWindowHandle();
    EXPECT_EQ(test::Presented(window).At(5, 5), 0xFFFF0000u);

    // The update flips graphic 1 again: now the green picture.
    m_system->Update();
    EXPECT_EQ(test::Presented(window).At(5, 5), 0xFF00FF00u);
    EXPECT_EQ(SlotOf(viewport, 0)->GetSurface(), front);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// With a real chain the flip is done by DirectDraw itself: one Flip call and no copy by hand. The
// first flip shows the red picture of graphic 1, the second the blue one drawn into graphic 2 just
// before.
TEST_F(DirectX6ViewportHandleTest, AFullScreenFlipMovesTheChainToTheGraphic)
{
    DXViewport viewport;
    ViewportSettings const settings = FullScreen(Point(640, 480), DepthFromBitsPerPixel(16), 2, true, 3);
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    DirectX6ViewportHandle* handle = HandleOf(viewport);
    EXPECT_TRUE(viewport.HasFlipChain());
    EXPECT_EQ(viewport.GetWindowHandle(), m_mainWindow->Handle());
    EXPECT_TRUE(m_engine->IsWindowTaken());
    ASSERT_EQ(SlotOf(viewport, 0)->GetSurface(), handle->GetFrontSurface());
    IDirectDrawSurface4* const first = SlotOf(viewport, 1)->GetSurface();
    IDirectDrawSurface4* const second = SlotOf(viewport, 2)->GetSurface();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(viewport.GetPixelFormat()->Id(), PixelFormat::kRGB565);

    Fill(viewport, 1, Rect(0, 0, 640, 480), 0xF800);
    Fill(viewport, 2, Rect(0, 0, 640, 480), 0x07E0);
    plat::test::ClearDirectDrawCalls();
    ASSERT_TRUE(viewport.Flip(1, false));
    EXPECT_EQ(CallsOf("Flip"), 1u);
    // The pixel 0xF800 of the RGB565 mode is read back as 0xFFFF0000, full red with full alpha.
    EXPECT_EQ(plat::test::PrimaryPixels().At(10, 10), 0xFFFF0000u);
    // Graphic 1 now holds the green picture; a flip to graphic 2 passes that surface and
    // shows what is drawn there.
    Fill(viewport, 2, Rect(0, 0, 640, 480), 0x001F);
    ASSERT_TRUE(viewport.Flip(2, false));
    EXPECT_EQ(plat::test::PrimaryPixels().At(10, 10), 0xFF0000FFu);
    // Unlike in a window, the slots keep their surface objects. DirectDraw's Flip exchanges the
    // memory behind the surfaces, not the pointers.
    EXPECT_EQ(SlotOf(viewport, 1)->GetSurface(), first);
    EXPECT_EQ(SlotOf(viewport, 2)->GetSurface(), second);
    plat::test::PresentedFrame const frame = plat::test::Frame(viewport.GetWindowHandle());
    EXPECT_TRUE(frame.fullScreen);
    EXPECT_EQ(frame.logicalWidth, 640);
    EXPECT_TRUE(plat::test::CaptureWindow(viewport.GetWindowHandle(), PngPath("viewport-flip")));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectX6ViewportHandleTest, FullScreenTakesOnlyAModeOfTheCacheAndOnlyAFreeEngineWindow)
{
    DXViewport viewport;
    // A width of 641 is in no listed mode. The refusal has to come before SetDisplayMode is called
    // and must leave the engine's window free for the next attempt.
    ViewportSettings const missing = FullScreen(Point(641, 480), DepthFromBitsPerPixel(16));
    plat::test::ClearDirectDrawCalls();
    EXPECT_FALSE(viewport.Open(&missing, DirectX6GraphicEngine::kId));
    EXPECT_EQ(CallsOf("SetDisplayMode"), 0u);
    EXPECT_FALSE(m_engine->IsWindowTaken());

    ViewportSettings const listed = FullScreen(Point(640, 480), DepthFromBitsPerPixel(32));
    // The same viewport object can be opened again after a refused attempt.
    ASSERT_TRUE(viewport.Open(&listed, DirectX6GraphicEngine::kId));
    EXPECT_EQ(CallsOf("SetDisplayMode"), 1u);
    // The cooperative level is always set on the engine's window.
    for (auto const& call : plat::test::DirectDrawCalls()) {
        // Calls without the exclusive flag are passed over; only the switch to full screen has to
        // carry exactly these flags.
        if (call.operation == "SetCooperativeLevel" && (call.flags & DDSCL_EXCLUSIVE) != 0) {
            EXPECT_EQ(call.flags, DWORD(DDSCL_FULLSCREEN | DDSCL_ALLOWREBOOT | DDSCL_EXCLUSIVE));
        }
    }

    DXViewport second;
    m_services.ClearReports();
    // The engine has a single window for full screen and the first viewport holds it. The refused
    // second one must not take it away.
    EXPECT_FALSE(second.Open(&listed, DirectX6GraphicEngine::kId));
    EXPECT_EQ(viewport.GetWindowHandle(), m_mainWindow->Handle());
}

TEST_F(DirectX6ViewportHandleTest, AWindowGoesFullScreenAndBackWithItsStyles)
{
    DXViewport viewport;
    ViewportSettings const windowed = Windowed(Point(64, 48));
    ASSERT_TRUE(viewport.Open(&windowed, DirectX6GraphicEngine::kId));
    HWND const own = viewport.GetWindowHandle();
    // Noted now because this window is destroyed on the way to full screen; the window made on the
    // way back is compared with it.
    DWORD const ownStyle = DWORD(GetWindowLongA(own, GWL_STYLE));

    ViewportSettings const full = FullScreen(Point(640, 480), DepthFromBitsPerPixel(16));
    ASSERT_TRUE(viewport.Settings(&full));
    EXPECT_TRUE(viewport.IsFullscreen());
    EXPECT_EQ(viewport.GetWindowHandle(), m_mainWindow->Handle());
    // Going full screen moves the viewport to the engine's window and destroys its own.
    EXPECT_FALSE(IsWindow(own));
    EXPECT_EQ(viewport.GetDepth(), DepthFromBitsPerPixel(16));
    EXPECT_EQ(SlotOf(viewport, 1)->Width(), 640u);
    EXPECT_TRUE(HandleOf(viewport)->IsValid());

    plat::test::ClearDirectDrawCalls();
    ASSERT_TRUE(viewport.Settings(&windowed));
    EXPECT_EQ(CallsOf("RestoreDisplayMode"), 1u);
    EXPECT_FALSE(viewport.IsFullscreen());
    EXPECT_FALSE(m_engine->IsWindowTaken());
    HWND const again = viewport.GetWindowHandle();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, m_mainWindow->Handle());
    // The new window is another one but has to look the same, including the visible bit.
    EXPECT_EQ(DWORD(GetWindowLongA(again, GWL_STYLE)), ownStyle);
    // The engine's window is hidden again once no viewport uses it.
    EXPECT_FALSE(IsWindowVisible(m_mainWindow->Handle()));
    EXPECT_EQ(viewport.GetDepth(), DepthFromBitsPerPixel(32));
    EXPECT_EQ(SlotOf(viewport, 1)->Width(), 64u);
    EXPECT_TRUE(HandleOf(viewport)->IsValid());

    // The new window presents again.
    Pump();
    Fill(viewport, 1, Rect(0, 0, 64, 48), 0x00FF00FF);
    ASSERT_TRUE(viewport.CopyToScreen(1, false));
    EXPECT_EQ(test::Presented(again).At(63, 47), 0xFFFF00FFu);
}

TEST_F(DirectX6ViewportHandleTest, AReconfiguredWindowTakesItsNewStyleSizeAndTitle)
{
    std::vector<std::string> heard;
    RecordingViewport viewport(heard);
    ViewportSettings settings = Windowed(Point(64, 48));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    HWND const window = viewport.GetWindowHandle();
    // Drops the events of the opening, so the list holds only what the new settings cause.
    heard.clear();

    settings.size = Point(100, 60);
    settings.bordered = false;
    settings.caption = false;
    settings.title = String("Other");
    ASSERT_TRUE(viewport.Settings(&settings));
    EXPECT_EQ(viewport.GetWindowHandle(), window);
    // The visible bit is masked out because WindowStyle describes the frame, not whether the
    // window is shown.
    EXPECT_EQ(DWORD(GetWindowLongA(window, GWL_STYLE)) & ~WS_VISIBLE, DirectX6ViewportHandle::WindowStyle(false, false, false));
    RECT client {};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 60);
    POINT origin { 0, 0 };
    ClientToScreen(window, &origin);
    // The position in the settings is that of the client area, so it stays at (30, 20) although
    // border and caption are gone.
    EXPECT_EQ(origin.x, 30);
    EXPECT_EQ(origin.y, 20);
    char title[16] {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "Other");
    EXPECT_EQ(SlotOf(viewport, 1)->Width(), 100u);
    EXPECT_EQ(SlotOf(viewport, 1)->Height(), 60u);
    EXPECT_EQ(heard.back(), "style changed");

    // Two back graphics now: the graphics are made anew.
    settings.backSurfaceCount = 2;
    ASSERT_TRUE(viewport.Settings(&settings));
    EXPECT_EQ(viewport.GetGraphicCount(), 2u);
    ASSERT_NE(SlotOf(viewport, 2), nullptr);
    EXPECT_NE(SlotOf(viewport, 2)->GetSurface(), nullptr);
    EXPECT_TRUE(HandleOf(viewport)->IsValid());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectX6ViewportHandleTest, FlippingWithoutAFlipChainTurnsToCopyingAfterOneFailedAttempt)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(32, 32), 1, 3, false);
    // Mode 3 asks for flipping while the flip chain is off, so the opening fails. The same
    // settings with mode 2 open, and a later request for mode 3 is refused and leaves the mode at
    // 2.
    EXPECT_FALSE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    ViewportSettings again = settings;
    again.presentMode = 2;
    m_services.ClearReports();
    ASSERT_TRUE(viewport.Open(&again, DirectX6GraphicEngine::kId));
    EXPECT_FALSE(viewport.PresentMode(3));
    EXPECT_EQ(viewport.PresentMode(), 2u);
}

TEST_F(DirectX6ViewportHandleTest, LostSurfacesComeBackAtTheNextUpdateInEventOrder)
{
    std::vector<std::string> heard;
    RecordingViewport viewport(heard);
    ViewportSettings const settings = Windowed(Point(32, 32));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    Pump();
    NamedGraphic front("graphic 0", heard);
    NamedGraphic back("graphic 1", heard);
    // Both graphics write into the viewport's list, which makes the order between them and the
    // viewport visible.
    ASSERT_TRUE(front.Open(&viewport, 0, false));
    ASSERT_TRUE(back.Open(&viewport, 1, false));
    // One ordinary update before the loss, then the list is emptied, so that everything heard
    // afterwards belongs to the restore.
    m_system->Update();
    heard.clear();

    plat::test::SimulateSurfaceLoss();
    EXPECT_TRUE(viewport.IsLost());
    m_engine->SetRestorePending(true);
    m_system->Update();
    // The viewport first, then the graphics by rising number, then the outcome. A graphic that
    // redraws in its notice can thus rely on the order.
    EXPECT_EQ(heard, (std::vector<std::string>{ "restoring", "graphic 0 restored", "graphic 1 restored", "restored" }));
    EXPECT_FALSE(viewport.IsLost());
    EXPECT_FALSE(m_engine->IsRestorePending());
    EXPECT_TRUE(HandleOf(viewport)->IsValid());

    // A minimised window waits until it is shown again.
    plat::test::SimulateSurfaceLoss();
    ShowWindow(viewport.GetWindowHandle(), SW_MINIMIZE);
    // Refused while minimised, without giving up: the same call succeeds once the window is shown
    // again.
    EXPECT_FALSE(viewport.Restore());
    ShowWindow(viewport.GetWindowHandle(), SW_RESTORE);
    EXPECT_TRUE(viewport.Restore());
    EXPECT_FALSE(viewport.IsLost());
}

// A loss that no window message follows is restored by the next copy to the screen,
// whether the viewport's update or the caller asks for it.
TEST_F(DirectX6ViewportHandleTest, ALossWithoutMessagesIsRestoredByTheNextCopy)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(32, 32));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    ASSERT_EQ(viewport.PresentMode(), ViewportHandle::kPresentCopy);
    Pump();
    m_services.ClearReports();
    // Each pass loses the surfaces anew and takes one of the two ways. The first calls the
    // handle's own update, not the system's.
    for (bool const byUpdate : { true, false }) {
        SCOPED_TRACE(byUpdate ? "Update" : "CopyToScreen");
        plat::test::SimulateSurfaceLoss();
        ASSERT_TRUE(viewport.IsLost());
        // Nothing has flagged the loss, so the copy itself has to notice it and restore.
        EXPECT_FALSE(m_engine->IsRestorePending());
        if (byUpdate)
            HandleOf(viewport)->Update();
        else
            EXPECT_TRUE(viewport.CopyToScreen(1, false));
        EXPECT_FALSE(viewport.IsLost());
        EXPECT_TRUE(HandleOf(viewport)->IsValid());
        EXPECT_TRUE(m_services.ReportsAre({}));
    }
}

TEST_F(DirectX6ViewportHandleTest, CopyingWithVerticalSyncWaitsForTheBlankOnTheClock)
{
    // Set before the viewport opens, so that the blanks follow the test's clock and the outcome
    // doesn't depend on real timing.
    plat::test::UseVirtualClock();
    DXViewport viewport;
    ViewportSettings settings = Windowed(Point(32, 32));
    settings.verticalSync = true;
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    EXPECT_FALSE(viewport.IsInVerticalBlank());
    // With true the call waits until the blank begins, with false until it has ended. The copy
    // below therefore starts outside the blank.
    ASSERT_TRUE(viewport.WaitForVerticalBlank(true));
    EXPECT_TRUE(viewport.IsInVerticalBlank());
    ASSERT_TRUE(viewport.WaitForVerticalBlank(false));
    EXPECT_FALSE(viewport.IsInVerticalBlank());

    plat::test::ClearDirectDrawCalls();
    ASSERT_TRUE(viewport.CopyToScreen(1, false));
    // The copy had to wait once and leaves the clock inside the blank, so the next copy finds the
    // condition already met.
    EXPECT_EQ(CallsOf("WaitForVerticalBlank"), 1u);
    // Inside the blank the copy goes at once.
    plat::test::ClearDirectDrawCalls();
    ASSERT_TRUE(viewport.CopyToScreen(1, false));
    EXPECT_EQ(CallsOf("WaitForVerticalBlank"), 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(DirectX6ViewportHandleTest, OwnWindowsHaveAPortWhileThePortsAreInstalled)
{
    RecordingPorts ports;
    WindowPortAssociations::Install(&ports);
    // On the heap, so that the test can destroy the viewport midway and see its port go.
    auto viewport = std::make_unique<DXViewport>();
    ViewportSettings const windowed = Windowed(Point(32, 32));
    ASSERT_TRUE(viewport->Open(&windowed, DirectX6GraphicEngine::kId));
    HWND const own = viewport->GetWindowHandle();
    EXPECT_EQ(ports.windows, std::vector<HWND>{ own });

    // The engine's window is the hook's own business.
    ViewportSettings const full = FullScreen(Point(640, 480), DepthFromBitsPerPixel(32));
    ASSERT_TRUE(viewport->Settings(&full));
    // Full screen uses the engine's window, so the port of the viewport's own window is given up
    // and no new one is made.
    EXPECT_TRUE(ports.windows.empty());
    ASSERT_TRUE(viewport->Settings(&windowed));
    ASSERT_EQ(ports.windows.size(), 1u);
    EXPECT_EQ(ports.windows[0], viewport->GetWindowHandle());
    viewport.reset();
    EXPECT_TRUE(ports.windows.empty());
    // Two windows of its own, each associated once and dissociated once; the change to full screen
    // adds no entry for the engine's window.
    EXPECT_EQ(ports.log, (std::vector<std::string>{ "associate", "dissociate", "associate", "dissociate" }));

    // A window without a port goes again.
    ports.refuse = true;
    DXViewport refused;
    EXPECT_FALSE(refused.Open(&windowed, DirectX6GraphicEngine::kId));
    ASSERT_EQ(ports.windows.size(), 1u);
    EXPECT_FALSE(IsWindow(ports.windows[0]));
}

TEST_F(DirectX6ViewportHandleTest, ADestroyedWindowLeavesTheModeAndReleasesTheSurfaces)
{
    DXViewport viewport;
    ViewportSettings const full = FullScreen(Point(640, 480), DepthFromBitsPerPixel(16));
    ASSERT_TRUE(viewport.Open(&full, DirectX6GraphicEngine::kId));
    DirectX6ViewportHandle* handle = HandleOf(viewport);
    plat::test::ClearDirectDrawCalls();
    // Sent straight to the window procedure, which makes the viewport react as if its window were
    // going although nobody destroys it here.
    SendMessageA(viewport.GetWindowHandle(), WM_DESTROY, 0, 0);
    EXPECT_EQ(CallsOf("RestoreDisplayMode"), 1u);
    // The handle object itself lives on and can still be asked; it has merely let go of its
    // surfaces and of DirectDraw. Slot 1 also remains, without a surface.
    EXPECT_EQ(handle->GetFrontSurface(), nullptr);
    EXPECT_EQ(handle->GetDirectDraw(), nullptr);
    EXPECT_EQ(SlotOf(viewport, 1)->GetSurface(), nullptr);
    EXPECT_FALSE(handle->IsValid());
}

}

namespace {

// Covers the unusual order in which the system goes first and the objects opened on it later. The
// system takes the window with it, and the graphic and the viewport must still be destroyable
// afterwards.
TEST_F(DirectX6ViewportHandleTest, AViewportStillOpenAtShutdownGoesWithTheGraphicSystem)
{
    auto viewport = std::make_unique<DXViewport>();
    ViewportSettings const settings = Windowed(Point(32, 32), 2);
    ASSERT_TRUE(viewport->Open(&settings, DirectX6GraphicEngine::kId));
    auto back = std::make_unique<Graphic>();
    ASSERT_TRUE(back->Open(viewport.get(), 1, false));
    HWND const window = viewport->GetWindowHandle();
    // The services forget the system before it is destroyed, so that nobody can get a dangling
    // pointer from them.
    m_services.SetGraphicSystem(nullptr);
    DestroyResourceSystem(m_system);
    // Cleared so that the fixture doesn't go on pointing at the destroyed system.
    m_system = nullptr;
    EXPECT_FALSE(IsWindow(window));
    // The graphic was opened on the viewport and therefore goes before it.
    back.reset();
    viewport.reset();
}

}
