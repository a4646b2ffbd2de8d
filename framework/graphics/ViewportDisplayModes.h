#pragma once

#include "framework/core/Point.h"
#include "framework/graphics/PixelFormat.h"

#include <cstdint>

namespace Ravo::Omk {

// Visits the display modes a viewport can take, one call per mode, until Visit
// answers false.
class ViewportDisplayModes {
public:
    virtual ~ViewportDisplayModes();
    // A mode's size, format and refresh rate, and whether it can be used; true goes on.
    // The base stops at once.
    virtual bool Visit(Point const& size, PixelFormat const& format, std::uint32_t refreshRate, bool usable);
};

}
