#pragma once
// The records behind the movie services. A movie has tracks; a track has an edit
// list over a media; a media is a stream of an opened file (shared by every track
// that refers to it) or sound samples held in memory.

#include "qt/Source.h"

#include <quicktime/qt.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::qt {

class VideoPlayer;
class SoundPlayer;
struct DecodedSound;

__extension__ typedef __int128 Int128;

// One stretch of a track: movieDuration movie units that show mediaDuration media
// units from mediaStart on (mediaStart -1: an empty edit).
struct Edit {
    std::int64_t movieDuration = 0;
    std::int64_t mediaStart = -1;
    std::int64_t mediaDuration = 0;

    bool IsEmpty() const { return mediaStart < 0; }
};

// Integer a*b/c rounded to nearest (c > 0).
std::int64_t Rescale(std::int64_t value, std::int64_t to, std::int64_t from);

// Sets the last error of the services and returns it.
QT::OSErr SetError(QT::OSErr error);
// Sets the last error, with why the file was refused for GetMovieFileRefusal, and returns it.
QT::OSErr Refuse(QT::OSErr error, std::string why);
// Forgets the last refusal; the routines that refuse files call it first.
void ClearRefusal();
// True when a test asked this routine to fail; the error is then the last error.
bool Injected(char const* routine);

// Nanoseconds on the layer's clock.
std::uint64_t ClockNow();

}

struct QT::MediaRecord {
    OSType type = 0;
    TimeScale scale = 600;
    // In media units.
    std::int64_t duration = 0;

    // A stream of an opened file.
    std::shared_ptr<plat::qt::FileSource> file;
    int streamIndex = -1;
    // Video: the presentation time of every frame in media units, ascending, with
    // its key-frame flag.
    std::vector<std::int64_t> frameTimes;
    std::vector<bool> keyFrames;

    // Samples held in memory: their bytes, one duration per sample, the description.
    std::vector<std::uint8_t> sampleBytes;
    std::int64_t sampleCount = 0;
    TimeValue durationPerSample = 0;
    std::vector<std::uint8_t> description;
    bool editing = false;
    // The samples decoded for the mixer, once a track plays them.
    std::shared_ptr<plat::qt::DecodedSound> decoded;

    bool IsVisual() const { return type == VideoMediaType; }
    bool IsAudible() const { return type == SoundMediaType; }
};

struct QT::TrackRecord {
    Movie movie = nullptr;
    std::shared_ptr<MediaRecord> media;
    std::vector<plat::qt::Edit> edits;
    bool enabled = true;
    short volume = 0x100;
    // Display size from the file.
    int width = 0;
    int height = 0;
    std::unique_ptr<plat::qt::VideoPlayer> player;
    std::unique_ptr<plat::qt::SoundPlayer> sound;

    TrackRecord();
    ~TrackRecord();

    // The end of the last edit, in movie units.
    std::int64_t Duration() const;
    bool IsVisual() const { return media && media->IsVisual(); }
    bool IsAudible() const { return media && media->IsAudible(); }
};

struct QT::TimeBaseRecord {
    Movie movie = nullptr;
};

struct QT::MovieRecord {
    TimeScale scale = 600;
    std::vector<std::unique_ptr<TrackRecord>> tracks;
    bool active = false;
    Fixed preferredRate = fixed1;
    short preferredVolume = 0x100;
    short volume = 0x100;
    Fixed rate = 0;
    // The time base: movie time anchorTime at clock anchorClock, advancing at rate.
    std::int64_t anchorTime = 0;
    std::uint64_t anchorClock = 0;
    Rect naturalBox {};
    Rect box {};
    CGrafPtr world = nullptr;
    GDHandle device = nullptr;
    bool looping = false;
    bool redraw = true;
    // Where on the screen the client area of the window it drew into last lay, and how
    // often that window had been repainted then.
    POINT drawnOrigin {};
    std::uint64_t drawnPaints = 0;
    // Changes at every jump of the time base: the sound queued ahead is then stale.
    std::uint64_t generation = 0;
    MovieController controller = nullptr;
    TimeBaseRecord timeBase;
    // The file the movie was read from (kept open by its media).
    std::shared_ptr<plat::qt::FileSource> file;

    // Movie time now: clamped to [0, duration], or wrapped while looping.
    std::int64_t Now() const;
    std::int64_t Duration() const;
    // Moves the time base to a time (and a rate), from the clock's now.
    void Anchor(std::int64_t time, Fixed newRate);
};

struct QT::GWorldRecord {
    OSType format = 0;
    Rect bounds {};
    std::uint8_t* pixels = nullptr;
    long rowBytes = 0;
    int lockCount = 0;
    // A window's port: the window it stands for.
    HWND window = nullptr;
    PixMapRecord* pixMap = nullptr;
};

struct QT::ControllerRecord {
    Movie movie = nullptr;
    Rect box {};
    long flags = 0;
    bool keysEnabled = true;
    long controllerFlags = 0;
    bool active = false;
    CGrafPtr port = nullptr;
};

namespace plat::qt {

// The movies in order of creation, for MoviesTask(null); the controllers and the
// worlds and window ports. A reset of the layer disposes of what is left.
std::vector<QT::Movie>& Movies();
std::vector<QT::MovieController>& Controllers();
std::vector<QT::GWorldPtr>& Worlds();
bool IsMovie(QT::Movie movie);
// IsMovie, also setting the last error: noErr or invalidMovie.
bool CheckMovie(QT::Movie movie);
// True for a world or window port that exists.
bool IsWorld(QT::GWorldPtr world);
// Bytes per pixel of a world's format; 0 for formats a world cannot have.
int PixelBytes(QT::OSType format);
bool IsTrack(QT::Track track);

// Step times of the visual tracks (rate > 0: the next after time; < 0: the previous
// before it); -1 when there is none.
std::int64_t NextStep(QT::Track track, std::int64_t time, bool forward);
// The media time that a track shows at a movie time; false in an empty edit or past
// the track's end (its end itself shows the last media time).
bool MediaTimeAt(QT::TrackRecord const& track, std::int64_t time, std::int64_t& mediaTime);

// The union of the visual tracks' sizes; a box that was the natural one follows it.
void UpdateNaturalBox(QT::MovieRecord& movie);

// The pixels a movie draws into in one service: an off-screen world itself, or, for a
// window's port, the part of the screen on show under the window's client area, as a
// world whose bounds are in client coordinates.
struct DrawTarget {
    QT::GWorldRecord world;
    bool onScreen = false;
    // Where the client area's corner lies on the screen, and the window's repaints so far.
    POINT origin {};
    std::uint64_t paints = 0;
};
// False when there is nothing to draw into: no pixels, or a window not on show.
bool TargetOf(QT::GWorldRecord const& port, DrawTarget& target);
// Tells the display what part of a box was drawn on the screen, for presenting.
void MarkDrawn(DrawTarget const& target, QT::Rect const& box);

// Services one movie: draws the frame at its time into its world.
void ServiceMovie(QT::Movie movie);
// Releases what decoding holds for a track.
void ReleasePlayer(QT::Track track);

}
