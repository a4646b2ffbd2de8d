#pragma once

#include <cstdint>

namespace Ravo::Omk {

// a + b in two's complement, without the undefined behaviour of a signed overflow.
constexpr std::int32_t WrappingAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// a - b in two's complement, without the undefined behaviour of a signed overflow.
constexpr std::int32_t WrappingSubtract(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// An integer point; also serves as a size (x the width, y the height).
class Point {
public:
    // The origin.
    constexpr Point() = default;
    // The point (x, y).
    constexpr Point(std::int32_t x, std::int32_t y)
        : x(x)
        , y(y)
    {
    }

    // True when both coordinates are equal.
    bool operator==(Point const& other) const = default;

    // A new point moved by (dx, dy); coordinates wrap modulo 2^32.
    Point Offset(std::int32_t dx, std::int32_t dy) const;
    // A new point with the sums of the coordinates; coordinates wrap modulo 2^32.
    Point operator+(Point const& other) const;

    std::int32_t x = 0;
    std::int32_t y = 0;
};

}
