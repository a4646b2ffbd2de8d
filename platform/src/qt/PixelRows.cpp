#include "qt/PixelRows.h"

#include <cstring>

namespace plat::qt {

namespace {

// The 'BGRA' and 'RGBA' worlds have no alpha: their fourth byte stays 0. The 'ABGR'
// and ARGB worlds are opaque.
void ToBGRA(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t const pixel = source[i] & 0x00FFFFFFu;
        std::memcpy(destination + 4 * i, &pixel, 4);
    }
}

void ToRGBA(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        auto* out = destination + 4 * i;
        out[0] = std::uint8_t(p >> 16);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p);
        out[3] = 0;
    }
}

void ToABGR(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        auto* out = destination + 4 * i;
        out[0] = 0xFF;
        out[1] = std::uint8_t(p);
        out[2] = std::uint8_t(p >> 8);
        out[3] = std::uint8_t(p >> 16);
    }
}

void ToARGB(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        auto* out = destination + 4 * i;
        out[0] = 0xFF;
        out[1] = std::uint8_t(p >> 16);
        out[2] = std::uint8_t(p >> 8);
        out[3] = std::uint8_t(p);
    }
}

void ToRGB(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        auto* out = destination + 3 * i;
        out[0] = std::uint8_t(p >> 16);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p);
    }
}

void ToBGR(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        auto* out = destination + 3 * i;
        out[0] = std::uint8_t(p);
        out[1] = std::uint8_t(p >> 8);
        out[2] = std::uint8_t(p >> 16);
    }
}

void To555(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        auto const pixel = static_cast<std::uint16_t>(((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
        std::memcpy(destination + 2 * i, &pixel, 2);
    }
}

void To565(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        auto const pixel = static_cast<std::uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
        std::memcpy(destination + 2 * i, &pixel, 2);
    }
}

// Indexed worlds use a fixed palette of a 6x6x6 colour cube: index 36 r + 6 g + b.
void ToIndexed(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    auto level = [](std::uint32_t channel) { return (channel * 5 + 127) / 255; };
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        destination[i] = static_cast<std::uint8_t>(36 * level((p >> 16) & 0xFF) + 6 * level((p >> 8) & 0xFF)
            + level(p & 0xFF));
    }
}

}

RowWriter RowWriterFor(QT::OSType format)
{
    switch (format) {
    case QT::k32BGRAPixelFormat: return ToBGRA;
    case QT::k32RGBAPixelFormat: return ToRGBA;
    case QT::k32ABGRPixelFormat: return ToABGR;
    case QT::k32ARGBPixelFormat: return ToARGB;
    case QT::k24RGBPixelFormat: return ToRGB;
    case QT::k24BGRPixelFormat: return ToBGR;
    case QT::k16LE555PixelFormat: return To555;
    case QT::k16LE565PixelFormat: return To565;
    case QT::k8IndexedPixelFormat: return ToIndexed;
    default: return nullptr;
    }
}

}
