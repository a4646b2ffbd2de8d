#pragma once
// The movie and sound services: movie files, movies with their tracks and media,
// time, editing, playback into off-screen worlds and window ports, and movie
// controllers. Declared here from what the callers need; implemented on Linux by
// the layer. Every routine runs on the program's main thread.

#include <win32/base.h>

#include <cstdint>

namespace QT {

using OSErr = std::int16_t;
using OSType = std::uint32_t;
using Boolean = unsigned char;
using Fixed = std::int32_t;
using TimeValue = std::int32_t;
using TimeScale = std::int32_t;
using Size = long;
using Ptr = char*;
using Handle = char**;
using ComponentResult = long;
using StringPtr = unsigned char*;
using ConstStr255Param = unsigned char const*;
using Str255 = unsigned char[256];

// The error values. Routines answer 0 on success; GetMoviesError keeps the last value.
inline constexpr OSErr noErr = 0;
inline constexpr OSErr bdNamErr = -37;
inline constexpr OSErr fnfErr = -43;
inline constexpr OSErr ioErr = -36;
inline constexpr OSErr dupFNErr = -48;
inline constexpr OSErr permErr = -54;
inline constexpr OSErr paramErr = -50;
inline constexpr OSErr memFullErr = -108;
inline constexpr OSErr nilHandleErr = -109;
inline constexpr OSErr dirNFErr = -120;
inline constexpr OSErr invalidMovie = -2010;
inline constexpr OSErr invalidTrack = -2009;
inline constexpr OSErr invalidMedia = -2008;
inline constexpr OSErr unsupportedFormat = -2048;

// Four-character codes, first character in the high byte.
constexpr OSType FourCC(char const (&code)[5])
{
    return (OSType(std::uint8_t(code[0])) << 24) | (OSType(std::uint8_t(code[1])) << 16)
        | (OSType(std::uint8_t(code[2])) << 8) | OSType(std::uint8_t(code[3]));
}

inline constexpr OSType VisualMediaCharacteristic = FourCC("eyes");
inline constexpr OSType AudioMediaCharacteristic = FourCC("ears");
inline constexpr OSType VideoMediaType = FourCC("vide");
inline constexpr OSType SoundMediaType = FourCC("soun");
inline constexpr OSType gestaltQuickTime = FourCC("qtim");

inline constexpr Fixed fixed1 = 0x10000;

// Pixel formats of off-screen worlds: the little-endian 16-bit forms, the 24- and
// 32-bit byte orders, and 8-bit indexed.
inline constexpr OSType k8IndexedPixelFormat = 8;
inline constexpr OSType k24RGBPixelFormat = 24;
inline constexpr OSType k32ARGBPixelFormat = 32;
inline constexpr OSType k16LE555PixelFormat = FourCC("L555");
inline constexpr OSType k16LE565PixelFormat = FourCC("L565");
inline constexpr OSType k24BGRPixelFormat = FourCC("24BG");
inline constexpr OSType k32BGRAPixelFormat = FourCC("BGRA");
inline constexpr OSType k32RGBAPixelFormat = FourCC("RGBA");
inline constexpr OSType k32ABGRPixelFormat = FourCC("ABGR");

// Flags.
inline constexpr long kInitializeQTMLUseGDIFlag = 2;
inline constexpr long kInitializeQTMLDisableDirectSound = 4;
inline constexpr long kQTMLNoIdleEvents = 2;
inline constexpr long createMovieFileDeleteCurFile = static_cast<long>(0x80000000u);
inline constexpr std::int8_t fsRdPerm = 1;
inline constexpr short movieInDataForkResID = -1;
inline constexpr short smCurrentScript = -2;
inline constexpr short newMovieActive = 1;
inline constexpr long keepInRam = 1;
inline constexpr long unkeepInRam = 2;
inline constexpr long flushFromRam = 4;
inline constexpr short nextTimeStep = 0x10;
inline constexpr long movieTrackMediaType = 1;
inline constexpr long movieTrackCharacteristic = 2;
inline constexpr long movieTrackEnabledOnly = 4;

// Controllers.
inline constexpr long mcTopLeftMovie = 1;
inline constexpr long mcNotVisible = 8;
inline constexpr long mcFlagsDontInvalidate = 16;
// Actions of MCDoAction and what params carries.
inline constexpr short mcActionDraw = 2;           // ignored
inline constexpr short mcActionActivate = 3;       // ignored
inline constexpr short mcActionDeactivate = 4;     // ignored
inline constexpr short mcActionPlay = 8;           // the rate (a Fixed in the pointer's value); 0 stops
inline constexpr short mcActionGoToTime = 12;      // TimeRecord*
inline constexpr short mcActionSetVolume = 14;     // short*
inline constexpr short mcActionGetVolume = 15;     // short*
inline constexpr short mcActionSetLooping = 21;    // Boolean in the pointer's value
inline constexpr short mcActionSetKeysEnabled = 32;// Boolean in the pointer's value
inline constexpr short mcActionSetFlags = 38;      // long in the pointer's value

// Objects of the layer, reached only through these routines.
struct MovieRecord;
struct TrackRecord;
struct MediaRecord;
struct TimeBaseRecord;
struct ControllerRecord;
struct GWorldRecord;
struct DeviceRecord;
struct PixMapRecord;
using Movie = MovieRecord*;
using Track = TrackRecord*;
using Media = MediaRecord*;
using TimeBase = TimeBaseRecord*;
using MovieController = ControllerRecord*;
using GWorldPtr = GWorldRecord*;
using CGrafPtr = GWorldRecord*;
using GrafPtr = GWorldRecord*;
using GDHandle = DeviceRecord*;
using PixMapHandle = PixMapRecord*;
using CTabHandle = void*;
using SampleDescriptionHandle = Handle;

// A QuickDraw rectangle.
struct Rect {
    short top;
    short left;
    short bottom;
    short right;
};

struct TimeRecord {
    std::int64_t value;
    TimeScale scale;
    TimeBase base;
};

#pragma pack(push, 2)
// A file named by a folder of the layer's folder table and the name inside it.
struct FSSpec {
    std::int16_t vRefNum;
    std::int32_t parID;
    Str255 name;
};
#pragma pack(pop)
static_assert(sizeof(FSSpec) == 262, "an FSSpec fits the 262 bytes callers give it");

// Library.
OSErr InitializeQTML(long flags);
void TerminateQTML();
OSErr EnterMovies();
void ExitMovies();
// 'qtim': the version of the services (0x04108000).
OSErr Gestalt(OSType selector, long* response);
OSErr GetMoviesError();
// The layer's own: why the last OpenMovieFile or NewMovieFromFile refused its file, in
// words ("no such file", "no decoder for this codec: ...", "the movie is 4100 pixels wide;
// at most 4096"); empty after one that succeeded or failed for another reason.
char const* GetMovieFileRefusal();
// Services one movie, or every active movie for null: time, drawing and sound.
void MoviesTask(Movie movie, long maxMilliseconds);
OSErr QTSetDDObject(void* directDraw);
OSErr QTSetDDPrimarySurface(void* surface, unsigned long flags);

// Window ports and off-screen worlds over caller memory.
CGrafPtr CreatePortAssociation(HWND window, Ptr storage, long flags);
void DestroyPortAssociation(CGrafPtr port);
GrafPtr GetNativeWindowPort(HWND window);
OSErr NewGWorldFromPtr(GWorldPtr* world, OSType pixelFormat, Rect const* bounds, CTabHandle colours,
    GDHandle device, long flags, Ptr pixels, long rowBytes);
PixMapHandle GetGWorldPixMap(GWorldPtr world);
Boolean LockPixels(PixMapHandle pixels);
void UnlockPixels(PixMapHandle pixels);
void DisposeGWorld(GWorldPtr world);

// Files. NativePathNameToFSSpec takes a Windows path: 0, or fnfErr with the file
// record filled in when only the file is missing.
OSErr NativePathNameToFSSpec(char const* path, FSSpec* spec, long flags);
OSErr OpenMovieFile(FSSpec const* spec, short* fileRef, std::int8_t permission);
OSErr CreateMovieFile(FSSpec const* spec, OSType creator, short scriptTag, long flags, short* fileRef,
    Movie* movie);
OSErr CloseMovieFile(short fileRef);
OSErr DeleteMovieFile(FSSpec const* spec);
OSErr AddMovieResource(Movie movie, short fileRef, short* resourceId, ConstStr255Param name);

// Movies.
OSErr NewMovieFromFile(Movie* movie, short fileRef, short* resourceId, StringPtr name, short flags,
    Boolean* dataRefChanged);
Movie NewMovie(long flags);
void DisposeMovie(Movie movie);
OSErr LoadMovieIntoRam(Movie movie, TimeValue time, TimeValue duration, long flags);
void StartMovie(Movie movie);
void StopMovie(Movie movie);
void GoToBeginningOfMovie(Movie movie);
void GoToEndOfMovie(Movie movie);
void SetMovieActive(Movie movie, Boolean active);
Boolean GetMovieActive(Movie movie);
Fixed GetMoviePreferredRate(Movie movie);
void SetMoviePreferredRate(Movie movie, Fixed rate);
OSErr PrerollMovie(Movie movie, TimeValue time, Fixed rate);
// 8.8 fixed point: 256 is full volume, negative values are muted.
short GetMovieVolume(Movie movie);
void SetMovieVolume(Movie movie, short volume);
TimeValue GetMovieTime(Movie movie, TimeRecord* now);
void SetMovieTimeValue(Movie movie, TimeValue time);
TimeScale GetMovieTimeScale(Movie movie);
TimeBase GetMovieTimeBase(Movie movie);
TimeValue GetMovieDuration(Movie movie);
Boolean IsMovieDone(Movie movie);
void GetMovieBox(Movie movie, Rect* box);
void SetMovieBox(Movie movie, Rect const* box);
void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device);
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device);
// The next (rate > 0) or previous (rate < 0) frame time of the visual tracks; -1 when none.
void GetMovieNextInterestingTime(Movie movie, short flags, short mediaTypeCount, OSType const* mediaTypes,
    TimeValue time, Fixed rate, TimeValue* next, TimeValue* duration);
