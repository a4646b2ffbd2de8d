// Movie controllers on a viewport: the movie drawn into the viewport's window at the
// controller's bounds, also after the window was made anew or repainted, the viewport's
// present mode while the controller lives, and the flip of a flip chain.

#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/directx/DXViewport.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/media/Movie.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieErrors.h"
#include "framework/media/MovieSystem.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/media/QuickTimeMovieControllerGraphic.h"
#include "framework/media/QuickTimeMovieEngine.h"
#include "framework/media/QuickTimeMovieHandle.h"

#include "tests/framework/media/SoundFixture.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

using namespace Ravo::Omk;

namespace {

// Frame N of the numbered clips: red 8N, green 255 - 8N, blue 128; 40 units a frame.
constexpr std::int32_t kUnitsPerFrame = 40;

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// The frame number an opaque ARGB pixel shows, or -1 when it shows none.
int FrameOf(std::uint32_t argb)
{
    int const red = static_cast<int>(argb >> 16 & 0xFF);
    int const green = static_cast<int>(argb >> 8 & 0xFF);
    int const blue = static_cast<int>(argb & 0xFF);
    int const frame = red >> 3;
    return green >> 3 == (255 - 8 * frame) >> 3 && blue >> 3 == 128 >> 3 ? frame : -1;
}

std::size_t FlipCalls()
{
    auto const calls = plat::test::DirectDrawCalls();
    return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(),
        [](plat::test::DirectDrawCall const& call) { return call.operation == "Flip"; }));
}

// The application's set-up of displays and movies: the DirectX engine hook and its
// exclusive main window, a graphic system with the DirectX 6 engine, the movie services'
// hook on the main window and a movie system with their engine.
class QuickTimeMovieViewportTest : public MovieServicesTest {
protected:
    QuickTimeMovieViewportTest()
    {
        HINSTANCE const instance = reinterpret_cast<HINSTANCE>(0x400000);
        EXPECT_TRUE(Win32EngineHook::RegisterWindowClass(String("Quiltrix Window Class"), 0, nullptr, nullptr, nullptr,
            nullptr, String()));
        EXPECT_TRUE(CreateDirectXEngineHook(instance));
        m_mainWindow = std::make_unique<DirectXWindow>();
        m_mainWindow->SetExclusive(true);
        EXPECT_TRUE(m_mainWindow->Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_POPUP,
            nullptr, nullptr, true, true));
        m_graphics = CreateGraphicSystem(nullptr);
        auto* engine = new DirectX6GraphicEngine;
        EXPECT_TRUE(CreateDirectX6GraphicEngine(engine) && m_graphics->AddEngine(engine));
        m_services.SetGraphicSystem(m_graphics);
        EXPECT_TRUE(CreateQuickTimeEngineHook(m_mainWindow->Handle(), nullptr, nullptr, nullptr));
        m_movies = CreateMovieSystem(nullptr);
        MovieEngine* movies = CreateQuickTimeMovieEngine(nullptr);
        EXPECT_TRUE(movies && m_movies->AddEngine(movies));
        m_services.SetMovieSystem(m_movies);
        m_services.ClearReports();
    }

    ~QuickTimeMovieViewportTest() override
    {
        DestroyResourceSystem(m_movies);
        m_services.SetMovieSystem(nullptr);
        DestroyQuickTimeEngineHook();
        DestroyResourceSystem(m_graphics);
        m_services.SetGraphicSystem(nullptr);
        m_mainWindow.reset();
        DestroyDirectXEngineHook();
    }

    static ViewportSettings Windowed(Point size)
    {
        return ViewportSettings(String("Viewport"), Point(30, 20), true, size, true, false, true, true, false, 0, 1, 2,
            1, false, false);
    }

    // Shows a frame of the movie through the controller and lets the window present it.
    static void Show(MovieController& controller, int frame)
    {
        ASSERT_TRUE(controller.Position(frame * kUnitsPerFrame, MovieHandle::kOwnUnits));
        controller.Idle();
        Pump();
    }

    std::unique_ptr<DirectXWindow> m_mainWindow;
    GraphicSystem* m_graphics = nullptr;
    MovieSystem* m_movies = nullptr;
};

