#include "framework/storage/CRC32Forms.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// The folding of "Fast CRC Computation for Generic Polynomials Using PCLMULQDQ" for the
// reflected polynomial 0xEDB88320. Four 128-bit lanes are folded forward over 64 bytes at a
// time, then into one lane, then reduced: 128 to 64 bits, 64 to 32 bits by Barrett reduction.
namespace {

// Each constant is x^n mod P(x), bit-reflected and shifted left by one, for the distance n that
// a fold moves a 64-bit half over.
alignas(16) constexpr std::uint64_t kFoldBy4[2] = {0x154442bd4, 0x1c6e41596}; // 4 * 128 + 32 and 4 * 128 - 32
alignas(16) constexpr std::uint64_t kFoldBy1[2] = {0x1751997d0, 0x0ccaa009e}; // 128 + 32 and 128 - 32
alignas(16) constexpr std::uint64_t kFold64[2] = {0x163cd6124, 0};            // 64
// P(x) reflected, and the Barrett constant floor(x^64 / P(x)) reflected.
alignas(16) constexpr std::uint64_t kBarrett[2] = {0x1db710641, 0x1f7011641};

constexpr std::size_t kLane = 16;
constexpr std::size_t kRound = 4 * kLane;

__attribute__((target("pclmul,sse2"))) inline __m128i Load(std::uint8_t const* bytes)
{
    return _mm_loadu_si128(reinterpret_cast<__m128i const*>(bytes));
}

// The lane moved forward by the distance of the constants, plus the next data.
__attribute__((target("pclmul,sse2"))) inline __m128i Fold(__m128i lane, __m128i constants, __m128i data)
{
    __m128i const low = _mm_clmulepi64_si128(lane, constants, 0x00);
    __m128i const high = _mm_clmulepi64_si128(lane, constants, 0x11);
    return _mm_xor_si128(_mm_xor_si128(high, low), data);
}

// Runs of a multiple of 16 bytes, at least 64.
__attribute__((target("pclmul,sse2"))) std::uint32_t FoldBlocks(std::uint32_t state, std::uint8_t const* next,
                                                                std::size_t count)
{
    __m128i a = _mm_xor_si128(Load(next), _mm_cvtsi32_si128(static_cast<int>(state)));
    __m128i b = Load(next + 16);
    __m128i c = Load(next + 32);
    __m128i d = Load(next + 48);
    next += kRound;
    count -= kRound;

    __m128i const by4 = _mm_load_si128(reinterpret_cast<__m128i const*>(kFoldBy4));
    for (; count >= kRound; count -= kRound, next += kRound) {
        a = Fold(a, by4, Load(next));
        b = Fold(b, by4, Load(next + 16));
        c = Fold(c, by4, Load(next + 32));
        d = Fold(d, by4, Load(next + 48));
    }

    __m128i const by1 = _mm_load_si128(reinterpret_cast<__m128i const*>(kFoldBy1));
    a = Fold(a, by1, b);
    a = Fold(a, by1, c);
    a = Fold(a, by1, d);
    for (; count >= kLane; count -= kLane, next += kLane)
        a = Fold(a, by1, Load(next));

    // 128 bits to 64: the low half moved over 64 bits onto the high half.
    __m128i const low32 = _mm_setr_epi32(-1, 0, -1, 0);
    a = _mm_xor_si128(_mm_srli_si128(a, 8), _mm_clmulepi64_si128(a, by1, 0x10));
    // Then the low 32 bits moved over 64 onto the rest.
    __m128i const by64 = _mm_loadl_epi64(reinterpret_cast<__m128i const*>(kFold64));
    a = _mm_xor_si128(_mm_srli_si128(a, 4), _mm_clmulepi64_si128(_mm_and_si128(a, low32), by64, 0x00));

    // Barrett reduction to the 32-bit remainder.
    __m128i const barrett = _mm_load_si128(reinterpret_cast<__m128i const*>(kBarrett));
    __m128i quotient = _mm_clmulepi64_si128(_mm_and_si128(a, low32), barrett, 0x10);
    quotient = _mm_clmulepi64_si128(_mm_and_si128(quotient, low32), barrett, 0x00);
    a = _mm_xor_si128(a, quotient);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(a, 4)));
}

}

bool CrcFoldingAvailable()
{
    // The CPU is asked here, where it may run before the constructors that ask it otherwise.
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
}

std::uint32_t AdvanceCrcByFolding(std::uint32_t state, std::uint8_t const* bytes, std::size_t count)
{
    if (count < kRound)
        return AdvanceCrcByTable(state, bytes, count);
    std::size_t const folded = count & ~(kLane - 1);
    state = FoldBlocks(state, bytes, folded);
    return AdvanceCrcByTable(state, bytes + folded, count - folded);
}

#else

bool CrcFoldingAvailable()
{
    return false;
}

std::uint32_t AdvanceCrcByFolding(std::uint32_t state, std::uint8_t const* bytes, std::size_t count)
{
    return AdvanceCrcByTable(state, bytes, count);
}

#endif