OSErr ScaleMovieSegment(Movie movie, TimeValue start, TimeValue oldDuration, TimeValue newDuration);

// Tracks and editing. Track indexes count from 1.
long GetMovieTrackCount(Movie movie);
Track GetMovieIndTrack(Movie movie, long index);
Track GetMovieIndTrackType(Movie movie, long index, OSType typeOrCharacteristic, long flags);
OSErr AddEmptyTrackToMovie(Track source, Movie destination, Handle dataRef, OSType dataRefType, Track* added);
OSErr InsertTrackSegment(Track source, Track destination, TimeValue sourceIn, TimeValue sourceDuration,
    TimeValue destinationIn);
TimeValue GetTrackOffset(Track track);
// The end of the track's last edit in movie time (its offset included).
TimeValue GetTrackDuration(Track track);
void GetTrackNextInterestingTime(Track track, short flags, TimeValue time, Fixed rate, TimeValue* next,
    TimeValue* duration);
OSErr ScaleTrackSegment(Track track, TimeValue start, TimeValue oldDuration, TimeValue newDuration);

// Sound media built in memory.
Track NewMovieTrack(Movie movie, Fixed width, Fixed height, short volume);
Media NewTrackMedia(Track track, OSType mediaType, TimeScale scale, Handle dataRef, OSType dataRefType);
OSErr BeginMediaEdits(Media media);
OSErr EndMediaEdits(Media media);
OSErr AddMediaSample(Media media, Handle data, long offset, unsigned long size, TimeValue durationPerSample,
    SampleDescriptionHandle description, long sampleCount, short flags, TimeValue* sampleTime);
OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration,
    Fixed rate);
TimeValue GetMediaDuration(Media media);

// Memory handles.
Handle NewHandle(Size size);
void SetHandleSize(Handle handle, Size size);
Size GetHandleSize(Handle handle);
void HLock(Handle handle);
void HUnlock(Handle handle);
void DisposeHandle(Handle handle);
OSErr MemError();

// Movie controllers (never visible).
MovieController NewMovieController(Movie movie, Rect const* box, long flags);
void DisposeMovieController(MovieController controller);
ComponentResult MCSetControllerPort(MovieController controller, CGrafPtr port);
ComponentResult MCGetControllerBoundsRect(MovieController controller, Rect* bounds);
ComponentResult MCMovieChanged(MovieController controller, Movie movie);
TimeValue MCGetCurrentTime(MovieController controller, TimeScale* scale);
ComponentResult MCDoAction(MovieController controller, short action, void* params);

}
