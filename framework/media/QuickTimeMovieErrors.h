#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the QuickTime movie engine, its handles and its controller graphic (kind 2,
// member 0x2020001). None has a context but kFileRefused.
namespace Ravo::Omk {

namespace QuickTimeMovieEngineError {
// The engine is made only while the QuickTime engine hook is installed.
inline constexpr ErrorId kNoHook = MakeErrorId(kQuickTimeMovieEngineFacility, 1);
// The path is empty, or the services cannot name its file.
inline constexpr ErrorId kBadPath = MakeErrorId(kQuickTimeMovieEngineFacility, 2);
inline constexpr ErrorId kOpenFileFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 3);
inline constexpr ErrorId kNewMovieFromFileFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 4);
// Loading the movie into memory, or releasing it, failed.
inline constexpr ErrorId kMemoryFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 5);
inline constexpr ErrorId kCreateFileFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 6);
inline constexpr ErrorId kNewMovieFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 7);
inline constexpr ErrorId kCloseFileFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 8);
inline constexpr ErrorId kDisposeFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 9);
// The controller graphic's own checks.
inline constexpr ErrorId kOptionsGiven = MakeErrorId(kQuickTimeMovieEngineFacility, 10);
inline constexpr ErrorId kBadGraphicFlag = MakeErrorId(kQuickTimeMovieEngineFacility, 11);
inline constexpr ErrorId kBadDepthCode = MakeErrorId(kQuickTimeMovieEngineFacility, 12);
inline constexpr ErrorId kNoScreenContext = MakeErrorId(kQuickTimeMovieEngineFacility, 13);
// The section cannot be made, or it would pass the size cap.
inline constexpr ErrorId kNoSection = MakeErrorId(kQuickTimeMovieEngineFacility, 14);
inline constexpr ErrorId kNoPixelForm = MakeErrorId(kQuickTimeMovieEngineFacility, 15);
inline constexpr ErrorId kNoWorld = MakeErrorId(kQuickTimeMovieEngineFacility, 16);
inline constexpr ErrorId kNotQuickTimeMovie = MakeErrorId(kQuickTimeMovieEngineFacility, 17);
// Looping: a movie without a picture, no controller, or the controller could not go.
inline constexpr ErrorId kEmptyBox = MakeErrorId(kQuickTimeMovieEngineFacility, 18);
inline constexpr ErrorId kNoController = MakeErrorId(kQuickTimeMovieEngineFacility, 19);
inline constexpr ErrorId kDisposeControllerFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 20);
// Segment insertion: a source of another engine, this movie or the source playing, a
// source track missing, a new track refused, the segment refused by the new track.
inline constexpr ErrorId kForeignSource = MakeErrorId(kQuickTimeMovieEngineFacility, 21);
inline constexpr ErrorId kPlaying = MakeErrorId(kQuickTimeMovieEngineFacility, 22);
inline constexpr ErrorId kNoSourceTrack = MakeErrorId(kQuickTimeMovieEngineFacility, 23);
inline constexpr ErrorId kAddTrackFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 24);
inline constexpr ErrorId kInsertTrackSegmentFailed = MakeErrorId(kQuickTimeMovieEngineFacility, 25);
// The services refused the movie's file, saying why. Context: the path, then the reason.
inline constexpr ErrorId kFileRefused = MakeErrorId(kQuickTimeMovieEngineFacility, 26);
}

}
