#pragma once

#include "framework/core/Point.h"
#include "framework/graphics/GraphicEffect.h"

#include <cstdint>

namespace Ravo::Omk {

class Graphic;

// Blends two pictures A and B of one direct-colour format (16-bit 5-5-5 and 5-6-5,
// 24-bit, 32-bit) into the target at a level from 0 (all A) to 256 (all B). Bits outside
// the blended channels become 0 (the alpha of the 32-bit formats included).
class CrossFadeEffect : public GraphicEffect {
public:
    // The 16-bit formats take the halving shortcut at the middle levels only with an
    // averaging limit up to this.
    static constexpr std::uint8_t kAveragingLimit = 32;

    // The handles of the three front objects (none for a missing one); nothing owned.
    CrossFadeEffect(Graphic* destination, Graphic* a, Graphic* b);

    // False when a handle is missing, a picture is generic-only, the three format ids
    // differ or lie outside the direct-colour formats 7 to 16. The level is cut to 256;
    // size holds the width and height of the area.
    bool Init(std::uint32_t level, Point const& destination, Point const& inA, Point const& inB, Point const& size,
        std::uint8_t averagingLimit);

    GraphicHandle* A() const { return m_a; }
    GraphicHandle* B() const { return m_b; }
    std::uint32_t Level() const { return m_level; }

private:
    static bool Blend(CrossFadeEffect& effect);

    GraphicHandle* m_a;
    GraphicHandle* m_b;
    std::uint32_t m_level = 0;
    Point m_destination;
    Point m_inA;
    Point m_inB;
    Point m_size;
    std::uint8_t m_averagingLimit = 0;
};

}
