#pragma once

#include <cstdint>

namespace Ravo::Omk {

// The one colour model the system makes.
inline constexpr std::uint32_t kRGBColourModel = 1;

// A colour: red in bits 0-7 of the value, green in 8-15, blue in 16-23; bits 24-31
// hold the top byte of the pixel the colour was read from and are ignored when the
// colour becomes a pixel. The model tags the value; a colour of another model than a
// picture's counts there as black.
struct Colour {
    constexpr Colour() = default;
    constexpr Colour(std::uint32_t colourValue, std::uint32_t model = kRGBColourModel)
        : value(colourValue)
        , colourModel(model)
    {
    }

    // The colour from its channels, in the RGB model.
    static constexpr Colour FromRGB(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
    {
        return Colour(red | std::uint32_t(green) << 8 | std::uint32_t(blue) << 16);
    }

    constexpr std::uint8_t Red() const { return std::uint8_t(value); }
    constexpr std::uint8_t Green() const { return std::uint8_t(value >> 8); }
    constexpr std::uint8_t Blue() const { return std::uint8_t(value >> 16); }

    bool operator==(Colour const&) const = default;

    std::uint32_t value = 0;
    std::uint32_t colourModel = kRGBColourModel;
};

// The value when the two models are equal, else 0 (black).
constexpr std::uint32_t ColourValueInModel(std::uint32_t model, std::uint32_t value, std::uint32_t wantedModel)
{
    return model == wantedModel ? value : 0;
}

}
