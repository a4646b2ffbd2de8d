/*
 * Runs the showcase frame by frame without a real screen and compares the presented window's
 * pixels, and at one point the captured sound, with values taken from the showcase's own constants
 * and pictures. The fixture's constructor prepares the drive, the settings and the clock; SetUp
 * then creates the systems, publishes them to the test services, installs the hook and opens the
 * showcase, and TearDown undoes this in roughly the opposite order. A test calls Frame to move
 * everything on by one step and Shown to read what the window presents. The empty report list is
 * checked after opening and again after the drawing tests, so a reported error fails a test even
 * when the pixels agree.
 */
#include "product/driver/Showcase.h"

#include "framework/core/Win32EngineHook.h"
#include "framework/storage/Path.h"
#include "app/ApplicationSystems.h"
#include "tests/support/TemporaryDrives.h"
#include "tests/support/TestServices.h"

#include <plat/test.h>
#include <win32/gdi.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace Ravo::Omk;

namespace {

// SetUp gives this one value to both the hook and CreateMedia, so the two must keep agreeing on
// it.
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x400000);

// The showcase on the systems of the program, headless on the virtual clock, with the
// generated media on drive C.
class ShowcaseTest : public ::testing::Test {
protected:
    // The desktop's mode, as the platform settings write it.
    explicit ShowcaseTest(char const* desktop = "1024x768x32")
    {
        // The section header has to be added before its key, and both before Apply loads the
        // settings below.
        m_drives.AddSetting("[display]");
        m_drives.AddSetting(std::string("desktop = ") + desktop);
        fs::path const c = m_drives.Add('C', "fixed");
        fs::create_directories(c / "Temp");
        fs::create_directories(c / "Media");
        // copy_file throws when a source is missing, so absent media fail the test here and not
        // later as an empty panel.
        for (char const* name : { "Showcase.mov", "Tone.wav", "Picture.bmp" })
            fs::copy_file(fs::path(VORLUND_SHOWCASE_MEDIA) / name, c / "Media" / name);
        m_drives.Apply();
        // The virtual clock is in force before SetUp creates the timer system; from then on the
        // fixture moves time only at the end of Frame.
        plat::test::UseVirtualClock();
    }

    void SetUp() override
    {
        // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still
        // runs, so it must cope with a setup that stopped at any of these steps.
        ASSERT_TRUE(m_systems.CreateSystems());
        m_services.SetStorageSystem(m_systems.GetStorageSystem());
        m_services.SetTimerSystem(m_systems.GetTimerSystem());
        m_services.SetGraphicSystem(m_systems.GetGraphicSystem());
        m_services.SetImageSystem(m_systems.GetImageSystem());
        m_services.SetMovieSystem(m_systems.GetMovieSystem());
        m_services.SetSoundSystem(m_systems.GetSoundSystem());
        m_services.SetInputDeviceSystem(m_systems.GetInputDeviceSystem());
        // The hook comes before the window class that is registered through it, and both come
        // before CreateMedia.
        ASSERT_TRUE(Win32EngineHook::Install(kInstance));
        ASSERT_TRUE(Win32EngineHook::RegisterWindowClass(String("Quiltrix Window Class"), CS_VREDRAW | CS_HREDRAW,
            nullptr, nullptr, nullptr, nullptr, String()));
        ASSERT_TRUE(m_systems.CreateMedia(kInstance, String("ShowcaseTest")));
        Path const movie = Media("Showcase.mov");
        Path const tone = Media("Tone.wav");
        Path const picture = Media("Picture.bmp");
        // The three paths are locals of SetUp, so the pointers are good only for the duration of
        // this call.
        ASSERT_TRUE(m_showcase.Open(&movie, &tone, &picture));
        EXPECT_TRUE(m_services.ReportsAre({}));
    }

    void TearDown() override
    {
        // Some tests have closed or reopened the showcase themselves, so this may be a second
        // Close in a row.
        m_showcase.Close();
        EXPECT_TRUE(m_systems.DestroyMedia());
        // SetUp can have stopped before Install, in which case there is no hook to remove.
        if (Win32EngineHook::Installed())
            Win32EngineHook::Uninstall();
        EXPECT_TRUE(m_systems.DestroySystems());
        // The services keep their pointers until DestroySystems has returned, so code running
        // during the destruction can still reach the systems; afterwards the pointers are cleared.
        m_services.SetStorageSystem(nullptr);
        m_services.SetTimerSystem(nullptr);
        m_services.SetGraphicSystem(nullptr);
        m_services.SetImageSystem(nullptr);
        m_services.SetMovieSystem(nullptr);
        m_services.SetSoundSystem(nullptr);
        m_services.SetInputDeviceSystem(nullptr);
    }

