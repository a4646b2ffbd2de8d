// Movie files: specifications, opening, what a file's movie holds, broken files,
// writing the in-memory sound movie and reading it back.

#include "tests/platform/qt/MovieTest.h"

#include "qt/Model.h"

#include <plat/test.h>

#include <cstring>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace QT;

using MovieFilesTest = MovieTest;

// The name is a Pascal string: the first byte is its length and the characters follow without a
// terminator. "Intro.mov" is stored as 9 and then nine characters, so the length has to be passed
// on.
std::string NameOf(FSSpec const& spec)
{
    return std::string(reinterpret_cast<char const*>(spec.name + 1), spec.name[0]);
}

TEST_F(MovieFilesTest, SpecificationsNameFilesThatMayNotExistYet)
{
    fs::create_directories(m_c / "Movies");
    WriteTestFile(m_c / "Movies" / "Intro.mov", "x");
    struct Row {
        char const* path;
        OSErr expected;
        char const* name;
    };
    // A path in other letter case finds the file and yields the name as it is on disk. A missing
    // file in an existing folder gives fnfErr but still fills in the specification, which is what
    // lets a new file be created from it. A missing folder or drive gives dirNFErr, and a
    // forbidden character or a path without a file name gives bdNamErr.
    Row const rows[] = {
        { "C:\\Movies\\Intro.mov", noErr, "Intro.mov" },
        { "C:\\MOVIES\\intro.MOV", noErr, "Intro.mov" },
        { "C:\\Movies\\Missing.mov", fnfErr, "Missing.mov" },
        { "C:\\Nowhere\\Intro.mov", dirNFErr, nullptr },
        { "Q:\\Intro.mov", dirNFErr, nullptr },
        { "C:\\Movies\\a|b.mov", bdNamErr, nullptr },
        { "C:\\", bdNamErr, nullptr },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        FSSpec spec {};
        EXPECT_EQ(NativePathNameToFSSpec(row.path, &spec, 0), row.expected);
        EXPECT_EQ(GetMoviesError(), row.expected);
        // Rows without a name are those where no usable specification is expected, so its contents
        // are not looked at.
        if (row.name) {
            EXPECT_EQ(NameOf(spec), row.name);
        }
    }
}

TEST_F(MovieFilesTest, OpeningNeedsARegularReadableFile)
{
    fs::create_directories(m_c / "folder.mov");
    // Starting from 7 makes the check below meaningful: a failed open has to set the reference to
    // 0, not leave it alone.
    short file = 7;
    auto spec = Spec("C:\\missing.mov", fnfErr);
    EXPECT_EQ(OpenMovieFile(&spec, &file, fsRdPerm), fnfErr);
    EXPECT_EQ(file, 0);
    spec = Spec("C:\\folder.mov");
    EXPECT_NE(OpenMovieFile(&spec, &file, fsRdPerm), noErr);
    // 0 stands for no open file, so closing it is a parameter error. Other tests rely on this
    // meaning when they test the reference before closing.
    EXPECT_EQ(CloseMovieFile(0), paramErr);
}

