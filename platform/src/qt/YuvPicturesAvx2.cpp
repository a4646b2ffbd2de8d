// The Y'CbCr writers for processors with AVX2. This source alone is compiled for
// AVX2, and its writers are chosen only when the processor has it.

#if defined(__AVX2__)
#include "qt/YuvKernel.h"

#include <immintrin.h>

namespace plat::qt {

namespace {

// Thirty-two pixels a block. Interleaving works within the two 128-bit lanes, so the
// loads deal the pixels out between the lanes: groups of four pixels in turn for
// 32-bit pixels, groups of eight for 16-bit ones; the interleaved results then come
// out in memory order.
struct Avx2 {
    using Vector = __m256i;
    static constexpr int kWidth = 32;

    static Vector Set8(int value) { return _mm256_set1_epi8(static_cast<char>(value)); }
    static Vector Set16(int value) { return _mm256_set1_epi16(static_cast<short>(value)); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_epi16(a, b); }
    static Vector Subtract(Vector a, Vector b) { return _mm256_sub_epi16(a, b); }
    static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    static Vector And(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    static Vector MultiplyHigh(Vector a, Vector b) { return _mm256_mulhi_epi16(a, b); }
    static Vector MultiplyHighUnsigned(Vector a, Vector b) { return _mm256_mulhi_epu16(a, b); }
    template <int Bits>
    static Vector ShiftLeft(Vector a) { return _mm256_slli_epi16(a, Bits); }
    template <int Bits>
    static Vector ShiftRight(Vector a) { return _mm256_srai_epi16(a, Bits); }
    template <int Bits>
    static Vector ShiftRightLogical(Vector a) { return _mm256_srli_epi16(a, Bits); }
    static Vector InterleaveLow8(Vector a, Vector b) { return _mm256_unpacklo_epi8(a, b); }
    static Vector InterleaveHigh8(Vector a, Vector b) { return _mm256_unpackhi_epi8(a, b); }
    static Vector InterleaveLow16(Vector a, Vector b) { return _mm256_unpacklo_epi16(a, b); }
    static Vector InterleaveHigh16(Vector a, Vector b) { return _mm256_unpackhi_epi16(a, b); }
    static Vector Pack(Vector a, Vector b) { return _mm256_packus_epi16(a, b); }
    static void Store(std::uint8_t* out, Vector a) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), a); }

    template <int Bytes>
    static Vector Deal(Vector pixels)
    {
        if constexpr (Bytes == 4)
            return _mm256_permutevar8x32_epi32(pixels, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
        else
            return _mm256_permute4x64_epi64(pixels, 0xD8);
    }

    template <int Bytes>
    static Vector Load(std::uint8_t const* pixels)
    {
        return Deal<Bytes>(_mm256_loadu_si256(reinterpret_cast<__m256i const*>(pixels)));
    }

    // The words are dealt out as the pixels they are spread to.
    template <int Bytes>
    static Vector ChromaWords(std::uint8_t const* samples, int shift)
    {
        __m128i bytes;
        if (shift == 1) {
            bytes = _mm_loadu_si128(reinterpret_cast<__m128i const*>(samples));
        } else {
            bytes = _mm_loadl_epi64(reinterpret_cast<__m128i const*>(samples));
            bytes = _mm_unpacklo_epi8(bytes, bytes);
        }
        Vector const words = Deal<Bytes>(_mm256_cvtepu8_epi16(bytes));
        return _mm256_xor_si256(_mm256_slli_epi16(words, 8), Set16(0x8000));
    }
};

}

YuvRowWriters const* Avx2YuvRowWriters()
{
    return &kVectorWriters<Avx2>;
}

}
#else
#include "qt/YuvKernel.h"

namespace plat::qt {

YuvRowWriters const* Avx2YuvRowWriters()
{
    return nullptr;
}

}
#endif
