#include "tests/support/GraphicPrinters.h"

#include <iomanip>
#include <ostream>

namespace Ravo::Omk {

void PrintTo(PixelFormat const& format, std::ostream* out)
{
    auto const mask = [&](std::uint32_t value) -> std::ostream& {
        return *out << std::hex << std::uppercase << std::setfill('0') << std::setw(4) << value << std::dec;
    };
    *out << "format " << format.formatId << " (depth " << format.depthCode << ", masks ";
    mask(format.redMask) << "/";
    mask(format.greenMask) << "/";
    mask(format.blueMask) << "/";
    mask(format.alphaMask) << ", alpha kind " << unsigned(format.alphaInfo.kind);
    if (format.alphaInfo.first != 0 || format.alphaInfo.second != 0)
        *out << " values " << format.alphaInfo.first << "/" << format.alphaInfo.second;
    *out << ", palette " << format.paletteSize << ")";
}

void PrintTo(Colour const& colour, std::ostream* out)
{
    *out << "colour 0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(8) << colour.value << std::dec
         << " model " << colour.colourModel;
}

void PrintTo(Rect const& rect, std::ostream* out)
{
    *out << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", " << rect.bottom << ")";
}

void PrintTo(Point const& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}

}
