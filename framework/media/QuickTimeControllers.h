#pragma once

#include <quicktime/qt.h>

#include <cstdint>

// What the hook and the engines share about the invisible controllers of their movies.
namespace Ravo::Omk::QuickTimeControllers {

// The box and flags of a controller that is never shown: the movie's corner, not visible.
inline constexpr QT::Rect kHiddenBox { 0, 0, 4, 4 };
inline constexpr long kHiddenFlags = QT::mcTopLeftMovie | QT::mcNotVisible;

// A value that MCDoAction takes in its parameter pointer itself.
inline void* ActionValue(long value)
{
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
}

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

}
