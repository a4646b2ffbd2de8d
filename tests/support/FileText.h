#pragma once

#include <cstdint>
#include <string>

namespace Ravo::Omk {

class File;

// Writes the text at offset through the file; false when the write did not complete.
bool WriteText(File& file, std::uint64_t offset, std::string const& text);

}