TEST_F(QuickTimeMovieViewportTest, AMovieOnAViewportReachesItsWindowAtTheControllersBounds)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(160, 120));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    Pump();
    HWND const window = viewport.GetWindowHandle();
    ASSERT_NE(window, nullptr);
    {
        MovieController controller;
        ASSERT_TRUE(controller.Open(&viewport, MovieSystem::kId));
        auto* graphic = static_cast<QuickTimeMovieControllerGraphic*>(controller.GetControllerHandle()->Graphic());
        EXPECT_EQ(graphic->Port(), QT::GetNativeWindowPort(window));
        // The viewport leaves presenting to its callers while the controller lives.
        EXPECT_EQ(viewport.PresentMode(), 1u);

        Movie movie;
        ASSERT_TRUE(movie.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
        ASSERT_TRUE(controller.AttachMovie(&movie, true));
        EXPECT_EQ(controller.Bounds(), Rect(0, 0, 64, 48));
        ASSERT_TRUE(controller.Bounds(Rect(40, 30, 104, 78)));
        POINT origin { 0, 0 };
        ClientToScreen(window, &origin);
        for (int frame : { 0, 5, 17, 29, 2 }) {
            SCOPED_TRACE(frame);
            Show(controller, frame);
            plat::test::PresentedFrame const shown = plat::test::Frame(window);
            ASSERT_EQ(shown.width, 160);
            EXPECT_EQ(FrameOf(shown.At(40, 30)), frame);
            EXPECT_EQ(FrameOf(shown.At(103, 77)), frame);
            EXPECT_EQ(FrameOf(shown.At(39, 30)), -1);
            EXPECT_EQ(FrameOf(shown.At(104, 77)), -1);
            // On the captured screen, at the client area's place.
            plat::test::PresentedFrame const screen = plat::test::PrimaryPixels();
            EXPECT_EQ(FrameOf(screen.At(origin.x + 40, origin.y + 30)), frame);
            EXPECT_EQ(FrameOf(screen.At(origin.x + 103, origin.y + 77)), frame);
            // The engine's update no longer copies the back graphic over the movie.
            m_graphics->Update();
            Pump();
            EXPECT_EQ(FrameOf(plat::test::Frame(window).At(40, 30)), frame);
        }
        EXPECT_TRUE(plat::test::CaptureWindow(window, std::string(VORLUND_MOVIE_MEDIA) + "/../movie-viewport.png"));

        // Playing draws the frame of the clock.
        ASSERT_TRUE(controller.Position(0, MovieHandle::kOwnUnits));
        ASSERT_TRUE(controller.Play(true));
        controller.Idle();
        PlayFor(std::chrono::milliseconds(500));
        controller.Idle();
        Pump();
        EXPECT_EQ(FrameOf(plat::test::Frame(window).At(60, 50)), 7);
        EXPECT_TRUE(m_services.ReportsAre({}));
    }
    // Gone with the controller: the present mode is the viewport's own again.
    EXPECT_EQ(viewport.PresentMode(), 2u);
    EXPECT_NE(QT::GetNativeWindowPort(window), nullptr);
}

