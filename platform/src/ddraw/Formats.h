#pragma once
// DirectDraw pixel-format records and the layer's pixel layouts.

#include "pixels/Layout.h"

#include <directx/ddraw.h>

namespace plat::ddraw {

// False for formats a surface cannot have (YUV, four-character codes, odd bit counts).
bool LayoutFromFormat(DDPIXELFORMAT const& format, pixels::Layout& layout);
// The record of a layout: RGB with the masks, the fourth as alpha; or palette indices.
DDPIXELFORMAT FormatFromLayout(pixels::Layout const& layout);

}
