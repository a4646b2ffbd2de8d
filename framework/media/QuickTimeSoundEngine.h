#pragma once

#include "framework/core/ErrorFacilities.h"
#include "framework/media/SoundEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// Codes of the QuickTime sound engine (kind 2, member 0x1010001); none has a context but
// kFileRefused.
namespace QuickTimeSoundEngineError {
// The engine is made while no QuickTimeEngineHook is installed.
inline constexpr ErrorId kNoHook = MakeErrorId(kQuickTimeSoundEngineFacility, 1);
// The path gives an empty text, or the services refuse it.
inline constexpr ErrorId kBadPath = MakeErrorId(kQuickTimeSoundEngineFacility, 2);
inline constexpr ErrorId kOpenFileFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 3);
inline constexpr ErrorId kNewMovieFromFileFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 4);
// Loading into memory at open, or releasing it at close.
inline constexpr ErrorId kLoadIntoMemoryFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 5);
inline constexpr ErrorId kNoController = MakeErrorId(kQuickTimeSoundEngineFacility, 6);
inline constexpr ErrorId kCreateFileFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 7);
inline constexpr ErrorId kNewMovieFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 8);
inline constexpr ErrorId kCloseFileFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 9);
inline constexpr ErrorId kDisposeControllerFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 10);
inline constexpr ErrorId kDisposeMovieFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 11);
// InsertSegment from a sound of another engine.
inline constexpr ErrorId kForeignSource = MakeErrorId(kQuickTimeSoundEngineFacility, 12);
// InsertSegment while this sound or the source plays.
inline constexpr ErrorId kPlaying = MakeErrorId(kQuickTimeSoundEngineFacility, 13);
inline constexpr ErrorId kNoSourceTrack = MakeErrorId(kQuickTimeSoundEngineFacility, 14);
inline constexpr ErrorId kAddTrackFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 15);
inline constexpr ErrorId kInsertTrackSegmentFailed = MakeErrorId(kQuickTimeSoundEngineFacility, 16);
// The services refused the sound's file, saying why. Context: the path, then the reason.
inline constexpr ErrorId kFileRefused = MakeErrorId(kQuickTimeSoundEngineFacility, 17);
}

// The sound engine of the program (0x1010001, "QuickTime Sound Engine"): every sound is a
// movie of the movie services with an invisible controller. The services advance playing
// sounds when the QuickTimeEngineHook's Idle runs.
class QuickTimeSoundEngine : public SoundEngine {
public:
    static constexpr std::uint32_t kId = 0x1010001;

    QuickTimeSoundEngine();

    using SoundEngine::CreateSound;
    using SoundEngine::OpenSound;

    // Opens the sound file of the path; loaded into memory unless streaming, its file
    // closed again unless keepFileOpen. Null on failure (reported), having released what
    // it made.
    SoundHandle* OpenSound(Path const& path, bool keepFileOpen, bool streaming) override;
    // A new empty sound without a file; null on failure (reported).
    SoundHandle* CreateSound() override;
    // A new sound file at the path, replacing a file there; it stays open. Null on failure
    // (reported).
    SoundHandle* CreateSound(Path const& path) override;
    // Stops, rewinds and unloops the sound, releases its memory, file, controller and
    // movie, and deletes the handle; every step runs, false (reported) when one failed.
    bool CloseSound(SoundHandle* handle) override;
};

// Initialises the given engine, or a new one when given is null; null on failure
// (reported), having deleted only an engine made here. Refuses while no QuickTimeEngineHook
// is installed. The caller owns the result and adds it to the sound system.
QuickTimeSoundEngine* CreateQuickTimeSoundEngine(QuickTimeSoundEngine* given);

}
