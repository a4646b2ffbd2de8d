#pragma once

#include <cstdint>
#include <string>

namespace ZobrTool {

// "0x" and the value in upper-case hexadecimal, at least digits wide.
std::string Hex(std::uint64_t value, int digits);

}