    static Path Media(char const* name)
    {
        Path path;
        // Only the syntax is checked here, not whether the file exists, which is why the path of a
        // missing movie can be built too. A failed parse marks the test as failed but still
        // returns the path.
        EXPECT_TRUE(path.Parse(String("HD0:/Media/") + name));
        return path;
    }

    // One frame as the program runs it: the message pump, the systems, the showcase.
    void Frame()
    {
        MSG message;
        // The queue is emptied before the showcase updates, so a message waiting at the start of a
        // frame takes effect in that same frame.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        m_systems.UpdateTimers();
        m_systems.Update();
        m_showcase.Update();
        // Time moves after the work, so the first Frame runs at the clock's starting time and the
        // frame numbered n runs n * 16667 microseconds later, about 60 frames to the second.
        plat::test::AdvanceClock(std::chrono::microseconds(16667));
    }

    // The presented frame after the pump has shown the last one.
    plat::test::PresentedFrame Shown() const
    {
        MSG message;
        // PM_NOREMOVE leaves a waiting message in the queue, so the next Frame still dispatches
        // it.
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        return plat::test::Frame(m_showcase.Window());
    }

    // A pixel of a picture as the screen shows it, 0xFFRRGGBB.
    static std::uint32_t OnScreen(Graphic& graphic, std::int32_t x, std::int32_t y)
    {
        Point const at(x, y);
        Colour const colour = graphic.PixelColour(&at);
        return ScreenPixel(colour);
    }

    // Red 0x12, green 0x34 and blue 0x56 give 0xFF123456. The top byte is set whatever the colour
    // holds, because the comparisons with presented pixels cover all 32 bits.
    static std::uint32_t ScreenPixel(Colour colour)
    {
        return 0xFF000000u | std::uint32_t(colour.Red()) << 16 | std::uint32_t(colour.Green()) << 8 | colour.Blue();
    }

    TemporaryDrives m_drives;
    TestServices m_services;
    ApplicationSystems m_systems;
    Showcase m_showcase;
};

// Shift 0 gives blue, 8 green and 16 red: Channel(0xFF123456, 8) is 0x34. The result is signed so
// that a difference of two channels can go below zero before std::abs.
int Channel(std::uint32_t pixel, int shift)
{
    return int(pixel >> shift & 0xFF);
}

