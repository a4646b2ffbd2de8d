/*
 * Turns graphic values into readable text for failed tests. GoogleTest finds the PrintTo overloads
 * by argument type and calls them when an expectation on such a value fails; the one for DrawCall
 * builds on the one for its rectangles. PixelPrinterFor and RowsOf serve PixelsEqual instead, the
 * first by naming what a pixel shows, the second by describing where a picture's rows lie.
 */
#include "tests/support/GraphicPrinters.h"

#include <iomanip>
#include <ostream>
#include <sstream>

namespace Ravo::Omk {

namespace {

char const* KindName(DrawCall::Kind kind)
{
    switch (kind) {
    case DrawCall::StretchedBlit: return "StretchedBlit";
    case DrawCall::Blit: return "Blit";
    case DrawCall::Clear: return "Clear";
    case DrawCall::Line: return "Line";
    case DrawCall::HorizontalLine: return "HorizontalLine";
    case DrawCall::VerticalLine: return "VerticalLine";
    case DrawCall::Rectangle: return "Rectangle";
    case DrawCall::Circle: return "Circle";
    case DrawCall::Shape: return "Shape";
    }
    // Reached only by a value outside the enumerators. Without a default label, compilers can warn
    // when a new kind has no case.
    return "?";
}

}

void PrintTo(PixelFormat const& format, std::ostream* out)
{
    auto const mask = [&](std::uint32_t value) -> std::ostream& {
        // The width applies to one number only and is set anew for each mask, while std::dec must
        // be restored so that the following numbers print in decimal.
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

PixelPrinter PixelPrinterFor(PixelFormat const& format)
{
    // The format is captured by value, so the printer may outlive the object it was made from.
    return [format](std::uint64_t value, int pixelSize) {
        std::ostringstream out;
        out << PrintPixelHex(value, pixelSize) << " (";
        auto const pixel = std::uint32_t(value);
        if (format.IsPaletted()) {
            out << "index " << pixel << ")";
            return out.str();
        }
        std::uint32_t const colour = format.ColourValueFromPixel(pixel);
        out << "red " << (colour & 0xFF) << ", green " << (colour >> 8 & 0xFF) << ", blue " << (colour >> 16 & 0xFF);
        if (format.alphaMask != 0 && !format.alphaInfo.IsNone()) {
            // The extra channel is printed as stored, only shifted down and not widened to 8 bits:
            // a full 4-bit alpha prints as 15, not 255.
            out << (format.alphaInfo.kind == PixelFormat::AlphaInfo::kDepthBits ? ", Z " : ", alpha ")
                << ((pixel & format.alphaMask) >> format.alphaShift);
        }
        out << ")";
        return out.str();
    };
}

void PrintTo(DrawCall const& call, std::ostream* out)
{
    *out << KindName(call.kind) << " ";
    PrintTo(call.destination, out);
    *out << " from ";
    PrintTo(call.source, out);
    *out << " pixel 0x" << std::hex << call.pixel << std::dec << " op " << call.op << (call.fill ? " filled" : "");
}

PixelRows RowsOf(MemoryGraphicHandle const& picture)
{
    // The result points into the picture's memory, so the picture must outlive it.
    return { picture.Row(0), int(picture.Width()), int(picture.Height()),
        int(BytesPerPixel(picture.Format().depthCode)), picture.RowPitch() };
}

}
