#pragma once
// PNG output of presented frames, for a person to look at what a test drew.

#include <cstdint>
#include <string>
#include <vector>

namespace plat::capture {

// Writes 0xAARRGGBB rows as an 8-bit RGBA PNG; false when the image is empty or the
// file cannot be written.
bool WritePng(int width, int height, std::vector<std::uint32_t> const& argb, std::string const& path);

}
