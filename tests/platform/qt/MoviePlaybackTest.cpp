// Playing movies into off-screen worlds: every frame exact in each world format,
// steps and seeks both ways, boxes that scale and clip, and what is left alone.

#include "tests/platform/qt/MovieTest.h"

#include <plat/test.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

using namespace QT;
using namespace std::chrono_literals;

// Plays numbered clips into memory worlds and reads single pixels back to tell which frame was
// drawn. The colour of frame N is computed from N, so a test sets the movie time or moves the
// virtual clock, lets MoviesTask draw, and turns the colour at a point back into N. World fills
// its memory with 0xEE beforehand, which makes pixels that nobody drew on recognisable as well. A
// movie needs its world set and must be active before MoviesTask draws it. The last two tests draw
// nothing and check how worlds and window ports are made and released.
struct Colour {
    int red;
    int green;
    int blue;
};

// The colour of frame N of the numbered clips.
Colour FrameColour(int frame)
{
    // Red climbs by 8 a frame while green falls by 8: frame 5 is { 40, 215, 128 } and frame 29 is
    // { 232, 23, 128 }. Red is a multiple of 8, so it passes through a five-bit channel without
    // loss.
    return { frame * 8, 255 - frame * 8, 128 };
}

// A world over memory the test owns.
class World {
public:
    // Each row is 8 bytes longer than its pixels, so drawing that takes width times pixel size for
    // the row length lands in the wrong place. m_rowBytes must stay declared before m_pixels:
    // members are initialised in declaration order, and the buffer size is computed from it.
    World(OSType format, int bytesPerPixel, short width, short height)
        : m_format(format)
        , m_bytes(bytesPerPixel)
        , m_width(width)
        , m_rowBytes(width * bytesPerPixel + 8)
        , m_pixels(static_cast<std::size_t>(m_rowBytes) * height, 0xEE)
    {
        // A Rect runs top, left, bottom, right, hence the height before the width.
        Rect const bounds { 0, 0, height, width };
        EXPECT_EQ(NewGWorldFromPtr(&m_world, format, &bounds, nullptr, nullptr, 0,
                      reinterpret_cast<Ptr>(m_pixels.data()), m_rowBytes),
            noErr);
        // The lock is held for the whole life of the world; the destructor releases it before
        // disposing of the world.
        LockPixels(GetGWorldPixMap(m_world));
    }
    ~World()
    {
        UnlockPixels(GetGWorldPixMap(m_world));
        // The vector is destroyed after this body has run, so the pixel memory outlives the world
        // that points into it.
        DisposeGWorld(m_world);
    }

    GWorldPtr Get() const { return m_world; }
    std::uint8_t const* At(int x, int y) const { return m_pixels.data() + y * m_rowBytes + x * m_bytes; }
    // One byte is enough: a drawn pixel of a numbered clip starts with blue, 128, in a 'BGR' world
    // and with 0xFF in an 'ARGB' one, neither of which can be taken for the 0xEE fill.
    bool Untouched(int x, int y) const { return At(x, y)[0] == 0xEE; }

    // The colour of a pixel, in the world's format, widened back to 8 bits per channel.
    Colour ColourAt(int x, int y) const
    {
        auto const* p = At(x, y);
        // Only the two 16-bit formats use this word. It is copied in the byte order of the host,
        // which must be little-endian for the shifts below to find the channels.
        std::uint16_t word = 0;
        std::memcpy(&word, p, 2);
        switch (m_format) {
        case k32BGRAPixelFormat: return { p[2], p[1], p[0] };
        case k32RGBAPixelFormat: return { p[0], p[1], p[2] };
        case k32ABGRPixelFormat: return { p[3], p[2], p[1] };
        case k32ARGBPixelFormat: return { p[1], p[2], p[3] };
        case k24RGBPixelFormat: return { p[0], p[1], p[2] };
        case k24BGRPixelFormat: return { p[2], p[1], p[0] };
        // The dropped low bits come back as 0: green 215 is stored in five bits as 26 and read as
        // 208, and in the six green bits of the 565 format as 53 and read as 212.
        case k16LE555PixelFormat: return { (word >> 10 & 31) << 3, (word >> 5 & 31) << 3, (word & 31) << 3 };
        case k16LE565PixelFormat: return { (word >> 11 & 31) << 3, (word >> 5 & 63) << 2, (word & 31) << 3 };
        default: return {};
        }
    }

