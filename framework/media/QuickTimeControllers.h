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

}