TEST_F(MovieFilesTest, AMovieTakesItsTracksTimeScaleAndBoxFromItsFile)
{
    struct Row {
        char const* name;
        TimeScale scale;
        TimeValue duration;
        long tracks;
        short width;
        short height;
    };
    // Durations count units of the row's own time scale: 30 at 15, 1200 at 600 and 44100 at 22050
    // are each two seconds, and 600 at 600 is one. Files with sound alone have an empty box.
    Row const rows[] = {
        { "frames15.mov", 15, 30, 1, 64, 48 },
        { "frames600.mov", 600, 1200, 1, 64, 48 },
        { "frames80x60.mov", 600, 600, 1, 80, 60 },
        { "gop-h264.mov", 600, 1200, 1, 64, 48 },
        { "tone-raw.mov", 600, 1200, 1, 0, 0 },
        { "tone-twos.mov", 600, 1200, 1, 0, 0 },
        { "tone-ima4.mov", 600, 1200, 1, 0, 0 },
        { "tone.wav", 22050, 44100, 1, 0, 0 },
        { "tone.aiff", 22050, 44100, 1, 0, 0 },
        { "tone.au", 22050, 44100, 1, 0, 0 },
        { "frames.avi", 15, 30, 1, 64, 48 },
        { "offset.mov", 600, 1200, 2, 64, 48 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Movie movie = Open(row.name);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(GetMovieTimeScale(movie), row.scale);
        // The tolerance is a hundredth of a second in the movie's units: 6 at scale 600, 220 at
        // 22050. At scale 15 the integer division gives 0, so those durations must match exactly.
        EXPECT_NEAR(GetMovieDuration(movie), row.duration, row.scale / 100);
        EXPECT_EQ(GetMovieTrackCount(movie), row.tracks);
        Rect box {};
        GetMovieBox(movie, &box);
        EXPECT_EQ(box.right - box.left, row.width);
        EXPECT_EQ(box.bottom - box.top, row.height);
        // Both values are fixed-point numbers for 1.0: the rate has 16 fraction bits and the
        // volume 8, so 256 is full volume.
        EXPECT_EQ(GetMoviePreferredRate(movie), fixed1);
        EXPECT_EQ(GetMovieVolume(movie), 256);
        // Movies made without flags start inactive; the file may close under them.
        EXPECT_FALSE(GetMovieActive(movie));
        DisposeMovie(movie);
    }
    Movie active = Open("frames15.mov", newMovieActive);
    EXPECT_TRUE(GetMovieActive(active));
}

TEST_F(MovieFilesTest, ATrackThatStartsLateHasAnOffset)
{
    Movie movie = Open("offset.mov");
    ASSERT_NE(movie, nullptr);
    // Indexes start at 1. The movieTrackCharacteristic flag makes the search go by what a track
    // is, audible or visible, and not by its media type.
    Track sound = GetMovieIndTrackType(movie, 1, AudioMediaCharacteristic, movieTrackCharacteristic);
    Track picture = GetMovieIndTrackType(movie, 1, VisualMediaCharacteristic, movieTrackCharacteristic);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(picture, nullptr);
    // The file has two tracks but one is a picture, so asking for a second audible track gives
    // null.
    EXPECT_EQ(GetMovieIndTrackType(movie, 2, AudioMediaCharacteristic, movieTrackCharacteristic), nullptr);
    // At 600 units a second the sound starts after half a second. Its 900 units exclude that gap,
    // so 300 + 900 ends at 1200 together with the picture.
    EXPECT_EQ(GetTrackOffset(sound), 300);
    EXPECT_EQ(GetTrackDuration(sound), 900);
    EXPECT_EQ(GetTrackOffset(picture), 0);
    EXPECT_EQ(GetTrackDuration(picture), 1200);
}

TEST_F(MovieFilesTest, BrokenFilesAreRefusedWithAnError)
{
    auto const whole = ReadTestFile(fs::path(VORLUND_MOVIE_MEDIA) / "frames15.mov");
    // One copy stops after 40 bytes and the other halfway, so damage is tried both near the start
    // and further in.
    WriteTestFile(m_c / "head.mov", whole.substr(0, 40));
    WriteTestFile(m_c / "half.mov", whole.substr(0, whole.size() / 2));
    for (auto const* name : { "text.mov", "empty.mov" })
        CopyMedia(name);
    for (auto const* name : { "text.mov", "empty.mov", "head.mov", "half.mov" }) {
        SCOPED_TRACE(name);
        auto const spec = Spec(std::string("C:\\") + name);
        short file = 0;
        // Opening looks at the file and not at its contents, so even these files open. The refusal
        // comes from NewMovieFromFile, which must leave the movie null.
        ASSERT_EQ(OpenMovieFile(&spec, &file, fsRdPerm), noErr);
        Movie movie = nullptr;
        EXPECT_NE(NewMovieFromFile(&movie, file, nullptr, nullptr, 0, nullptr), noErr);
        EXPECT_EQ(movie, nullptr);
        EXPECT_NE(GetMoviesError(), noErr);
        CloseMovieFile(file);
    }
}

// Each refused file says why, in words, whichever routine refuses it.
TEST_F(MovieFilesTest, ARefusedFileSaysWhy)
{
    auto const media = [](char const* name) { return ReadTestFile(fs::path(VORLUND_MOVIE_MEDIA) / name); };
    auto const mp4 = media("clip.mp4");
    auto const mov = media("frames15.mov");
    // tone.wav with 64 channels in its header (and the rates that go with them).
    auto wav = media("tone.wav");
    // In this WAV header the channel count is a little-endian 16-bit number at offset 22. Changing
    // its low byte is enough to claim 64 channels, and the sound data stays as it was.
    wav[22] = 64;
    struct Row {
        char const* name;
        std::string bytes;
        OSErr error;
        std::string why;
    };
    std::vector<Row> const rows = {
        { "missing.mov", {}, fnfErr, "no such file" },
        { "empty.mov", "", invalidMovie, "the file is empty" },
        { "cut.mp4", mp4.substr(0, mp4.size() / 2), invalidMovie,
            "the file holds no picture or sound (or it is damaged or cut short)" },
        { "cut.mov", mov.substr(0, 40), invalidMovie, "the file is damaged or cut short" },
        { "wide4100.mov", media("wide4100.mov"), invalidMovie, "the movie is 4100 pixels wide; at most 4096" },
        { "channels64.wav", wav, invalidMovie, "the sound has 64 channels; at most 8" },
        { "tone.mkv", media("tone.mkv"), invalidMovie,
            "a file of the kind Matroska / WebM, which is not played (only QuickTime, MPEG-4, WAV, AIFF, AU, MP3 and AVI files are)" },
        { "tone.ogg", media("tone.ogg"), invalidMovie,
            "a file of the kind Ogg, which is not played (only QuickTime, MPEG-4, WAV, AIFF, AU, MP3 and AVI files are)" },
        { "h264.avi", media("h264.avi"), invalidMovie,
            "the picture's frames carry no times (a codec that reorders frames, such as h264, in a file that gives none, "
            "such as AVI)" },
        { "text.mov", "This is not a movie.\n", invalidMovie, "not a movie or sound file of a kind that is known" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        // The row that expects fnfErr is left unwritten, so its specification and its opening both
        // find nothing.
        if (row.error != fnfErr)
            WriteTestFile(m_c / row.name, row.bytes);
        FSSpec spec = Spec(std::string("C:\\") + row.name, row.error == fnfErr ? fnfErr : noErr);
        short file = 0;
        // A file can be refused here or by NewMovieFromFile below. The second is tried only if the
        // first succeeds, so error holds whichever refusal came and the reason is checked in one
        // place.
        OSErr error = OpenMovieFile(&spec, &file, fsRdPerm);
        Movie movie = nullptr;
        if (error == noErr)
            error = NewMovieFromFile(&movie, file, nullptr, nullptr, 0, nullptr);
        EXPECT_EQ(error, row.error);
        EXPECT_EQ(movie, nullptr);
        EXPECT_EQ(GetMovieFileRefusal(), row.why);
        // The missing file never got a reference, and closing 0 would be an error.
        if (file != 0)
            CloseMovieFile(file);
    }
    // A file that opens leaves no refusal behind.
    CopyMedia("tone.wav");
    // The last row above left a reason behind, so this shows that a successful open clears it.
    EXPECT_NE(Open("tone.wav"), nullptr);
    EXPECT_STREQ(GetMovieFileRefusal(), "");
}

TEST_F(MovieFilesTest, NamesThatLookLikeAddressesAreOnlyFileNames)
{
    // The demuxer never sees the name, so none of these reads another file or a network.
    for (auto const* name : { "subfile,,start,0,end,100,,frames15.mov", "concat,frames15.mov", "http,frames15.mov" }) {
        SCOPED_TRACE(name);
        // The plainly named movie is the yardstick: the copy made below has the same bytes, so it
        // must report the same duration under its odd name.
        Movie movie = Open("frames15.mov");
        ASSERT_NE(movie, nullptr);
        CopyMedia("frames15.mov", name);
        auto const spec = Spec(std::string("C:\\") + name);
        short file = 0;
        ASSERT_EQ(OpenMovieFile(&spec, &file, fsRdPerm), noErr);
        Movie named = nullptr;
        ASSERT_EQ(NewMovieFromFile(&named, file, nullptr, nullptr, 0, nullptr), noErr);
        EXPECT_EQ(GetMovieDuration(named), GetMovieDuration(movie));
        CloseMovieFile(file);
    }
}

TEST_F(MovieFilesTest, LoadingIntoMemoryKeepsTheMovieWhole)
{
    Movie movie = Open("frames15.mov");
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(LoadMovieIntoRam(movie, 0, GetMovieDuration(movie), keepInRam), noErr);
    // With the file gone from disk, the loaded movie must still answer for itself: 30 units at
    // scale 15.
    fs::remove(m_c / "frames15.mov");
    EXPECT_EQ(GetMovieDuration(movie), 30);
    EXPECT_EQ(LoadMovieIntoRam(movie, 0, GetMovieDuration(movie), unkeepInRam | flushFromRam), noErr);
    // The failure is armed for one call. The next LoadMovieIntoRam returns memFullErr and the one
    // after it succeeds again.
    plat::test::FailMovieRoutine("LoadMovieIntoRam", memFullErr);
    EXPECT_EQ(LoadMovieIntoRam(movie, 0, 30, keepInRam), memFullErr);
    EXPECT_EQ(GetMoviesError(), memFullErr);
    EXPECT_EQ(LoadMovieIntoRam(movie, 0, 30, keepInRam), noErr);
}

// The start-up sound: 32 near-silent samples built in memory and written as a movie.
class SoundMovieTest : public MovieTest {
protected:
    // Builds the sound movie in a new movie file; returns the error of the first failing step.
    OSErr Build(std::string const& path, Movie& movie, short& file)
    {
        FSSpec spec {};
        // fnfErr is accepted because the file is about to be created, and the specification is
        // filled in even so. Any other error means there is no place to create it.
        if (auto const found = NativePathNameToFSSpec(path.c_str(), &spec, 0); found != noErr && found != fnfErr)
            return found;
        // The file reference and the movie go straight to the caller, who has to close and dispose
        // of them even when a later step fails.
        if (auto const error = CreateMovieFile(&spec, FourCC("TVOD"), smCurrentScript, createMovieFileDeleteCurFile,
                &file, &movie))
            return error;
        // Width and height are 0 because the track has no picture, and 0x100 is full volume.
        Track track = NewMovieTrack(movie, 0, 0, 0x100);
        if (!track)
            return GetMoviesError();
        // 0x400000 is the media's time scale, 4194304 units a second. At 4096 units a sample that
        // makes 1024 samples a second.
        Media media = NewTrackMedia(track, SoundMediaType, 0x400000, nullptr, 0);
        if (!media)
            return GetMoviesError();
        Handle description = NewHandle(4);
        SetHandleSize(description, 36);
        // SetHandleSize returns nothing, so MemError is the way to learn that it failed. It has to
        // be asked before another memory call replaces the result.
        if (auto const error = MemError()) {
            DisposeHandle(description);
            return error;
        }
        unsigned char const bytes[36] = { 0, 0, 0, 36, 'r', 'a', 'w', ' ', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
            0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0x40, 0, 0 };
        // The table has exactly the 36 bytes the handle was resized to, so the copy fills the
        // block and does not run past it.
        std::memcpy(*description, bytes, sizeof bytes);
        Handle data = NewHandle(4);
        SetHandleSize(data, 32);
        std::memset(*data, 0x7F, 32);
        HLock(data);
        // From here each step runs only if those before it succeeded, so error keeps the first
        // failure and the cleanup at the end is reached either way.
        OSErr error = BeginMediaEdits(media);
        // The 32 bytes are 32 samples of one byte, each lasting 4096 units, which gives the media
        // 32 * 4096 = 131072 units.
        if (!error)
            error = AddMediaSample(media, data, 0, 32, 4096, description, 32, 0, nullptr);
        if (!error)
            error = EndMediaEdits(media);
        // Samples added to the media are not yet part of the movie. This places the whole media at
        // the start of the track at normal rate, which gives the movie its duration.
        if (!error)
            error = InsertMediaIntoTrack(track, 0, 0, GetMediaDuration(media), fixed1);
        if (!error) {
            // This id puts the movie's description in the data fork, so one ordinary file is
            // enough to read the movie back.
            short resource = movieInDataForkResID;
            error = AddMovieResource(movie, file, &resource, nullptr);
        }
        // The two handles belong to this function and are released on success and on failure
        // alike.
        HUnlock(data);
        DisposeHandle(data);
        DisposeHandle(description);
        return error;
    }
};

TEST_F(SoundMovieTest, TheSoundMovieIsWrittenAndReadsBackWithItsSamples)
{
    Movie movie = nullptr;
    short file = 0;
    ASSERT_EQ(Build("C:\\keep.mov", movie, file), noErr);
    EXPECT_NE(file, 0);
    EXPECT_EQ(GetMediaDuration(GetMovieIndTrack(movie, 1)->media.get()), 131072);
    // 131072 units at 4194304 a second are 1/32 of a second. At the movie's scale of 600 that is
    // 18.75, rounded to 19.
    EXPECT_EQ(GetMovieDuration(movie), 19);
    // The stretch changes the movie in memory after it was written, so the copy read back below
    // still lasts 19.
    EXPECT_EQ(ScaleMovieSegment(movie, 0, 19, 19000), noErr);
    EXPECT_EQ(GetMovieDuration(movie), 19000);

    Movie back = nullptr;
    auto const written = Spec("C:\\keep.mov");
    short reading = 0;
    ASSERT_EQ(OpenMovieFile(&written, &reading, fsRdPerm), noErr);
    ASSERT_EQ(NewMovieFromFile(&back, reading, nullptr, nullptr, 0, nullptr), noErr);
    CloseMovieFile(reading);
    EXPECT_EQ(GetMovieTimeScale(back), 600);
    EXPECT_EQ(GetMovieDuration(back), 19);
    ASSERT_EQ(GetMovieTrackCount(back), 1);
    auto const& media = *GetMovieIndTrack(back, 1)->media;
    EXPECT_TRUE(media.IsAudible());
    // Multiplying the length in seconds by 1024 samples a second gives the sample count: 131072 *
    // 1024 / 4194304 = 32. The check compares a ratio, so it would also hold if the file came back
    // with another scale.
    EXPECT_EQ(media.duration * 1024 / media.scale, 32);

    EXPECT_EQ(CloseMovieFile(file), noErr);
    auto const spec = Spec("C:\\keep.mov");
    EXPECT_EQ(DeleteMovieFile(&spec), noErr);
    EXPECT_FALSE(fs::exists(m_c / "keep.mov"));
    // The specification outlives the file it names, so a second deletion reports that nothing is
    // there.
    EXPECT_EQ(DeleteMovieFile(&spec), fnfErr);
}

TEST_F(SoundMovieTest, CreatingReplacesALinkWithoutFollowingIt)
{
    auto const outside = m_drives.Root() / "outside.txt";
    WriteTestFile(outside, "keep me");
    fs::create_symlink(outside, m_c / "keep.mov");
    Movie movie = nullptr;
    short file = 0;
    ASSERT_EQ(Build("C:\\keep.mov", movie, file), noErr);
    // Writing through the link would have changed this text. The link itself must be replaced by
    // an ordinary file.
    EXPECT_EQ(ReadTestFile(outside), "keep me");
    EXPECT_FALSE(fs::is_symlink(m_c / "keep.mov"));
    // The samples alone take 32 bytes, so a larger file shows that the movie's description was
    // written too.
    EXPECT_GT(fs::file_size(m_c / "keep.mov"), 32u);
}

TEST_F(SoundMovieTest, EachBuildingStepReportsItsFailure)
{
    // These are the routines Build calls, in its own order, so each round gets one step further
    // before it fails.
    char const* const routines[] = { "CreateMovieFile", "NewMovieTrack", "NewTrackMedia", "BeginMediaEdits",
        "AddMediaSample", "EndMediaEdits", "InsertMediaIntoTrack", "AddMovieResource" };
    for (auto const* routine : routines) {
        SCOPED_TRACE(routine);
        plat::test::FailMovieRoutine(routine, ioErr);
        Movie movie = nullptr;
        short file = 0;
        EXPECT_EQ(Build("C:\\keep.mov", movie, file), ioErr);
        EXPECT_EQ(GetMoviesError(), ioErr);
        // How far Build got decides what there is to release, so the reference and the movie are
        // tested separately. Releasing them also lets the next round create the same file afresh.
        if (file)
            CloseMovieFile(file);
        if (movie)
            DisposeMovie(movie);
    }
    // This failure reaches Build through MemError and its early return, not through the chain of
    // media steps.
    plat::test::FailMovieRoutine("SetHandleSize", memFullErr);
    Movie movie = nullptr;
    short file = 0;
    EXPECT_EQ(Build("C:\\keep.mov", movie, file), memFullErr);
}

TEST_F(SoundMovieTest, OnlyMoviesOfSamplesInMemoryAreWritten)
{
    Movie film = Open("frames15.mov");
    ASSERT_NE(film, nullptr);
    auto spec = Spec("C:\\copy.mov", fnfErr);
    short file = 0;
    Movie created = nullptr;
    ASSERT_EQ(CreateMovieFile(&spec, FourCC("TVOD"), smCurrentScript, createMovieFileDeleteCurFile, &file, &created),
        noErr);
    EXPECT_EQ(GetMovieTimeScale(created), 600);
    // The new movie has no samples yet, and the one opened from a file has samples that were not
    // added from memory. Both are refused as unsupportedFormat.
    EXPECT_EQ(AddMovieResource(created, file, nullptr, nullptr), unsupportedFormat);
    EXPECT_EQ(AddMovieResource(film, file, nullptr, nullptr), unsupportedFormat);
    // The same movie gave unsupportedFormat with a valid reference, so a reference of 0 is noticed
    // before the movie's contents are judged.
    EXPECT_EQ(AddMovieResource(created, 0, nullptr, nullptr), paramErr);
}

TEST_F(MovieFilesTest, HandlesAreBlocksThatGrowAndReportFailures)
{
    Handle handle = NewHandle(4);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(MemError(), noErr);
    std::memcpy(*handle, "abcd", 4);
    SetHandleSize(handle, 100);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(handle), 100);
    // The block may move when it grows, so the pointer is read from the handle again. The first
    // four bytes must have come along.
    EXPECT_EQ(std::string(*handle, 4), "abcd");
    HLock(handle);
    // A locked block must stay where it is, so growing it is refused with memFullErr until
    // HUnlock.
    SetHandleSize(handle, 200);
    EXPECT_EQ(MemError(), memFullErr);
    HUnlock(handle);
    DisposeHandle(handle);
    plat::test::FailMovieRoutine("NewHandle", memFullErr);
    EXPECT_EQ(NewHandle(4), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
}

}