    // The picture as a portable pixmap, for looking at.
    void Save(std::string const& path) const
    {
        // Binary mode keeps a pixel byte of 10 from being written as a line ending of two bytes on
        // Windows.
        std::ofstream out(path, std::ios::binary);
        // The height is not stored; the buffer holds exactly height rows of m_rowBytes, so the
        // division has no remainder.
        int const height = static_cast<int>(m_pixels.size() / m_rowBytes);
        out << "P6\n" << m_width << " " << height << "\n255\n";
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < m_width; ++x) {
                auto const c = ColourAt(x, y);
                out.put(char(c.red)).put(char(c.green)).put(char(c.blue));
            }
        }
    }

private:
    OSType m_format;
    int m_bytes;
    short m_width;
    long m_rowBytes;
    std::vector<std::uint8_t> m_pixels;
    GWorldPtr m_world = nullptr;
};

class MoviePlaybackTest : public MovieTest {
protected:
    // The frame number shown at a pixel of a numbered clip, or -1 when it is not one.
    static int ShownFrame(World const& world, int x, int y, int tolerance = 0)
    {
        auto const colour = world.ColourAt(x, y);
        int const frame = FrameNumberOf(static_cast<std::uint8_t>(colour.red));
        auto const expected = FrameColour(frame);
        // The 8 covers what a five-bit channel drops, at most 7, and the tolerance adds room for
        // lossy codecs. An undrawn 'BGRA' pixel, 238 in each channel, reads as frame 30, whose
        // green would be 15, and so gives -1.
        int const slack = tolerance + 8;
        bool const near = std::abs(colour.red - expected.red) <= slack && std::abs(colour.green - expected.green) <= slack
            && std::abs(colour.blue - expected.blue) <= slack;
        return near ? frame : -1;
    }

    static void Show(Movie movie, TimeValue time)
    {
        // The time has to be set first, because MoviesTask draws the frame of the time the movie
        // has when it is called.
        SetMovieTimeValue(movie, time);
        MoviesTask(movie, 0);
    }
};

// The clip runs at 15 units a second with one frame per unit, so the frame number itself serves as
// the movie time. One open movie is handed from world to world, and must draw in the format of
// whichever it has now.
TEST_F(MoviePlaybackTest, EveryFrameIsExactInEveryWorldFormat)
{
    struct Row {
        OSType format;
        int bytes;
        // Bits kept of red, green and blue.
        int redBits;
        // Blue needs no field: 128 is 16 << 3, so even five bits hold it exactly.
        int greenBits;
    };
    Row const rows[] = {
        { k32BGRAPixelFormat, 4, 8, 8 },
        { k32RGBAPixelFormat, 4, 8, 8 },
        { k32ABGRPixelFormat, 4, 8, 8 },
        { k32ARGBPixelFormat, 4, 8, 8 },
        { k24RGBPixelFormat, 3, 8, 8 },
        { k24BGRPixelFormat, 3, 8, 8 },
        { k16LE555PixelFormat, 2, 5, 5 },
        { k16LE565PixelFormat, 2, 5, 6 },
    };
    Movie movie = Open("frames15.mov");
    ASSERT_NE(movie, nullptr);
    SetMovieActive(movie, true);
    for (auto const& row : rows) {
        SCOPED_TRACE(row.format);
        World world(row.format, row.bytes, 64, 48);
        SetMovieGWorld(movie, world.Get(), nullptr);
        for (int frame = 0; frame < 30; ++frame) {
            Show(movie, frame);
            auto const expected = FrameColour(frame);
            auto const shown = world.ColourAt(10, 10);
            // Narrow formats keep the top bits: a colour maps to exactly one pixel.
            EXPECT_EQ(shown.red, expected.red >> (8 - row.redBits) << (8 - row.redBits)) << frame;
            // Frame 1 has green 247: eight bits keep it, six give 61 << 2, which is 244, and five
            // give 30 << 3, which is 240.
            EXPECT_EQ(shown.green, expected.green >> (8 - row.greenBits) << (8 - row.greenBits)) << frame;
            EXPECT_EQ(shown.blue, 128) << frame;
        }
        // The 'BGRA' and 'RGBA' worlds keep their fourth byte 0; the others are opaque.
        auto const* pixel = world.At(0, 0);
        if (row.format == k32BGRAPixelFormat || row.format == k32RGBAPixelFormat) {
            EXPECT_EQ(pixel[3], 0);
        }
        if (row.format == k32ABGRPixelFormat || row.format == k32ARGBPixelFormat) {
            EXPECT_EQ(pixel[0], 0xFF);
        }
    }
}

