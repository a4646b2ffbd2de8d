#pragma once
// The arithmetic of the Y'CbCr writers, written once over a set of vector operations
// and compiled for each instruction set in a source of its own. Every step is 16-bit
// integer arithmetic with one rounding at the end, so the vector code and the generic
// code give the same pixels:
//   luma   = ((Y << 8) | lumaLow) * lumaGain >> 16     (unsigned; 32 x the scaled luma)
//   u, v   = (Cb - 128) << 8, (Cr - 128) << 8
//   red    = (luma + (v * redV >> 16) + bias) >> 5
//   green  = (luma - (u * greenU >> 16) - (v * greenV >> 16) + bias) >> 5
//   blue   = (luma + (u * blueU >> 16) + bias) >> 5
// then clamped to 0-255. All sums stay within 16 bits.
//
// The code below has internal linkage on purpose: a copy built for a wider instruction
// set must never stand in for the baseline's at link time.

#include <cstddef>
#include <cstdint>

namespace plat::qt {

struct YuvCoefficients {
    std::uint16_t lumaGain;
    std::uint8_t lumaLow;
    std::int16_t redV;
    std::int16_t greenU;
    std::int16_t greenV;
    std::int16_t blueU;
    std::int16_t bias;
};

// Up to four rows that share one row of chroma.
struct YuvRowGroup {
    std::uint8_t const* luma[4];
    std::uint8_t* destination[4];
    int rows;
    std::uint8_t const* cb;
    std::uint8_t const* cr;
    int width;
    int chromaShift;
};

// The world layouts the writers produce; 24-bit worlds are made from kYuvBGRA rows.
enum YuvLayout { kYuvBGRA, kYuvRGBA, kYuvABGR, kYuvARGB, kYuv565, kYuv555, kYuvLayouts };

using YuvRowWriter = void (*)(YuvRowGroup const& group, YuvCoefficients const& coefficients);
using YuvRowWriters = YuvRowWriter[kYuvLayouts];

// The writers built for AVX2, or null where they are not built.
YuvRowWriters const* Avx2YuvRowWriters();

namespace {

enum class Byte { Red, Green, Blue, Zero, Opaque };

// The bytes of a 32-bit pixel in memory order.
template <Byte First, Byte Second, Byte Third, Byte Fourth>
struct Layout32 {
    static constexpr int kBytes = 4;
};

// A 16-bit little-endian pixel of five bits of red and blue and GreenBits of green.
template <int GreenBits>
struct Layout16 {
    static constexpr int kBytes = 2;
};

using LayoutBGRA = Layout32<Byte::Blue, Byte::Green, Byte::Red, Byte::Zero>;
using LayoutRGBA = Layout32<Byte::Red, Byte::Green, Byte::Blue, Byte::Zero>;
using LayoutABGR = Layout32<Byte::Opaque, Byte::Blue, Byte::Green, Byte::Red>;
using LayoutARGB = Layout32<Byte::Opaque, Byte::Red, Byte::Green, Byte::Blue>;
using Layout565 = Layout16<6>;
using Layout555 = Layout16<5>;

inline int MultiplyHigh(int a, int b)
{
    return (a * b) >> 16;
}

inline int Clamp8(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

template <Byte Which>
std::uint8_t ByteOf(int red, int green, int blue)
{
    switch (Which) {
    case Byte::Red: return std::uint8_t(red);
    case Byte::Green: return std::uint8_t(green);
    case Byte::Blue: return std::uint8_t(blue);
    case Byte::Zero: return 0;
    case Byte::Opaque: return 0xFF;
    }
    return 0;
}

template <Byte A, Byte B, Byte C, Byte D>
void StorePixel(Layout32<A, B, C, D>, std::uint8_t* out, int red, int green, int blue)
{
    out[0] = ByteOf<A>(red, green, blue);
    out[1] = ByteOf<B>(red, green, blue);
    out[2] = ByteOf<C>(red, green, blue);
    out[3] = ByteOf<D>(red, green, blue);
}

template <int GreenBits>
void StorePixel(Layout16<GreenBits>, std::uint8_t* out, int red, int green, int blue)
{
    int const pixel = (red >> 3) << (5 + GreenBits) | (green >> (8 - GreenBits)) << 5 | blue >> 3;
    out[0] = std::uint8_t(pixel);
    out[1] = std::uint8_t(pixel >> 8);
}

// Pixels from first to the end of the rows, one at a time.
template <class Layout>
void WritePixels(YuvRowGroup const& group, YuvCoefficients const& k, int first)
{
    for (int x = first; x < group.width; ++x) {
        int const chroma = x >> group.chromaShift;
        int const u = (group.cb[chroma] - 128) * 256;
        int const v = (group.cr[chroma] - 128) * 256;
        int const red = MultiplyHigh(v, k.redV) + k.bias;
        int const green = k.bias - MultiplyHigh(u, k.greenU) - MultiplyHigh(v, k.greenV);
        int const blue = MultiplyHigh(u, k.blueU) + k.bias;
        for (int row = 0; row < group.rows; ++row) {
            int const luma = MultiplyHigh(group.luma[row][x] << 8 | k.lumaLow, k.lumaGain);
            StorePixel(Layout {}, group.destination[row] + std::ptrdiff_t(x) * Layout::kBytes,
                Clamp8((luma + red) >> 5), Clamp8((luma + green) >> 5), Clamp8((luma + blue) >> 5));
        }
    }
}

// The vector operations (Ops) work on kWidth pixels a block. Their 128-bit lanes are
// independent: the loads put the pixels into the order, for pixels of Bytes bytes, in
// which interleaving within lanes gives the stores memory order.
//   Load<Bytes>(p): kWidth bytes of luma (or of chroma that is not subsampled across);
//   ChromaWords<Bytes>(p, shift): kWidth / 2 words of (C - 128) << 8, each sample
//     repeated for (1 << shift) / 2 words, so that interleaving the words with
//     themselves gives the pixels' order;
//   Set8, Set16, Add, Subtract, Xor, And, Or: bytes or 16-bit words;
//   MultiplyHigh, MultiplyHighUnsigned, ShiftRight<n> (arithmetic), ShiftLeft<n>,
//     ShiftRightLogical<n>: 16-bit words;
//   InterleaveLow8/High8, InterleaveLow16/High16: within lanes, the first operand's
//     element first; Pack: 16-bit words to bytes saturated to 0-255, first operand first;
//   Store(p, v).
template <class Ops, Byte Which>
typename Ops::Vector Select(typename Ops::Vector red, typename Ops::Vector green, typename Ops::Vector blue)
{
    switch (Which) {
    case Byte::Red: return red;
    case Byte::Green: return green;
    case Byte::Blue: return blue;
    case Byte::Zero: return Ops::Set8(0);
    case Byte::Opaque: return Ops::Set8(0xFF);
    }
    return Ops::Set8(0);
}

template <class Ops, Byte A, Byte B, Byte C, Byte D>
void StoreBlock(Layout32<A, B, C, D>, std::uint8_t* out, typename Ops::Vector red, typename Ops::Vector green,
    typename Ops::Vector blue)
{
    using Vector = typename Ops::Vector;
    Vector const first = Select<Ops, A>(red, green, blue);
    Vector const second = Select<Ops, B>(red, green, blue);
    Vector const third = Select<Ops, C>(red, green, blue);
    Vector const fourth = Select<Ops, D>(red, green, blue);
    Vector const low12 = Ops::InterleaveLow8(first, second);
    Vector const high12 = Ops::InterleaveHigh8(first, second);
    Vector const low34 = Ops::InterleaveLow8(third, fourth);
    Vector const high34 = Ops::InterleaveHigh8(third, fourth);
    constexpr int kStep = sizeof(Vector);
    Ops::Store(out, Ops::InterleaveLow16(low12, low34));
    Ops::Store(out + kStep, Ops::InterleaveHigh16(low12, low34));
    Ops::Store(out + 2 * kStep, Ops::InterleaveLow16(high12, high34));
    Ops::Store(out + 3 * kStep, Ops::InterleaveHigh16(high12, high34));
}

// The two bytes of each pixel are put together from the channels' bytes; the 16-bit
// shifts carry bits between neighbouring bytes, which the masks drop.
template <class Ops, int GreenBits>
void StoreBlock(Layout16<GreenBits>, std::uint8_t* out, typename Ops::Vector red, typename Ops::Vector green,
    typename Ops::Vector blue)
{
    using Vector = typename Ops::Vector;
    constexpr int kRedShift = 6 - GreenBits;
    constexpr int kHighGreenShift = 8 - (GreenBits - 3);
    constexpr int kLowGreenShift = GreenBits - 3;
    Vector redBits = red;
    if constexpr (kRedShift > 0)
        redBits = Ops::template ShiftRightLogical<kRedShift>(red);
    Vector const high = Ops::Or(Ops::And(redBits, Ops::Set8(0xF8 >> kRedShift)),
        Ops::And(Ops::template ShiftRightLogical<kHighGreenShift>(green), Ops::Set8((1 << (GreenBits - 3)) - 1)));
    Vector const low = Ops::Or(Ops::And(Ops::template ShiftLeft<kLowGreenShift>(green), Ops::Set8(0xE0)),
        Ops::And(Ops::template ShiftRightLogical<3>(blue), Ops::Set8(0x1F)));
    Ops::Store(out, Ops::InterleaveLow8(low, high));
    Ops::Store(out + sizeof(Vector), Ops::InterleaveHigh8(low, high));
}

// Whole blocks of Ops::kWidth pixels with the vector operations, the rest one at a time.
template <class Ops, class Layout>
void WriteRows(YuvRowGroup const& group, YuvCoefficients const& k)
{
    using Vector = typename Ops::Vector;
    constexpr int kBytes = Layout::kBytes;
    Vector const zero = Ops::Set8(0);
    Vector const signBit = Ops::Set16(0x8000);
    Vector const lumaLow = Ops::Set8(k.lumaLow);
    Vector const gain = Ops::Set16(k.lumaGain);
    Vector const bias = Ops::Set16(k.bias);
    Vector const redV = Ops::Set16(k.redV);
    Vector const greenU = Ops::Set16(k.greenU);
    Vector const greenV = Ops::Set16(k.greenV);
    Vector const blueU = Ops::Set16(k.blueU);
    int const rows = group.rows;
    int const width = group.width;
    int const shift = group.chromaShift;
    std::uint8_t const* const* const luma = group.luma;
    std::uint8_t* const* const destination = group.destination;
    // A channel's bytes from the low and high halves of the luma and the channel's terms.
    auto const channel = [](Vector const* luma, Vector const* term) {
        return Ops::Pack(Ops::template ShiftRight<5>(Ops::Add(luma[0], term[0])),
            Ops::template ShiftRight<5>(Ops::Add(luma[1], term[1])));
    };
    int x = 0;
    for (; x + Ops::kWidth <= width; x += Ops::kWidth) {
        Vector red[2], green[2], blue[2];
        auto const terms = [&](Vector u, Vector v, int half) {
            red[half] = Ops::Add(Ops::MultiplyHigh(v, redV), bias);
            green[half]
                = Ops::Subtract(Ops::Subtract(bias, Ops::MultiplyHigh(u, greenU)), Ops::MultiplyHigh(v, greenV));
            blue[half] = Ops::Add(Ops::MultiplyHigh(u, blueU), bias);
        };
        if (shift == 0) {
            Vector const cb = Ops::template Load<kBytes>(group.cb + x);
            Vector const cr = Ops::template Load<kBytes>(group.cr + x);
            terms(Ops::Xor(Ops::InterleaveLow8(zero, cb), signBit), Ops::Xor(Ops::InterleaveLow8(zero, cr), signBit), 0);
            terms(Ops::Xor(Ops::InterleaveHigh8(zero, cb), signBit), Ops::Xor(Ops::InterleaveHigh8(zero, cr), signBit), 1);
        } else {
            // Each chroma word covers two pixels or more: its terms are worked out once
            // and then spread to the pixels.
            terms(Ops::template ChromaWords<kBytes>(group.cb + (x >> shift), shift),
                Ops::template ChromaWords<kBytes>(group.cr + (x >> shift), shift), 0);
            auto const spread = [](Vector* term) {
                term[1] = Ops::InterleaveHigh16(term[0], term[0]);
                term[0] = Ops::InterleaveLow16(term[0], term[0]);
            };
            spread(red);
            spread(green);
            spread(blue);
        }
        for (int row = 0; row < rows; ++row) {
            Vector const bytes = Ops::template Load<kBytes>(luma[row] + x);
            Vector const y[2] = { Ops::MultiplyHighUnsigned(Ops::InterleaveLow8(lumaLow, bytes), gain),
                Ops::MultiplyHighUnsigned(Ops::InterleaveHigh8(lumaLow, bytes), gain) };
            StoreBlock<Ops>(Layout {}, destination[row] + std::ptrdiff_t(x) * kBytes, channel(y, red),
                channel(y, green), channel(y, blue));
        }
    }
    WritePixels<Layout>(group, k, x);
}

template <class Ops>
constexpr YuvRowWriters kVectorWriters = { WriteRows<Ops, LayoutBGRA>, WriteRows<Ops, LayoutRGBA>,
    WriteRows<Ops, LayoutABGR>, WriteRows<Ops, LayoutARGB>, WriteRows<Ops, Layout565>, WriteRows<Ops, Layout555> };

}

}