TEST_F(QuickTimeMovieViewportTest, AFlipChainFlipsOnceToTheFrontAndTheMovieDrawsOnTheScreen)
{
    DXViewport viewport;
    ViewportSettings const settings(String("Full"), Point(0, 0), true, Point(640, 480), true, true, false, false, false,
        DepthFromBitsPerPixel(16), 1, 3, 2, true, false);
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    ASSERT_TRUE(viewport.HasFlipChain());
    // The window's first paint clears the screen.
    Pump();
    // One flip turns the alternate order, so that its first graphic is not the front's.
    ASSERT_TRUE(viewport.Flip(1, false));
    plat::test::ClearDirectDrawCalls();
    {
        MovieController controller;
        ASSERT_TRUE(controller.Open(&viewport, MovieSystem::kId));
        EXPECT_EQ(FlipCalls(), 1u);
        EXPECT_EQ(viewport.PresentMode(), 1u);
        Movie movie;
        ASSERT_TRUE(movie.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
        ASSERT_TRUE(controller.AttachMovie(&movie, true));
        ASSERT_TRUE(controller.Bounds(Rect(100, 50, 164, 98)));
        Show(controller, 11);
        EXPECT_EQ(FrameOf(plat::test::PrimaryPixels().At(100, 50)), 11);
        EXPECT_EQ(FrameOf(plat::test::PrimaryPixels().At(163, 97)), 11);
        EXPECT_EQ(FrameOf(plat::test::PrimaryPixels().At(99, 50)), -1);
        // No flip per frame: the movie's frames reach the surface on show.
        m_graphics->Update();
        EXPECT_EQ(FlipCalls(), 1u);
        EXPECT_TRUE(m_services.ReportsAre({}));
    }
    EXPECT_EQ(viewport.PresentMode(), 3u);
}

TEST_F(QuickTimeMovieViewportTest, APlayingMovieFollowsItsViewportToFullScreenAndBack)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(160, 120));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    Pump();
    MovieController controller;
    ASSERT_TRUE(controller.Open(&viewport, MovieSystem::kId));
    auto* graphic = static_cast<QuickTimeMovieControllerGraphic*>(controller.GetControllerHandle()->Graphic());
    Movie movie;
    ASSERT_TRUE(movie.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(controller.AttachMovie(&movie, true));
    ASSERT_TRUE(controller.Bounds(Rect(40, 30, 104, 78)));
    ASSERT_TRUE(controller.Play(true));

    // Plays a while and answers the frame now on the screen under the client area's point,
    // with the frame the movie is at.
    auto const playAndRead = [&](int x, int y) {
        PlayFor(std::chrono::milliseconds(140));
        controller.Idle();
        Pump();
        POINT at { x, y };
        ClientToScreen(viewport.GetWindowHandle(), &at);
        if (viewport.IsFullscreen())
            at = POINT { x, y };
        return std::pair { FrameOf(plat::test::PrimaryPixels().At(at.x, at.y)),
            static_cast<int>(controller.Position(MovieHandle::kOwnUnits) / kUnitsPerFrame) };
    };
    auto const [windowed, windowedAt] = playAndRead(40, 30);
    EXPECT_EQ(windowed, windowedAt);

    // The caller's settings with full screen on (its present mode is the controller's).
    ViewportSettings full = *viewport.Settings();
    full.fullScreen = true;
    full.size = Point(640, 480);
    full.depth = DepthFromBitsPerPixel(16);
    ASSERT_TRUE(viewport.Settings(&full));
    ASSERT_TRUE(viewport.IsFullscreen());
    Pump();
    EXPECT_EQ(graphic->Port(), QT::GetNativeWindowPort(viewport.GetWindowHandle()));
    auto const [fullScreen, fullScreenAt] = playAndRead(103, 77);
    EXPECT_GT(fullScreenAt, windowedAt);
    EXPECT_EQ(fullScreen, fullScreenAt);

    // Back in a window made anew.
    ViewportSettings back = *viewport.Settings();
    back.fullScreen = false;
    back.position = Point(30, 20);
    back.size = Point(160, 120);
    back.bordered = true;
    back.caption = true;
    ASSERT_TRUE(viewport.Settings(&back));
    ASSERT_FALSE(viewport.IsFullscreen());
    Pump();
    EXPECT_EQ(graphic->Port(), QT::GetNativeWindowPort(viewport.GetWindowHandle()));
    auto const [again, againAt] = playAndRead(60, 50);
    EXPECT_GT(againAt, fullScreenAt);
    EXPECT_EQ(again, againAt);
    EXPECT_TRUE(plat::test::CaptureWindow(viewport.GetWindowHandle(),
        std::string(VORLUND_MOVIE_MEDIA) + "/../movie-viewport-windowed-again.png"));

    // Paused, the frame stays on show through the window's repaint.
    ASSERT_TRUE(controller.Pause());
    controller.Idle();
    InvalidateRect(viewport.GetWindowHandle(), nullptr, TRUE);
    Pump();
    POINT corner { 40, 30 };
    ClientToScreen(viewport.GetWindowHandle(), &corner);
    EXPECT_EQ(FrameOf(plat::test::PrimaryPixels().At(corner.x, corner.y)), -1);
    auto const [paused, pausedAt] = playAndRead(40, 30);
    EXPECT_EQ(pausedAt, againAt);
    EXPECT_EQ(paused, againAt);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieViewportTest, AControllerKeepsTheViewportsWindowWhenTheViewportGoesFirst)
{
    auto viewport = std::make_unique<DXViewport>();
    ViewportSettings const settings = Windowed(Point(160, 120));
    ASSERT_TRUE(viewport->Open(&settings, DirectX6GraphicEngine::kId));
    Pump();
    HWND const window = viewport->GetWindowHandle();
    {
        MovieController controller;
        ASSERT_TRUE(controller.Open(viewport.get(), MovieSystem::kId));
        Movie movie;
        ASSERT_TRUE(movie.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
        ASSERT_TRUE(controller.AttachMovie(&movie, true));
        viewport.reset();
        // The controller's share of the handle keeps the window, and the movie draws there.
        ASSERT_TRUE(IsWindow(window));
        Show(controller, 5);
        EXPECT_EQ(FrameOf(plat::test::Frame(window).At(10, 10)), 5);
        EXPECT_TRUE(m_services.ReportsAre({}));
    }
    // The last share went with the controller, and the window with it.
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieViewportTest, AControllerOutlivesItsViewportAndTheGraphicEngines)
{
    // The application's shut-down: the viewport goes, then the graphic engines, then the
    // movie engines with the controllers still open on the viewport.
    auto viewport = std::make_unique<DXViewport>();
    ViewportSettings const settings = Windowed(Point(64, 48));
    ASSERT_TRUE(viewport->Open(&settings, DirectX6GraphicEngine::kId));
    auto controller = std::make_unique<MovieController>();
    ASSERT_TRUE(controller->Open(viewport.get(), MovieSystem::kId));
    viewport.reset();
    EXPECT_TRUE(DestroyResourceSystem(m_graphics));
    m_graphics = nullptr;
    m_services.SetGraphicSystem(nullptr);
    controller.reset();
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(QuickTimeMovieViewportTest, AMovieIsRefusedWhileTheWindowHasNoPort)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(64, 48));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    MovieController controller;
    ASSERT_TRUE(controller.Open(&viewport, MovieSystem::kId));
    Movie movie;
    ASSERT_TRUE(movie.Open(Media("frames600.mov"), false, true, MovieSystem::kId));
    // The window's port goes before the viewport's restore names a new one.
    QT::DestroyPortAssociation(QT::GetNativeWindowPort(viewport.GetWindowHandle()));
    EXPECT_FALSE(controller.AttachMovie(&movie, true));
    EXPECT_TRUE(m_services.ReportsAre({ RecordedReport(MovieSystemError::kGraphicRefusedMovie),
        RecordedReport(MovieSystemError::kControllerRefusedMovie) }));
}

TEST_F(QuickTimeMovieViewportTest, AViewportWithoutAWindowPortGivesNoController)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed(Point(64, 48));
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    // The window loses its port: the controller cannot draw there.
    QT::DestroyPortAssociation(QT::GetNativeWindowPort(viewport.GetWindowHandle()));
    MovieController controller;
    EXPECT_FALSE(controller.Open(&viewport, MovieSystem::kId));
    ASSERT_FALSE(m_services.Reports().empty());
    EXPECT_EQ(m_services.Reports().front(), RecordedReport(MovieEngineError::kViewportGraphicFailed));
    EXPECT_EQ(viewport.PresentMode(), 2u);
}

}