TEST_F(ShowcaseTest, TheFrameShowsEveryPanelAtItsPlace)
{
    Frame();
    plat::test::PresentedFrame const frame = Shown();
    // The size is asserted first because the fixed positions read below presume it.
    ASSERT_EQ(frame.width, Showcase::kWidth);
    ASSERT_EQ(frame.height, Showcase::kHeight);
    EXPECT_TRUE(plat::test::CaptureWindow(m_showcase.Window(), "showcase-first-frame.png"));

    // Fills and lines.
    EXPECT_EQ(frame.At(4, 470), ScreenPixel(Showcase::kBackground));
    EXPECT_EQ(frame.At(630, 220), ScreenPixel(Showcase::kBackground));
    EXPECT_EQ(frame.At(320, 10), ScreenPixel(Showcase::kTitleColour));
    EXPECT_EQ(frame.At(320, Showcase::kAccentLine), ScreenPixel(Showcase::kAccent));
    // The outline lies just outside the panel: left - 1 is the column before it, and bottom, being
    // exclusive, is the first row after it.
    EXPECT_EQ(frame.At(Showcase::kFadePanel.left - 1, 100), ScreenPixel(Showcase::kOutline));
    EXPECT_EQ(frame.At(500, Showcase::kMoviePanel.bottom), ScreenPixel(Showcase::kOutline));

    // The first frame fades at level 0: the first picture alone.
    ASSERT_EQ(Showcase::FadeLevel(0), 0u);
    for (Point const at : { Point(0, 0), Point(96, 96), Point(191, 143), Point(40, 20) })
        EXPECT_EQ(frame.At(Showcase::kFadePanel.left + at.x, Showcase::kFadePanel.top + at.y),
            OnScreen(m_showcase.FirstPicture(), at.x, at.y));

    // The bitmap, 192 by 128, centred in its panel; the rows above it stay background.
    Graphic* picture = m_showcase.Picture();
    ASSERT_NE(picture, nullptr);
    // The corner (191, 127) sampled below exists only in a picture of this size, hence ASSERT and
    // not EXPECT.
    ASSERT_EQ(picture->GetWidth(), 192u);
    ASSERT_EQ(picture->GetHeight(), 128u);
    // The 8 is the gap above the picture: 128 rows centred in 144 leave 16, half of them on top.
    // Row 3, checked after the loop, lies in that gap.
    for (Point const at : { Point(0, 0), Point(96, 64), Point(191, 127) })
        EXPECT_EQ(frame.At(Showcase::kPicturePanel.left + at.x, Showcase::kPicturePanel.top + 8 + at.y),
            OnScreen(*picture, at.x, at.y));
    EXPECT_EQ(frame.At(Showcase::kPicturePanel.left + 50, Showcase::kPicturePanel.top + 3),
        ScreenPixel(Showcase::kBackground));

    // No pixel of the sprites' key colour is left; the last sprite lies on top.
    int keyed = 0;
    // The whole frame is searched, so a panel picture that contained the key colour itself would
    // fail this check as well.
    for (std::uint32_t pixel : frame.pixels)
        keyed += pixel == ScreenPixel(Showcase::kSpriteKey);
    EXPECT_EQ(keyed, 0);
    // The sprite with the highest index is drawn last, so no other sprite can cover the two places
    // read here. Its position is the one for frame 0, the only frame run so far.
    Point const last = Showcase::SpritePosition(Showcase::kSprites - 1, 0);
    EXPECT_EQ(frame.At(last.x + 32, last.y + 32), ScreenPixel(Showcase::kSpriteCentre));
    EXPECT_EQ(frame.At(last.x + 32, last.y + 8), ScreenPixel(Showcase::kSpriteColour));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ShowcaseTest, TheFadeTheSpritesAndTheMovieMoveFromFrameToFrame)
{
    // Frame 32 fades half way.
    for (int i = 0; i <= 32; ++i)
        Frame();
    ASSERT_EQ(Showcase::FadeLevel(32), 128u);
    plat::test::PresentedFrame const half = Shown();
    for (Point const at : { Point(10, 10), Point(96, 96), Point(150, 30) }) {
        std::uint32_t const shown = half.At(Showcase::kFadePanel.left + at.x, Showcase::kFadePanel.top + at.y);
        std::uint32_t const a = OnScreen(m_showcase.FirstPicture(), at.x, at.y);
        std::uint32_t const b = OnScreen(m_showcase.SecondPicture(), at.x, at.y);
        // The expected value is the mean of both pictures, with room for rounding in the blend:
        // channels 201 and 100 give 150, and 148 to 152 pass.
        for (int shift : { 0, 8, 16 })
            EXPECT_LE(std::abs(Channel(shown, shift) - (Channel(a, shift) + Channel(b, shift)) / 2), 2)
                << "at " << at.x << "," << at.y << " channel " << shift;
    }
    Point const sprite = Showcase::SpritePosition(Showcase::kSprites - 1, 32);
    // Without a changed x, finding the sprite's centre colour at its new place would not prove
    // that it moved.
    EXPECT_NE(sprite.x, Showcase::SpritePosition(Showcase::kSprites - 1, 0).x);
    EXPECT_EQ(half.At(sprite.x + 32, sprite.y + 32), ScreenPixel(Showcase::kSpriteCentre));

    // The movie panel shows the controller's picture of the moment, which changes as the
    // movie plays on the clock.
    Graphic* movie = m_showcase.MovieFrame();
    ASSERT_NE(movie, nullptr);
    // Compares a grid of 16 rows by 28 columns, 448 pixels, with the movie's current picture and
    // returns them. It reads the live picture, so it must be called before another Frame moves the
    // movie past the captured one. The pointer is used again after 30 more frames and has to stay
    // valid that long.
    auto const moviePixels = [&](plat::test::PresentedFrame const& frame) {
        std::vector<std::uint32_t> pixels;
        for (std::int32_t y = 0; y < 144; y += 9) {
            for (std::int32_t x = 0; x < 192; x += 7) {
                EXPECT_EQ(frame.At(Showcase::kMoviePanel.left + x, Showcase::kMoviePanel.top + y),
                    OnScreen(*movie, x, y));
                pixels.push_back(frame.At(Showcase::kMoviePanel.left + x, Showcase::kMoviePanel.top + y));
            }
        }
        return pixels;
    };
    auto const before = moviePixels(half);
    // Thirty frames are about half a second of movie time.
    for (int i = 0; i < 30; ++i)
        Frame();
    plat::test::PresentedFrame const later = Shown();
    auto const after = moviePixels(later);
    EXPECT_NE(before, after) << "the movie stands still";
    EXPECT_TRUE(plat::test::CaptureWindow(m_showcase.Window(), "showcase-later-frame.png"));

    // The tone and the movie's sound were mixed into the sink.
    plat::test::CapturedAudio const audio = plat::test::Audio();
    // The loop below reads the bytes as 16-bit samples, which is meaningful only at this depth.
    ASSERT_EQ(audio.bitsPerSample, 16);
    double sum = 0;
    std::size_t const samples = audio.bytes.size() / 2;
    for (std::size_t i = 0; i < samples; ++i) {
        std::int16_t sample = 0;
        // memcpy reads the sample without asking for alignment of the byte buffer.
        std::memcpy(&sample, audio.bytes.data() + 2 * i, 2);
        sum += double(sample) * sample;
    }
    ASSERT_GT(samples, 0u);
    // This is the root mean square of all samples: silence gives 0, and samples alternating
    // between 3000 and -3000 give 3000.
    EXPECT_GT(std::sqrt(sum / double(samples)), 1000.0) << "nothing audible was played";
    // About 1.05 seconds have passed after 63 frames, and the tone may have ended by then or not;
    // both are accepted.
    EXPECT_TRUE(m_showcase.Tone().IsAtEnd() || m_showcase.Tone().IsPlaying());
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ShowcaseTest, ClosingTheWindowStopsTheShowcase)
{
    Frame();
    // The handle is kept because IsWindow needs it after the window is gone.
    HWND const window = m_showcase.Window();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(m_showcase.WasClosed());
    plat::test::RequestClose(window);
    // The request is followed by a whole frame, so that the pump and Update have both run before
    // the result is checked.
    Frame();
    EXPECT_TRUE(m_showcase.WasClosed());
    EXPECT_FALSE(IsWindow(window));
    // The counter must stand still across one more Frame, which shows that Update does nothing
    // further once the window is closed.
    std::uint32_t const frames = m_showcase.Frames();
    Frame();
    EXPECT_EQ(m_showcase.Frames(), frames);
    m_showcase.Close();
    EXPECT_EQ(m_showcase.Window(), nullptr);
}

