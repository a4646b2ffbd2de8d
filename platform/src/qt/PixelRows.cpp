/*
 * Converts rows of 32-bit pixels into the byte layouts of off-screen worlds. RowWriterFor picks
 * one writer for a format, and the caller then runs it on each row, passing a count in pixels.
 * Formats whose pixel is one 16- or 32-bit value go through the chunked ConvertRow; the others are
 * written byte by byte or as palette indexes. The writers keep no state and check no bounds, so
 * the destination must have room for the whole count.
 */
#include "qt/PixelRows.h"

#include <cstring>

namespace plat::qt {

namespace {

// The 'BGRA' and 'RGBA' worlds have no alpha: their fourth byte stays 0. The 'ABGR'
// and ARGB worlds are opaque.
// Rows are converted in chunks through a local buffer, which the compiler turns into
// vector code; the destination needs no alignment.
constexpr int kChunk = 256;

// Convert is a template argument, not a runtime pointer, so the compiler can inline it into the
// loop. The last chunk may be short: 600 pixels go as 256, 256 and 88. A count of zero writes
// nothing.
template <typename Pixel, Pixel (*Convert)(std::uint32_t)>
void ConvertRow(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    Pixel chunk[kChunk];
    for (int done = 0; done < count; done += kChunk) {
        int const n = count - done < kChunk ? count - done : kChunk;
        for (int i = 0; i < n; ++i)
            chunk[i] = Convert(source[done + i]);
        std::memcpy(destination + std::size_t(done) * sizeof(Pixel), chunk, std::size_t(n) * sizeof(Pixel));
    }
}

// The scaler's BGRA output can carry alpha in the top byte, which is masked off.
std::uint32_t AsBGRA(std::uint32_t p)
{
    return p & 0x00FFFFFFu;
}

// Each shift drops a channel's low three bits and moves the rest into place: 0xFF8040 becomes
// 0x7E08.
std::uint16_t As555(std::uint32_t p)
{
    return static_cast<std::uint16_t>(((p >> 9) & 0x7C00) | ((p >> 6) & 0x03E0) | ((p >> 3) & 0x001F));
}

// Green keeps six bits here, so its shift is one less than in As555: 0xFF8040 becomes 0xFC08.
std::uint16_t As565(std::uint32_t p)
{
    return static_cast<std::uint16_t>(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
}

// The 'BGRA' and 'RGBA' worlds have no alpha: their fourth byte stays 0. The 'ABGR'
// and ARGB worlds are opaque.
void ToBGRA(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    ConvertRow<std::uint32_t, AsBGRA>(source, destination, count);
}

// Taking bytes out by shifts gives the same order in memory on any host.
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
    ConvertRow<std::uint16_t, As555>(source, destination, count);
}

void To565(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    ConvertRow<std::uint16_t, As565>(source, destination, count);
}

// Indexed worlds use a fixed palette of a 6x6x6 colour cube: index 36 r + 6 g + b.
void ToIndexed(std::uint32_t const* source, std::uint8_t* destination, int count)
{
    // Rounds to the nearest of six levels, 51 apart: 0, 64, 128 and 255 give 0, 1, 3 and 5. The
    // colour 0xFF8040 thus gets index 36*5 + 6*3 + 1 = 199, and the highest index is 215.
    auto level = [](std::uint32_t channel) { return (channel * 5 + 127) / 255; };
    for (int i = 0; i < count; ++i) {
        std::uint32_t const p = source[i];
        destination[i] = static_cast<std::uint8_t>(36 * level((p >> 16) & 0xFF) + 6 * level((p >> 8) & 0xFF)
            + level(p & 0xFF));
    }
}

}

void ClearFourthBytes(std::uint8_t* pixels, int count)
{
    std::uint32_t chunk[kChunk];
    for (int done = 0; done < count; done += kChunk) {
        int const n = count - done < kChunk ? count - done : kChunk;
        auto* at = pixels + std::size_t(done) * 4;
        // Copying out and back lets the pixels start at any address, where a cast to 32-bit access
        // would need alignment.
        std::memcpy(chunk, at, std::size_t(n) * 4);
        for (int i = 0; i < n; ++i)
            chunk[i] &= 0x00FFFFFFu;
        std::memcpy(at, chunk, std::size_t(n) * 4);
    }
}

// Callers must test for null: VideoPlayer::Draw gives up on a world whose format has no writer,
// even when the scaler could fill it directly.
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
