// Movies drawn into window ports (at the box within the client area, clipped, presented
// where they were drawn, drawn again when the window is repainted), decoding ahead while
// playing backward (across the wrap of a loop too), and the one bound on the decoded
// frames of every movie.

#include "tests/platform/qt/MovieTest.h"
#include "tests/support/WindowMessages.h"

#include <plat/test.h>
#include <win32/gdi.h>
#include <win32/user.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace QT;
using Ravo::Omk::DispatchWaitingMessages;
using Ravo::Omk::RegisterPlainWindowClass;
using namespace std::chrono_literals;

constexpr char const* kWindowClass = "MovieWindowTest";

// Whether an opaque ARGB pixel shows frame N of the numbered clips, at any screen depth:
// the top five bits of every channel survive each of them.
bool ShowsFrame(std::uint32_t argb, int frame)
{
    int const red = static_cast<int>(argb >> 16 & 0xFF);
    int const green = static_cast<int>(argb >> 8 & 0xFF);
    int const blue = static_cast<int>(argb & 0xFF);
    return red >> 3 == frame && green >> 3 == (255 - 8 * frame) >> 3 && blue >> 3 == 128 >> 3;
}

class MovieWindowTest : public MovieTest {
protected:
    // A fresh layer whose 320x240 screen has the depth.
    void UseScreen(int bits)
    {
        plat::test::Reset(m_drives.SettingsText() + "[display]\ndesktop = 320x240x" + std::to_string(bits) + "\n");
        plat::test::UseVirtualClock();
        RegisterPlainWindowClass(kWindowClass);
    }