// In codecs such as MPEG-4 and H.264 a picture can depend on earlier ones, so a step back or a
// jump may need decoding from a key frame again. The three loops ask for the same frames in
// forward, backward and mixed order, and the answer must not depend on the order.
TEST_F(MoviePlaybackTest, StepsAndSeeksShowTheirFrameBothWays)
{
    struct Row {
        char const* name;
        int tolerance;
        // The codec keeps five bits a channel: the frame number is the top five of red.
        bool fiveBits;
    };
    Row const rows[] = {
        { "frames600.mov", 0, false },
        { "gop-mpeg4.mov", 4, false },
        { "gop-h264.mov", 4, false },
        { "cinepak.mov", 24, false },
        { "rpza.mov", 0, true },
        { "svq1.mov", 16, false },
        { "mjpeg.mov", 8, false },
        { "h263.mov", 16, false },
        { "frames.avi", 8, false },
    };
    for (auto const& [name, tolerance, fiveBits] : rows) {
        SCOPED_TRACE(name);
        Movie movie = Open(name);
        ASSERT_NE(movie, nullptr);
        SetMovieActive(movie, true);
        World world(k32BGRAPixelFormat, 4, 64, 48);
        SetMovieGWorld(movie, world.Get(), nullptr);
        // Every picture is drawn at the box of the world, whatever its own size.
        Rect const box { 0, 0, 48, 64 };
        SetMovieBox(movie, &box);
        // Movie units per frame of the 15-frame clips.
        TimeValue const unit = GetMovieTimeScale(movie) / 15;
        // The init captures turn the structured bindings into plain variables, since a lambda
        // could not capture a binding before C++20. For a five-bit codec the top five bits of red
        // are the frame number, and green and blue are not looked at.
        auto const shown = [&, fiveBits = fiveBits, tolerance = tolerance] {
            return fiveBits ? world.ColourAt(32, 24).red >> 3 : ShownFrame(world, 32, 24, tolerance);
        };
        for (int frame = 0; frame < 30; ++frame) {
            // At a time scale of 600 a frame lasts 40 units and this pass asks 20 units into it.
            // The two loops after it ask at the exact start, so the middle and the first unit of a
            // frame must both show it.
            Show(movie, frame * unit + unit / 2);
            EXPECT_EQ(shown(), frame);
        }
        for (int frame = 29; frame >= 0; --frame) {
            Show(movie, frame * unit);
            EXPECT_EQ(shown(), frame);
        }
        for (int frame : { 17, 3, 25, 12, 0, 29, 11 }) {
            Show(movie, frame * unit);
            EXPECT_EQ(shown(), frame);
        }
        // The end time lies one frame past the start of frame 29, yet the last picture must still
        // be shown there.
        GoToEndOfMovie(movie);
        MoviesTask(nullptr, 0);
        EXPECT_EQ(shown(), 29);
        // Decoded pictures of every codec leave the fourth byte of a 'BGRA' world 0.
        EXPECT_EQ(world.At(63, 47)[3], 0);
    }
}

