#pragma once

#include "framework/graphics/images/PixelRowWriter.h"

#include <cstdint>

// The row converters of pictures whose pixels are three bytes red, green, blue (decoded
// JPEG rows, PCX planes gathered into pixels), and the reading of graphic rows back into
// such bytes for the encoders.
namespace Ravo::Omk {

// Bytes red, green, blue packed by the writer's graphic channels.
void Rgb24ToPixel16(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
void Rgb24ToPixel32(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
// Whether three planes of bytes go straight into the graphic's 32-bit pixels: channels of
// whole bytes.
bool PlanesFitPixel32(ChannelInfo const& graphicChannels);
// count pixels of three planes (red, green, blue bytes) into 32-bit pixels of whole-byte
// channels, the extra channel 0.
void Planes24ToPixel32(ChannelInfo const& graphicChannels, std::uint8_t const* red, std::uint8_t const* green,
    std::uint8_t const* blue, std::uint8_t* destination, std::uint32_t count);
// Floyd-Steinberg error diffusion into 16 bits; keyed, pixels of the writer's key colour
// (its bytes red, green, blue) are written exactly.
void Rgb24ToPixel16Diffused(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);
void Rgb24ToPixel16DiffusedKeyed(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count);

// The converter of red, green, blue rows into a graphic of the bits per pixel and format
// (diffused: with error diffusion, keyed: with a key colour); null when there is none.
RowConverter ChooseRgb24Converter(std::uint32_t graphicBits, PixelFormat const& graphicFormat, bool diffused,
    bool keyed);

// Reads count pixels of a graphic row into bytes red, green, blue, by the graphic's
// channels (16 and 32 bits) or its byte order (24 bits).
using RgbRowReader = void (*)(ChannelInfo const& channels, std::uint8_t const* row, std::uint32_t count,
    std::uint8_t* rgb);
// The reader of a graphic of the bits per pixel and format; null when there is none.
RgbRowReader ChooseRgbRowReader(std::uint32_t graphicBits, PixelFormat const& graphicFormat);

}
