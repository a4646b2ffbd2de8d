/*
 * Formats a value through a stream; 0x1F at four digits gives 0x001F.
 */
#include "tools/zobrtool/HexText.h"

#include <iomanip>
#include <sstream>

namespace ZobrTool {

std::string Hex(std::uint64_t value, int digits)
{
    std::ostringstream text;
    text << "0x" << std::hex << std::uppercase << std::setw(digits) << std::setfill('0') << value;
    return text.str();
}

}