TEST_F(MoviePlaybackTest, PlayingDrawsTheFrameOfTheClockOnlyWhileActive)
{
    Movie movie = Open("frames15.mov");
    ASSERT_NE(movie, nullptr);
    World world(k16LE565PixelFormat, 2, 64, 48);
    SetMovieGWorld(movie, world.Get(), nullptr);
    // With a world set but the movie inactive, servicing all movies must leave the fill in place.
    // StartMovie then makes the movie active again without a further call.
    SetMovieActive(movie, false);
    MoviesTask(nullptr, 0);
    EXPECT_TRUE(world.Untouched(0, 0));
    StartMovie(movie);
    MoviesTask(nullptr, 0);
    EXPECT_EQ(ShownFrame(world, 0, 0), 0);
    Advance(500ms);
    MoviesTask(nullptr, 0);
    // 500 ms at 15 frames a second is 7.5 frames, so frame 7 is the one on show.
    EXPECT_EQ(ShownFrame(world, 0, 0), 7);
    SetMovieActive(movie, false);
    Advance(500ms);
    MoviesTask(nullptr, 0);
    EXPECT_EQ(ShownFrame(world, 0, 0), 7);
    // Being inactive stops the drawing but not the time: 1000 ms have passed since the start,
    // which is 15 units, while the world still shows frame 7.
    EXPECT_EQ(GetMovieTime(movie, nullptr), 15);
}

TEST_F(MoviePlaybackTest, TheBoxPlacesScalesAndClipsThePicture)
{
    Movie movie = Open("frames15.mov");
    ASSERT_NE(movie, nullptr);
    SetMovieActive(movie, true);
    World world(k24BGRPixelFormat, 3, 160, 120);
    SetMovieGWorld(movie, world.Get(), nullptr);
    // 128 by 96 pixels, from x 20 to 147 and y 10 to 105. The right and bottom edges are not part
    // of the box, which the probes on both sides of each edge check.
    Rect const doubled { 10, 20, 106, 148 };
    SetMovieBox(movie, &doubled);
    Show(movie, 5);
    EXPECT_EQ(ShownFrame(world, 20, 10), 5);
    EXPECT_EQ(ShownFrame(world, 147, 105), 5);
    EXPECT_TRUE(world.Untouched(19, 10));
    EXPECT_TRUE(world.Untouched(20, 9));
    EXPECT_TRUE(world.Untouched(148, 105));
    EXPECT_TRUE(world.Untouched(147, 106));
    world.Save(std::string(VORLUND_MOVIE_MEDIA) + "/../movie-box.ppm");

    // Partly outside the world: only the inside is written, nothing beyond it.
    Rect const outside { -20, 130, 28, 194 };
    SetMovieBox(movie, &outside);
    Show(movie, 9);
    EXPECT_EQ(ShownFrame(world, 130, 0), 9);
    EXPECT_EQ(ShownFrame(world, 159, 27), 9);
    // The second box covers x 130 to 193 and y -20 to 27, of which the world holds x 130 to 159
    // and y 0 to 27. The pixel at (129, 10) lies left of it but inside the first box, so it keeps
    // frame 5; (129, 0) lies in neither.
    EXPECT_EQ(ShownFrame(world, 129, 10), 5);
    EXPECT_TRUE(world.Untouched(129, 0));
}

