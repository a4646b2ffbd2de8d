#pragma once

#include "framework/core/Point.h"
#include "framework/core/String.h"

#include <cstdint>

namespace Ravo::Omk {

// The window or full-screen display a viewport asks for. A plain record copied by
// value; copies share the title's text until one is written. A new record holds what a
// new viewport handle holds before it is configured.
struct ViewportSettings {
    ViewportSettings() = default;
    ViewportSettings(String const& title, Point position, bool clientPosition, Point size, bool clientSize,
        bool fullScreen, bool bordered, bool caption, bool resizable, std::uint32_t depth, std::uint32_t colourModel,
        std::uint32_t presentMode, std::uint32_t backSurfaceCount, bool flipChain, bool verticalSync);

    // The titles have the same bytes and every other field is equal.
    bool operator==(ViewportSettings const& other) const;

    String title;
    Point position;
    // The position is that of the client area, not of the window frame.
    bool clientPosition = false;
    Point size;
    // The size is that of the client area, not of the window frame.
    bool clientSize = true;
    bool fullScreen = false;
    bool bordered = true;
    bool caption = true;
    bool resizable = true;
    // The display's depth code; 0 takes the current display's.
    std::uint32_t depth = 0;
    // 1 RGB; 0 takes the display's.
    std::uint32_t colourModel = 1;
    // What the per-frame update does: 2 copies graphic 1 onto graphic 0, 3 flips, any
    // other value nothing.
    std::uint32_t presentMode = 1;
    // The viewport has this many graphics behind the front one.
    std::uint32_t backSurfaceCount = 0;
    bool flipChain = false;
    // Presenting by copy first waits for the vertical blank.
    bool verticalSync = true;
};

}
