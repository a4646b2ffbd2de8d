/*
 * Supplies the visitor's defaults: Visit answers false, ending an enumeration at its first mode.
 */
#include "framework/graphics/ViewportDisplayModes.h"

namespace Ravo::Omk {

ViewportDisplayModes::~ViewportDisplayModes() = default;

bool ViewportDisplayModes::Visit(Point const& size, PixelFormat const& format, std::uint32_t refreshRate, bool usable)
{
    return false;
}

}
