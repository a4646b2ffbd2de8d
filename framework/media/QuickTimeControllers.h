#pragma once

#include "framework/core/ErrorId.h"

#include <quicktime/qt.h>

#include <cstddef>
#include <cstdint>

namespace Ravo::Omk {
class Path;
class String;
}

// What the hook and the engines share about their movies and the invisible controllers.
namespace Ravo::Omk::QuickTimeControllers {

// The box and flags of a controller that is never shown: the movie's corner, not visible.
inline constexpr QT::Rect kHiddenBox { 0, 0, 4, 4 };
inline constexpr long kHiddenFlags = QT::mcTopLeftMovie | QT::mcNotVisible;

// A value that MCDoAction takes in its parameter pointer itself.
inline void* ActionValue(long value)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}

// The path's native full text and its file specification; false (reported as badPath)
// when the text is empty or the services refuse it. A missing file passes: opening it
// fails later.
bool SpecOfPath(Path const& path, String& text, QT::FSSpec& spec, ErrorId badPath);

// Undoes a half-made movie (either may be null or 0) after reporting the code; null.
std::nullptr_t Abandon(QT::Movie movie, short fileRef, ErrorId code);

// The codes of an engine for the steps of opening a movie file.
struct OpenFileCodes {
    ErrorId refused;
    ErrorId openFailed;
    ErrorId newMovieFailed;
};
// Opens the file that the file specification names (text: its path) and its movie; null
// when a step fails, after reporting why the services refused the file (codes.refused,
// context "<path>: <why>") when they say, then the step's code. The file stays open in
// fileRef.
QT::Movie OpenFileMovie(QT::FSSpec const& spec, String const& text, short& fileRef, OpenFileCodes const& codes);

// Times of a movie of the scale in milliseconds and back, in unsigned 32-bit arithmetic
// that divides first where multiplying first would overflow; 0 for a scale of 0.
inline std::uint32_t TimeToMilliseconds(std::uint32_t time, std::uint32_t scale)
{
    // Below this a time times 1000 fits 32 bits.
    constexpr std::uint32_t kExactLimit = 4294967;
    if (scale == 0)
        return 0;
    return time < kExactLimit ? time * 1000 / scale : time / scale * 1000;
}

inline std::uint32_t MillisecondsToTime(std::uint32_t milliseconds, std::uint32_t scale)
{
    if (scale == 0)
        return 0;
    return 0xFFFFFFFFU / scale > milliseconds ? milliseconds * scale / 1000 : milliseconds / 1000 * scale;
}

// The same in the time scale of the movie.
inline std::uint32_t TimeToMilliseconds(QT::Movie movie, std::uint32_t time)
{
    return TimeToMilliseconds(time, static_cast<std::uint32_t>(QT::GetMovieTimeScale(movie)));
}

inline std::uint32_t MillisecondsToTime(QT::Movie movie, std::uint32_t milliseconds)
{
    return MillisecondsToTime(milliseconds, static_cast<std::uint32_t>(QT::GetMovieTimeScale(movie)));
}

// A volume of 0 to 255 as the services' level and back: 0 stays silent, 255 is their
// full volume, 256.
inline short VolumeLevel(std::uint8_t volume)
{
    return volume == 0 ? short { 0 } : static_cast<short>(volume + 1);
}

inline std::uint8_t VolumeOfLevel(short level)
{
    return level <= 0 ? std::uint8_t { 0 } : static_cast<std::uint8_t>((level - 1) & 0xFF);
}

}