    // A visible window without a frame: its client area is the rectangle on the screen.
    static HWND MakeWindow(int x, int y, int width, int height)
    {
        HWND const window = CreateWindowExA(0, kWindowClass, "Movie", WS_POPUP | WS_VISIBLE, x, y, width, height,
            nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        DispatchWaitingMessages();
        return window;
    }

    // A numbered movie drawing into the window's port at the box.
    Movie OpenInto(HWND window, Rect const& box, char const* name = "frames15.mov")
    {
        Movie movie = Open(name);
        EXPECT_NE(movie, nullptr);
        CGrafPtr const port = CreatePortAssociation(window, nullptr, kQTMLNoIdleEvents);
        EXPECT_NE(port, nullptr);
        SetMovieActive(movie, true);
        SetMovieGWorld(movie, port, nullptr);
        SetMovieBox(movie, &box);
        return movie;
    }

    static void Show(Movie movie, TimeValue time)
    {
        SetMovieTimeValue(movie, time);
        MoviesTask(movie, 0);
        DispatchWaitingMessages();
    }

    static std::uint32_t OnScreen(int x, int y) { return plat::test::PrimaryPixels().At(x, y); }

    // An off-screen 64x48 BGRA world over the pixels.
    static GWorldPtr SmallWorld(std::vector<std::uint8_t>& pixels)
    {
        pixels.assign(64 * 48 * 4, 0);
        Rect const bounds { 0, 0, 48, 64 };
        GWorldPtr world = nullptr;
        EXPECT_EQ(NewGWorldFromPtr(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0,
                      reinterpret_cast<Ptr>(pixels.data()), 256),
            noErr);
        return world;
    }

    // How decoding went while a numbered movie was serviced into a small world.
    struct Decoding {
        // The most frames one service decoded, the first service (which starts from a
        // key frame) left out; and the frames of every service.
        std::size_t largest = 0;
        std::size_t total = 0;
    };
    // Services a movie four times a frame, as a frame loop at 60 per second does, until it
    // is done or the services are over; each service shows the frame of the movie's time.
    static Decoding Serve(Movie movie, std::vector<std::uint8_t> const& pixels, int services)
    {
        Decoding decoding;
        std::size_t const before = plat::test::MovieFramesDecoded();
        for (int service = 0; service < services && !IsMovieDone(movie); ++service) {
            std::size_t const decoded = plat::test::MovieFramesDecoded();
            MoviesTask(nullptr, 0);
            if (service > 0)
                decoding.largest = std::max(decoding.largest, plat::test::MovieFramesDecoded() - decoded);
            int const expected = static_cast<int>(std::min<TimeValue>(GetMovieTime(movie, nullptr) / 40, 29));
            EXPECT_EQ(FrameNumberOf(pixels[static_cast<std::size_t>(24 * 256 + 32 * 4 + 2)]), expected) << service;
            plat::test::AdvanceClock(std::chrono::nanoseconds(1'000'000'000 / 60));
        }
        decoding.total = plat::test::MovieFramesDecoded() - before;
        return decoding;
    }
};

TEST_F(MovieWindowTest, FramesReachTheWindowAtTheBoxOnEveryScreenDepth)
{
    for (int bits : { 15, 16, 24, 32 }) {
        SCOPED_TRACE(bits);
        UseScreen(bits);
        HWND const window = MakeWindow(40, 30, 100, 80);
        Movie movie = OpenInto(window, Rect { 10, 20, 58, 84 });
        for (int frame : { 0, 7, 29, 3 }) {
            Show(movie, frame);
            auto const shown = plat::test::Frame(window);
            ASSERT_EQ(shown.width, 100);
            EXPECT_TRUE(ShowsFrame(shown.At(20, 10), frame)) << frame;
            EXPECT_TRUE(ShowsFrame(shown.At(83, 57), frame)) << frame;
            EXPECT_EQ(shown.At(19, 10), 0xFF000000u);
            EXPECT_EQ(shown.At(20, 9), 0xFF000000u);
            EXPECT_EQ(shown.At(84, 57), 0xFF000000u);
            EXPECT_EQ(shown.At(83, 58), 0xFF000000u);
            // The same pixels lie on the screen under the client area.
            EXPECT_TRUE(ShowsFrame(OnScreen(60, 40), frame)) << frame;
            EXPECT_EQ(OnScreen(59, 40), 0xFF000000u);
        }
        if (bits == 32) {
            EXPECT_TRUE(plat::test::CaptureWindow(window, std::string(VORLUND_MOVIE_MEDIA) + "/../movie-window.png"));
        }
        DisposeMovie(movie);
        DestroyWindow(window);
    }
}

TEST_F(MovieWindowTest, DrawingIsClippedToTheClientAreaAndTheScreen)
{
    UseScreen(32);
    // Past the client area's right and top edges: the screen beside it stays black.
    HWND const window = MakeWindow(40, 30, 100, 80);
    Movie movie = OpenInto(window, Rect { -10, 70, 38, 134 });
    Show(movie, 5);
    EXPECT_TRUE(ShowsFrame(OnScreen(40 + 70, 30), 5));
    EXPECT_TRUE(ShowsFrame(OnScreen(40 + 99, 30 + 37), 5));
    EXPECT_EQ(OnScreen(40 + 100, 30), 0xFF000000u);
    EXPECT_EQ(OnScreen(40 + 70, 29), 0xFF000000u);
    EXPECT_EQ(OnScreen(40 + 70, 30 + 38), 0xFF000000u);

    // A client area larger than the screen: what lies past the screen is not drawn.
    HWND const large = MakeWindow(0, 0, 400, 300);
    Movie past = OpenInto(large, Rect { 200, 280, 248, 344 });
    Show(past, 9);
    EXPECT_TRUE(ShowsFrame(OnScreen(280, 200), 9));
    EXPECT_TRUE(ShowsFrame(OnScreen(319, 239), 9));
    EXPECT_EQ(plat::test::Frame(large).At(330, 210), 0xFF000000u);
    DisposeMovie(past);
    DestroyWindow(large);
    Show(movie, 5);

    // A hidden window is not drawn into.
    ShowWindow(window, SW_HIDE);
    Show(movie, 12);
    EXPECT_TRUE(ShowsFrame(OnScreen(40 + 70, 30), 5));
    ShowWindow(window, SW_SHOW);
    SetMovieTimeValue(movie, 13);
    MoviesTask(nullptr, 0);
    EXPECT_TRUE(ShowsFrame(OnScreen(40 + 70, 30), 13));

    // A window that moved gets its movie's frame at its new place at the next service.
    MoveWindow(window, 10, 100, 100, 80, FALSE);
    MoviesTask(nullptr, 0);
    EXPECT_TRUE(ShowsFrame(OnScreen(10 + 70, 100), 13));
}

TEST_F(MovieWindowTest, APortWhoseAssociationIsGoneDrawsNowhere)
{
    UseScreen(32);
    HWND const window = MakeWindow(0, 0, 100, 80);
    Movie movie = OpenInto(window, Rect { 0, 0, 48, 64 });
    CGrafPtr const port = GetNativeWindowPort(window);
    DestroyPortAssociation(port);
    // Given again, as by a caller that kept it: refused, and nothing is drawn.
    SetMovieGWorld(movie, port, nullptr);
    EXPECT_EQ(GetMoviesError(), paramErr);
    CGrafPtr current = port;
    GetMovieGWorld(movie, &current, nullptr);
    EXPECT_EQ(current, nullptr);
    Show(movie, 4);
    EXPECT_EQ(OnScreen(0, 0), 0xFF000000u);
}

TEST_F(MovieWindowTest, OnlyWindowsUnderTheDrawnBoxArePresentedAgain)
{
    UseScreen(16);
    HWND const movieWindow = MakeWindow(0, 0, 100, 80);
    HWND const beside = MakeWindow(150, 0, 100, 80);
    Movie movie = OpenInto(movieWindow, Rect { 8, 8, 56, 72 });
    Show(movie, 0);
    std::size_t const moviePresents = plat::test::Frame(movieWindow).presents;
    std::size_t const besidePresents = plat::test::Frame(beside).presents;
    Show(movie, 1);
    Show(movie, 2);
    EXPECT_EQ(plat::test::Frame(movieWindow).presents, moviePresents + 2);
    EXPECT_EQ(plat::test::Frame(beside).presents, besidePresents);
    // The same frame again draws nothing and presents nothing.
    MoviesTask(movie, 0);
    DispatchWaitingMessages();
    EXPECT_EQ(plat::test::Frame(movieWindow).presents, moviePresents + 2);
    EXPECT_TRUE(ShowsFrame(plat::test::Frame(movieWindow).At(8, 8), 2));
}

TEST_F(MovieWindowTest, ARepaintedWindowGetsItsStoppedMoviesFrameBackOnceWithoutDecoding)
{
    UseScreen(32);
    // Erasing fills the client area white.
    RegisterPlainWindowClass("MovieWindowTestWhite", static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HWND const window = CreateWindowExA(0, "MovieWindowTestWhite", "Movie", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80,
        nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    DispatchWaitingMessages();
    Rect const box { 8, 8, 56, 72 };
    Movie movie = OpenInto(window, box, "gop-mpeg4.mov");
    MovieController controller = NewMovieController(movie, &box, mcNotVisible);
    ASSERT_NE(controller, nullptr);
    SetMovieTimeValue(movie, 17 * 40);
    MoviesTask(movie, 0);
    DispatchWaitingMessages();
    ASSERT_EQ(FrameNumberOf(OnScreen(32, 32) >> 16 & 0xFF), 17);

    std::size_t const decoded = plat::test::MovieFramesDecoded();
    // Each way a window is repainted, then the way its movie is drawn again.
    struct Repaint {
        char const* name;
        void (*repaint)(HWND);
    };
    Repaint const repaints[] = {
        { "WM_PAINT with erasing", [](HWND each) { InvalidateRect(each, nullptr, TRUE); DispatchWaitingMessages(); } },
        { "UpdateWindow", [](HWND each) { InvalidateRect(each, nullptr, TRUE); UpdateWindow(each); } },
        { "GetUpdateRect erasing", [](HWND each) {
             InvalidateRect(each, nullptr, TRUE);
             GetUpdateRect(each, nullptr, TRUE);
             ValidateRect(each, nullptr);
         } },
    };
    for (auto const& each : repaints) {
        for (bool byController : { false, true }) {
            SCOPED_TRACE(std::string(each.name) + (byController ? ", mcActionDraw" : ", MoviesTask"));
            each.repaint(window);
            EXPECT_EQ(OnScreen(32, 32), 0xFFFFFFFFu);
            std::size_t const presents = plat::test::Frame(window).presents;
            if (byController)
                MCDoAction(controller, mcActionDraw, nullptr);
            else
                MoviesTask(nullptr, 0);
            DispatchWaitingMessages();
            EXPECT_EQ(FrameNumberOf(OnScreen(32, 32) >> 16 & 0xFF), 17);
            EXPECT_EQ(OnScreen(4, 4), 0xFFFFFFFFu);
            // Once: the next services draw nothing.
            std::size_t const redrawn = plat::test::Frame(window).presents;
            EXPECT_GT(redrawn, presents);
            MoviesTask(nullptr, 0);
            MCDoAction(controller, mcActionDraw, nullptr);
            DispatchWaitingMessages();
            EXPECT_EQ(plat::test::Frame(window).presents, redrawn);
        }
    }
    // From the frame decoded before.
    EXPECT_EQ(plat::test::MovieFramesDecoded(), decoded);
    DisposeMovieController(controller);
    DisposeMovie(movie);
    DestroyWindow(window);
}

TEST_F(MovieWindowTest, PlayingBackwardDecodesTheGroupBeforeAheadWithoutAStall)
{
    // 30 frames of 40 units, a key frame every 12: groups 0-11, 12-23, 24-29.
    std::vector<std::uint8_t> pixels;
    GWorldPtr world = SmallWorld(pixels);
    Movie movie = Open("gop-mpeg4.mov");
    ASSERT_NE(movie, nullptr);
    SetMovieActive(movie, true);
    SetMovieGWorld(movie, world, nullptr);
    GoToEndOfMovie(movie);
    SetMoviePreferredRate(movie, -fixed1);
    StartMovie(movie);
    Decoding const decoding = Serve(movie, pixels, 200);
    EXPECT_TRUE(IsMovieDone(movie));
    // No service decodes a whole group: at most the few frames of one step ahead.
    EXPECT_LE(decoding.largest, 3u);
    EXPECT_LE(decoding.total, 32u);
    DisposeMovie(movie);
    DisposeGWorld(world);
}

TEST_F(MovieWindowTest, LoopingBackwardDecodesTheLastGroupAheadOfTheWrap)
{
    std::vector<std::uint8_t> pixels;
    GWorldPtr world = SmallWorld(pixels);
    Movie movie = Open("gop-mpeg4.mov");
    ASSERT_NE(movie, nullptr);
    SetMovieActive(movie, true);
    SetMovieGWorld(movie, world, nullptr);
    Rect const box { 0, 0, 48, 64 };
    MovieController controller = NewMovieController(movie, &box, mcTopLeftMovie | mcNotVisible);
    ASSERT_NE(controller, nullptr);
    MCDoAction(controller, mcActionSetLooping, reinterpret_cast<void*>(1));
    // From frame 5 backward, past the wrap to frame 29 twice.
    SetMovieTimeValue(movie, 5 * 40 + 20);
    MCDoAction(controller, mcActionPlay, reinterpret_cast<void*>(std::intptr_t(-fixed1)));
    Decoding const decoding = Serve(movie, pixels, (6 + 30 + 30 + 3) * 4);
    EXPECT_FALSE(IsMovieDone(movie));
    EXPECT_LE(decoding.largest, 3u);
    // Every frame once a pass, and the start's group.
    EXPECT_LE(decoding.total, 6u + 30u + 30u + 3u);
    DisposeMovieController(controller);
    DisposeMovie(movie);
    DisposeGWorld(world);
}

TEST_F(MovieWindowTest, DecodedFramesOfEveryMovieShareOneBoundOldestFirst)
{
    std::vector<std::uint8_t> pixels;
    GWorldPtr world = SmallWorld(pixels);
    Movie first = Open("gop-mpeg4.mov");
    Movie second = Open("gop-mpeg4.mov");
    ASSERT_TRUE(first && second);
    for (Movie movie : { first, second }) {
        SetMovieActive(movie, true);
        SetMovieGWorld(movie, world, nullptr);
    }
    auto const decodedBy = [](Movie movie, int frame) {
        std::size_t const before = plat::test::MovieFramesDecoded();
        SetMovieTimeValue(movie, frame * 40);
        MoviesTask(movie, 0);
        return plat::test::MovieFramesDecoded() - before;
    };
    // Showing frame 29 decodes its group from the key frame, 24 to 29, and keeps it.
    EXPECT_GE(decodedBy(first, 29), 6u);
    std::size_t const group = plat::test::MovieFrameCacheBytes();
    ASSERT_GT(group, 0u);
    EXPECT_EQ(decodedBy(first, 25), 0u);

    // Room for one and a half groups: the second movie's group pushes out the first's
    // oldest frames, and the whole stays within the bound.
    plat::test::SetMovieFrameCacheLimit(group * 3 / 2);
    EXPECT_GE(decodedBy(second, 29), 6u);
    EXPECT_LE(plat::test::MovieFrameCacheBytes(), group * 3 / 2);
    EXPECT_EQ(decodedBy(second, 24), 0u);
    EXPECT_EQ(decodedBy(first, 25), 0u);
    EXPECT_GT(decodedBy(first, 26), 0u);

    // Frames of a disposed movie go with it.
    DisposeMovie(first);
    DisposeMovie(second);
    EXPECT_EQ(plat::test::MovieFrameCacheBytes(), 0u);
    DisposeGWorld(world);
}

}
