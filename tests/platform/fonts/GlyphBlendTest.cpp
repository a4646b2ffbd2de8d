// Glyph coverage blended over pixels of every layout gives what the conversion
// through 0xAARRGGBB gives: the mixed channels, and alpha opaque.

#include "pixels/Blitter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using plat::pixels::Buffer;
using plat::pixels::Converter;
using plat::pixels::Layout;

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct LayoutCase {
    char const* name;
    Layout layout;
};

class GlyphBlendTest : public testing::TestWithParam<LayoutCase> { };

std::uint32_t Mix(std::uint32_t under, std::uint32_t over, unsigned coverage)
{
    std::uint32_t result = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        unsigned const a = (under >> shift) & 0xFF;
        unsigned const b = (over >> shift) & 0xFF;
        // Adding 127 before the division rounds to the nearest value: 196 over 0 at coverage 128
        // is 25088 / 255, about 98.4, and gives 98. Coverage 0 returns a and coverage 255 returns
        // b exactly.
        result |= ((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
    }
    return result;
}

TEST_P(GlyphBlendTest, EqualsTheWayThroughArgb)
{
    Layout const layout = GetParam().layout;
    int const bytes = layout.Bytes();
    constexpr int kSize = 16;
    // The fixed seed gives the same pixels and coverage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::uint8_t> memory(kSize * kSize * 4);
    for (auto& byte : memory)
        byte = static_cast<std::uint8_t>(random());
    std::vector<std::uint8_t> coverage(kSize * kSize);
    // About a quarter of the values are 255, another quarter 0 (a third of the rest) and the
    // others arbitrary, so both ends of the range come up often.
    for (auto& value : coverage)
        value = static_cast<std::uint8_t>(random() % 4 == 0 ? 255 : random() % 3 == 0 ? 0 : random());
    // BlendMask changes the pixels in place, so the old ones are kept for working out the expected
    // result.
    std::vector<std::uint8_t> const before = memory;
    // Rows are 64 bytes apart in every layout; pixels of two bytes use only the first 32 of them.
    Buffer const buffer { memory.data(), kSize * 4, kSize, kSize, layout, {} };
    std::uint32_t const rgb = 0x3A91C4;
    plat::pixels::BlendMask(buffer, 0, 0, plat::pixels::Mask { coverage.data(), kSize, kSize, kSize }, RECT { 0, 0, kSize, kSize }, rgb);

    Converter const converter(layout);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            std::uint32_t under = 0;
            std::uint32_t after = 0;
            // A pixel of two or three bytes fills only the low bytes of the value, and the others
            // stay zero.
            std::memcpy(&under, before.data() + y * kSize * 4 + x * bytes, static_cast<std::size_t>(bytes));
            std::memcpy(&after, memory.data() + y * kSize * 4 + x * bytes, static_cast<std::size_t>(bytes));
            unsigned const c = coverage[static_cast<std::size_t>(y * kSize + x)];
            // At coverage 0 the raw pixel must stay as it was, alpha bits included. Sending it
            // through Mix would make it opaque.
            std::uint32_t const expected = c == 0 ? under : converter.FromArgb(Mix(converter.ToArgb(under), rgb, c));
            ASSERT_EQ(after, expected) << x << ", " << y << " at coverage " << c;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GlyphBlendTest,
    testing::Values(LayoutCase { "Rgb565", Layout::Rgb565() }, LayoutCase { "Rgb555", Layout::Rgb555() },
        LayoutCase { "Argb4444", Layout { 16, 0xF00, 0xF0, 0xF, 0xF000 } }, LayoutCase { "Argb1555", Layout { 16, 0x7C00, 0x3E0, 0x1F, 0x8000 } },
        LayoutCase { "Rgb888", Layout::Rgb888() }, LayoutCase { "Xrgb8888", Layout::Xrgb8888() },
        LayoutCase { "Argb8888", Layout::Argb8888() }, LayoutCase { "Xbgr8888", Layout { 32, 0xFF, 0xFF00, 0xFF0000, 0 } }),
    [](auto const& info) { return std::string(info.param.name); });

}
