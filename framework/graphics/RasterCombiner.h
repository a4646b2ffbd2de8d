#pragma once

#include "framework/graphics/RasterOp.h"

#include <cstdint>
#include <type_traits>

namespace Ravo::Omk {

// A raster operation fixed at compile time, so that the inner loops of the drawing
// routines carry no per-pixel dispatch. Combine gives the same bits as ApplyRasterOp.
template <std::uint32_t Op>
struct RasterCombiner {
    static_assert(Op < kRasterOpCount);
    static constexpr std::uint32_t kOp = Op;
    // The operations that ignore the destination.
    static constexpr bool kStoresOnly = Op == 0 || Op == 3 || Op == 12 || Op == 15;

    template <class T>
    static constexpr T Combine(T p, T d)
    {
        switch (Op) {
        case 0: return T(0);
        case 1: return T(p & d);
        case 2: return T(p & ~d);
        case 3: return p;
        case 4: return T(~p & d);
        case 5: return d;
        case 6: return T(p ^ d);
        case 7: return T(p | d);
        case 8: return T(~(p | d));
        case 9: return T(~(p ^ d));
        case 10: return T(~d);
        case 11: return T(p | ~d);
        case 12: return T(~p);
        case 13: return T(~p | d);
        case 14: return T(~(p & d));
        default: return T(~T(0));
        }
    }
};

template <std::uint32_t Op>
using RasterOpConstant = std::integral_constant<std::uint32_t, Op>;

// Calls function with RasterOpConstant<op> (the low 4 bits of op) and returns its result.
template <class Function>
decltype(auto) WithRasterOp(std::uint32_t op, Function&& function)
{
    switch (op & 15) {
    case 0: return function(RasterOpConstant<0>());
    case 1: return function(RasterOpConstant<1>());
    case 2: return function(RasterOpConstant<2>());
    case 3: return function(RasterOpConstant<3>());
    case 4: return function(RasterOpConstant<4>());
    case 5: return function(RasterOpConstant<5>());
    case 6: return function(RasterOpConstant<6>());
    case 7: return function(RasterOpConstant<7>());
    case 8: return function(RasterOpConstant<8>());
    case 9: return function(RasterOpConstant<9>());
    case 10: return function(RasterOpConstant<10>());
    case 11: return function(RasterOpConstant<11>());
    case 12: return function(RasterOpConstant<12>());
    case 13: return function(RasterOpConstant<13>());
    case 14: return function(RasterOpConstant<14>());
    default: return function(RasterOpConstant<15>());
    }
}

}
