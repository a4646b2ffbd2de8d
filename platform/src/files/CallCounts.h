#pragma once
// Counts the calls of the file, folder and volume functions by name, so that tests
// can tell how often a caller reached the platform (seeks, moves, device requests).

#include <cstddef>
#include <string_view>

namespace plat::files {

void CountCall(std::string_view function);
// The calls of a function since the last reset.
std::size_t CallCount(std::string_view function);

}