TEST_F(MoviePlaybackTest, AHeldLastFrameAndATimeWithoutPictureDrawAsTheyShould)
{
    Movie movie = Open("frames15.mov");
    ASSERT_NE(movie, nullptr);
    SetMovieActive(movie, true);
    World world(k32ARGBPixelFormat, 4, 64, 48);
    SetMovieGWorld(movie, world.Get(), nullptr);
    Track track = GetMovieIndTrack(movie, 1);
    // Stretches the one unit at 29 to 31 units, so the last frame now lasts from 29 up to 60.
    ASSERT_EQ(ScaleTrackSegment(track, 29, 1, 31), noErr);
    Show(movie, 45);
    EXPECT_EQ(ShownFrame(world, 0, 0), 29);
    Show(movie, 59);
    EXPECT_EQ(ShownFrame(world, 0, 0), 29);
    Show(movie, 28);
    EXPECT_EQ(ShownFrame(world, 0, 0), 28);

    // A movie whose picture starts later leaves the world alone before it.
    Movie late = NewMovie(0);
    Track added = nullptr;
    ASSERT_EQ(AddEmptyTrackToMovie(track, late, nullptr, 0, &added), noErr);
    // The range 0 to 10 counts in the source's 15 units a second, while the place 600 counts in
    // the new movie's 600, so the picture starts after one second. Time 100 falls in the gap
    // before it, and 620 is 20 units into the first frame's 40.
    ASSERT_EQ(InsertTrackSegment(track, added, 0, 10, 600), noErr);
    SetMovieActive(late, true);
    World other(k32ARGBPixelFormat, 4, 64, 48);
    SetMovieGWorld(late, other.Get(), nullptr);
    Show(late, 100);
    EXPECT_TRUE(other.Untouched(0, 0));
    Show(late, 620);
    EXPECT_EQ(ShownFrame(other, 0, 0), 0);
}

TEST_F(MoviePlaybackTest, WorldsRefuseFormatsTheyCannotHold)
{
    std::vector<std::uint8_t> memory(64 * 64 * 4);
    Rect const bounds { 0, 0, 64, 64 };
    GWorldPtr world = nullptr;
    for (OSType format : { OSType(1), OSType(2), OSType(4), FourCC("YUV2") }) {
        EXPECT_EQ(NewGWorldFromPtr(&world, format, &bounds, nullptr, nullptr, 0,
                      reinterpret_cast<Ptr>(memory.data()), 256),
            paramErr);
    }
    // 64 pixels of 4 bytes need 256 bytes a row, so 200 is refused. The indexed format needs one
    // byte a pixel, and 64 is just enough.
    EXPECT_EQ(NewGWorldFromPtr(&world, k32BGRAPixelFormat, &bounds, nullptr, nullptr, 0,
                  reinterpret_cast<Ptr>(memory.data()), 200),
        paramErr);
    EXPECT_EQ(NewGWorldFromPtr(&world, k8IndexedPixelFormat, &bounds, nullptr, nullptr, 0,
                  reinterpret_cast<Ptr>(memory.data()), 64),
        noErr);
    DisposeGWorld(world);
}

TEST_F(MoviePlaybackTest, WindowPortsAreOnePerWindow)
{
    // An invented handle value that belongs to no real window; the association only has to use it
    // as a key.
    auto const window = reinterpret_cast<HWND>(std::uintptr_t(0x1234));
    EXPECT_EQ(GetNativeWindowPort(window), nullptr);
    CGrafPtr port = CreatePortAssociation(window, nullptr, kQTMLNoIdleEvents);
    ASSERT_NE(port, nullptr);
    // Asking again for the same window must give the existing port, not a second one.
    EXPECT_EQ(CreatePortAssociation(window, nullptr, kQTMLNoIdleEvents), port);
    EXPECT_EQ(GetNativeWindowPort(window), port);
    Movie movie = Open("frames15.mov");
    SetMovieGWorld(movie, port, nullptr);
    // Destroying the port must also take it out of the movie that draws into it, or the movie
    // would keep a dangling pointer.
    DestroyPortAssociation(port);
    EXPECT_EQ(GetNativeWindowPort(window), nullptr);
    CGrafPtr current = nullptr;
    GetMovieGWorld(movie, &current, nullptr);
    EXPECT_EQ(current, nullptr);
}

}
