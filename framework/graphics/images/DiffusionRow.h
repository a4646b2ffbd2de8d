#pragma once
// Floyd-Steinberg error diffusion of one row of 3-byte pixels into a 16-bit graphic row,
// shared by the converters of every codec whose pixels are bytes of red, green and blue.

#include "framework/graphics/images/PixelRowWriter.h"
#include "framework/graphics/images/RowConverters.h"

#include <cstddef>
#include <cstdint>

namespace Ravo::Omk {

// The running terms of one channel along a row of error diffusion.
struct DiffusedChannel {
    std::int32_t mask;
    std::int32_t carry = 0;
    std::int32_t behind = 0;
    std::int32_t below = 0;

    // The channel's value at a pixel whose error term is error; hands the dropped bits
    // on to the pixel ahead (7/16) and to the row below: behind (3/16), under (5/16) and
    // ahead (1/16).
    std::int32_t Step(std::int32_t sourceValue, std::int32_t error, std::int32_t& errorBehind)
    {
        std::int32_t value = sourceValue + ((carry + error + 8) >> 4);
        value = value > 255 ? 255 : value;
        std::int32_t const e = value & mask;
        errorBehind = behind + 3 * e;
        behind = below + 5 * e;
        below = e;
        carry = 7 * e;
        return value;
    }
};

// One row of error diffusion in a serpentine scan that turns at every row. Source pixels
// are three bytes, red first when RedFirst, else blue first; the writer's key bytes are
// in the same order. Keyed: pixels of the key colour are written exactly, taking and
// giving no error. Everything the loop reads is held in locals: the stores into the row
// may alias any byte, and would make the compiler read the writer again.
template <bool Keyed, bool RedFirst>
void DiffuseRow(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    if (count == 0)
        return;
    constexpr int kRed = RedFirst ? 0 : 2;
    constexpr int kBlue = RedFirst ? 2 : 0;
    writer.leftToRight = !writer.leftToRight;
    std::ptrdiff_t const d = writer.leftToRight ? 1 : -1;
    ChannelInfo const& channels = writer.GraphicChannels();
    PixelRowWriter::ChannelTables const& to = writer.Channels();
    DiffusedChannel blue{(1 << channels.blueLoss) - 1};
    DiffusedChannel green{(1 << channels.greenLoss) - 1};
    DiffusedChannel red{(1 << channels.redLoss) - 1};
    std::uint8_t const key0 = writer.key[0];
    std::uint8_t const key1 = writer.key[1];
    std::uint8_t const key2 = writer.key[2];
    std::ptrdiff_t const x = d > 0 ? 0 : std::ptrdiff_t(count) - 1;
    std::int32_t* error = writer.ErrorAt(std::int32_t(x));
    std::uint8_t const* in = source + (std::size_t(sourceX) + std::size_t(x)) * 3;
    std::uint8_t* out = destination + (std::size_t(destinationX) + std::size_t(x)) * 2;
    for (std::uint32_t i = 0; i < count; ++i, error += 3 * d, in += 3 * d, out += 2 * d) {
        std::uint32_t b = in[kBlue];
        std::uint32_t g = in[1];
        std::uint32_t r = in[kRed];
        if (Keyed && in[0] == key0 && in[1] == key1 && in[2] == key2) {
            blue.carry = green.carry = red.carry = 0;
        } else {
            std::int32_t* errorBehind = error - 3 * d;
            b = std::uint32_t(blue.Step(std::int32_t(b), error[0], errorBehind[0]));
            g = std::uint32_t(green.Step(std::int32_t(g), error[1], errorBehind[1]));
            r = std::uint32_t(red.Step(std::int32_t(r), error[2], errorBehind[2]));
        }
        Store16(out, to.Pack(r, g, b));
    }
    // The last pixel's column gets what was left behind it.
    error -= 3 * d;
    error[0] = blue.behind;
    error[1] = green.behind;
    error[2] = red.behind;
}

}