TEST_F(ShowcaseTest, AMissingMediumLeavesItsPanelEmptyAfterAReport)
{
    m_showcase.Close();
    Path const missing = Media("Nowhere.mov");
    Path const picture = Media("Picture.bmp");
    // A missing movie and a null tone do not make Open fail; the call still gives true and the
    // picture is loaded.
    ASSERT_TRUE(m_showcase.Open(&missing, nullptr, &picture));
    EXPECT_FALSE(m_services.Reports().empty());
    // The expected report is removed, so the final check covers only what the frame itself
    // reports.
    m_services.ClearReports();
    EXPECT_EQ(m_showcase.MovieFrame(), nullptr);
    EXPECT_NE(m_showcase.Picture(), nullptr);
    Frame();
    plat::test::PresentedFrame const frame = Shown();
    // The point (96, 72) is the middle of the 192 by 144 movie area.
    EXPECT_EQ(frame.At(Showcase::kMoviePanel.left + 96, Showcase::kMoviePanel.top + 72),
        ScreenPixel(Showcase::kBackground));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// The depth goes through the base constructor because the setting must be written before that
// constructor applies the settings.
class SixteenBitShowcaseTest : public ShowcaseTest {
protected:
    SixteenBitShowcaseTest()
        : ShowcaseTest("1024x768x16")
    {
    }
};

TEST_F(SixteenBitShowcaseTest, A565DesktopShowsTheSamePanels)
{
    // Twenty frames are numbered 0 to 19, which is why the sprite's position is asked for 19
    // below.
    for (int i = 0; i < 20; ++i)
        Frame();
    plat::test::PresentedFrame const frame = Shown();
    ASSERT_EQ(frame.width, Showcase::kWidth);
    EXPECT_TRUE(plat::test::CaptureWindow(m_showcase.Window(), "showcase-565.png"));
    ASSERT_NE(m_showcase.MovieFrame(), nullptr);
    ASSERT_NE(m_showcase.Picture(), nullptr);
    // Each panel shows its picture's pixels, in the desktop's colours.
    Graphic* picture = m_showcase.Picture();
    for (Point const at : { Point(0, 0), Point(96, 64), Point(191, 127) }) {
        std::uint32_t const shown = frame.At(Showcase::kPicturePanel.left + at.x, Showcase::kPicturePanel.top + 8 + at.y);
        std::uint32_t const expected = OnScreen(*picture, at.x, at.y);
        // A 5-bit channel loses its three low bits, an error of up to 7: 255 can come back as 248.
        for (int shift : { 0, 8, 16 })
            EXPECT_LE(std::abs(Channel(shown, shift) - Channel(expected, shift)), 7) << at.x << "," << at.y;
    }
    Point const last = Showcase::SpritePosition(Showcase::kSprites - 1, 19);
    // Only a difference between the sprite's centre and its corner is asked for, since exact
    // colours need not survive 16 bits.
    EXPECT_NE(frame.At(last.x + 32, last.y + 32), frame.At(last.x + 1, last.y + 1));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}
