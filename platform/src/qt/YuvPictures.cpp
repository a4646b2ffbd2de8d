/*
 * Turns planar Y'CbCr frames of libavutil into rows of RGB pixels. YuvPictureOf checks that a
 * frame has the plain three-plane shape and describes it without copying samples. WriteYuvPicture
 * takes that description, walks the picture in groups of rows that share a chroma row, and passes
 * each group to a row writer. The writer comes from ChosenWriters, which weighs the processor
 * against s_kernel, the setting that UseYuvKernel changes. Destinations of 24 bits take a second
 * pass, from staged BGRA rows through a RowWriter.
 */
#include "qt/YuvPictures.h"

#include "qt/PixelRows.h"
#include "qt/YuvKernel.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixdesc.h>
}

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat::qt {

namespace {

// ITU-R BT.601 in the fixed point of YuvKernel.h: Cr to red 1.402, Cb to blue 1.772,
// Cb and Cr to green 0.344136 and 0.714136, scaled by 255/224 for video range, whose
// luma is scaled by 255/219 from 16. The luma terms were searched for so that every
// grey (Cb = Cr = 128) comes out as the exactly rounded value; no channel is more than
// 0.57 from the exact one.
constexpr YuvCoefficients kVideoRange { 9539, 4, 13075, 3209, 6660, 16525, -581 };
// The unit is 1/8192: 1.402 * 8192 gives 11485 for Cr to red, and a further 255/224 gives the
// 13075 of the video range.
constexpr YuvCoefficients kFullRange { 8192, 0, 11485, 2819, 5850, 14516, 16 };

template <class Layout>
void WriteEachPixel(YuvRowGroup const& group, YuvCoefficients const& coefficients)
{
    WritePixels<Layout>(group, coefficients, 0);
}

// The order has to follow the YuvLayout values, because WriteYuvPicture indexes the table with
// one.
constexpr YuvRowWriters kGenericWriters = { WriteEachPixel<LayoutBGRA>, WriteEachPixel<LayoutRGBA>,
    WriteEachPixel<LayoutABGR>, WriteEachPixel<LayoutARGB>, WriteEachPixel<Layout565>, WriteEachPixel<Layout555> };

#if defined(__SSE2__)
// Sixteen pixels a block, in memory order.
struct Sse2 {
    using Vector = __m128i;
    static constexpr int kWidth = 16;

    static Vector Set8(int value) { return _mm_set1_epi8(static_cast<char>(value)); }
    static Vector Set16(int value) { return _mm_set1_epi16(static_cast<short>(value)); }
    static Vector Add(Vector a, Vector b) { return _mm_add_epi16(a, b); }
    static Vector Subtract(Vector a, Vector b) { return _mm_sub_epi16(a, b); }
    static Vector Xor(Vector a, Vector b) { return _mm_xor_si128(a, b); }
    static Vector And(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector Or(Vector a, Vector b) { return _mm_or_si128(a, b); }
    // Keeps the upper half of the signed 32-bit product, (a * b) >> 16: 8192 times 11485 gives
    // 1435.
    static Vector MultiplyHigh(Vector a, Vector b) { return _mm_mulhi_epi16(a, b); }
    static Vector MultiplyHighUnsigned(Vector a, Vector b) { return _mm_mulhi_epu16(a, b); }
    template <int Bits>
    static Vector ShiftLeft(Vector a) { return _mm_slli_epi16(a, Bits); }
    template <int Bits>
    static Vector ShiftRight(Vector a) { return _mm_srai_epi16(a, Bits); }
    template <int Bits>
    static Vector ShiftRightLogical(Vector a) { return _mm_srli_epi16(a, Bits); }
    static Vector InterleaveLow8(Vector a, Vector b) { return _mm_unpacklo_epi8(a, b); }
    static Vector InterleaveHigh8(Vector a, Vector b) { return _mm_unpackhi_epi8(a, b); }
    static Vector InterleaveLow16(Vector a, Vector b) { return _mm_unpacklo_epi16(a, b); }
    static Vector InterleaveHigh16(Vector a, Vector b) { return _mm_unpackhi_epi16(a, b); }
    // Saturates signed words to unsigned bytes, so -5 becomes 0 and 300 becomes 255 without a
    // separate clamp.
    static Vector Pack(Vector a, Vector b) { return _mm_packus_epi16(a, b); }
    static void Store(std::uint8_t* out, Vector a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a); }

    // Bytes has no effect here, since 128-bit interleaving already keeps memory order; the AVX2
    // counterpart needs it to deal pixels between its lanes.
    template <int Bytes>
    static Vector Load(std::uint8_t const* pixels) { return _mm_loadu_si128(reinterpret_cast<__m128i const*>(pixels)); }

    // Returns eight signed words that cover sixteen pixels, one word for two neighbouring pixels.
    // With a shift of 1 that takes eight samples, with a shift of 2 four samples, each used twice.
    template <int Bytes>
    static Vector ChromaWords(std::uint8_t const* samples, int shift)
    {
        Vector bytes;
        if (shift == 1) {
            bytes = _mm_loadl_epi64(reinterpret_cast<__m128i const*>(samples));
        } else {
            // Copying exactly four bytes keeps the load from reading past the samples this block
            // needs, and asks for no alignment.
            std::int32_t four;
            std::memcpy(&four, samples, sizeof four);
            bytes = _mm_cvtsi32_si128(four);
            bytes = _mm_unpacklo_epi8(bytes, bytes);
        }
        // Interleaving below with zero puts the sample in the high byte, and flipping the top bit
        // subtracts 128, which leaves (sample - 128) * 256. A sample of 128 becomes 0, and 16
        // becomes 0x9000, which is -112 * 256.
        return _mm_xor_si128(_mm_unpacklo_epi8(_mm_setzero_si128(), bytes), Set16(0x8000));
    }
};
#endif

YuvKernel s_kernel = YuvKernel::Fastest;

// The writers in order of preference, the generic ones last.
YuvRowWriters const& ChosenWriters()
{
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    // Both tests are needed: the table is null when its source was built without AVX2, and a table
    // that exists must still not be run on a processor that lacks the instructions.
    if (auto const* avx2 = Avx2YuvRowWriters(); s_kernel == YuvKernel::Fastest && avx2 && __builtin_cpu_supports("avx2"))
        return *avx2;
#endif
#if defined(__SSE2__)
    // Baseline lands here, and so does Fastest when the AVX2 writers are not available.
    if (s_kernel != YuvKernel::Generic)
        return kVectorWriters<Sse2>;
#endif
    return kGenericWriters;
}

// The layout that a world format's rows are written in; 24-bit formats are written as
// BGRA rows and then narrowed.
bool LayoutOf(QT::OSType format, YuvLayout& layout)
{
    switch (format) {
    case QT::k32BGRAPixelFormat: layout = kYuvBGRA; return true;
    case QT::k32RGBAPixelFormat: layout = kYuvRGBA; return true;
    case QT::k32ABGRPixelFormat: layout = kYuvABGR; return true;
    case QT::k32ARGBPixelFormat: layout = kYuvARGB; return true;
    case QT::k16LE565PixelFormat: layout = kYuv565; return true;
    case QT::k16LE555PixelFormat: layout = kYuv555; return true;
    case QT::k24RGBPixelFormat:
    case QT::k24BGRPixelFormat: layout = kYuvBGRA; return true;
    default: return false;
    }
}

bool IsFullRange(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ411P: return true;
    default: return false;
    }
}

}

std::optional<YuvPicture> YuvPictureOf(AVFrame const& frame)
{
    auto const format = AVPixelFormat(frame.format);
    auto const* descriptor = av_pix_fmt_desc_get(format);
    // Three components exclude grey formats and those with alpha. The limits on the chroma shifts
    // are the ones WriteYuvPicture checks again.
    if (!descriptor || descriptor->nb_components != 3
        || (descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM))
        || !(descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) || descriptor->log2_chroma_w > 2
        || descriptor->log2_chroma_h > 2)
        return std::nullopt;
    // Each component must fill a plane of its own with consecutive bytes. NV12 passes the test
    // above but fails here, as its Cb and Cr share a plane with a step of 2.
    for (int i = 0; i < 3; ++i) {
        auto const& component = descriptor->comp[i];
        if (component.plane != i || component.depth != 8 || component.step != 1 || component.shift != 0
            || component.offset != 0 || !frame.data[i])
            return std::nullopt;
    }
    // The picture borrows the frame's planes, so the frame's buffers must outlive it.
    YuvPicture picture;
    for (int i = 0; i < 3; ++i) {
        picture.planes[i] = frame.data[i];
        picture.strides[i] = frame.linesize[i];
    }
    picture.width = frame.width;
    picture.height = frame.height;
    picture.chromaShiftX = descriptor->log2_chroma_w;
    picture.chromaShiftY = descriptor->log2_chroma_h;
    picture.range = IsFullRange(format) ? YuvRange::Full : YuvRange::Video;
    return picture;
}

bool WriteYuvPicture(YuvPicture const& picture, QT::OSType format, std::uint8_t* destination, std::ptrdiff_t rowBytes)
{
    YuvLayout layout {};
    if (!LayoutOf(format, layout) || picture.width <= 0 || picture.height <= 0 || picture.chromaShiftX < 0
        || picture.chromaShiftX > 2 || picture.chromaShiftY < 0 || picture.chromaShiftY > 2)
        return false;
    auto const writer = ChosenWriters()[layout];
    auto const& coefficients = picture.range == YuvRange::Full ? kFullRange : kVideoRange;
    // 24-bit rows go through BGRA rows of their own.
    RowWriter const narrow = format == QT::k24RGBPixelFormat || format == QT::k24BGRPixelFormat ? RowWriterFor(format)
                                                                                                  : nullptr;
    // With the shift held to 0 to 2, a group has one, two or four rows.
    int const groupRows = 1 << picture.chromaShiftY;
    // Holds one group of 32-bit pixels and is reused for the next; it stays empty when the writer
    // can write straight to the destination.
    std::vector<std::uint32_t> staging(narrow ? std::size_t(picture.width) * std::size_t(groupRows) : 0);
    YuvRowGroup group {};
    group.width = picture.width;
    group.chromaShift = picture.chromaShiftX;
    for (int top = 0; top < picture.height; top += groupRows) {
        // The last group may be short: a height of 5 with a vertical shift of 1 gives groups of 2,
        // 2 and 1 rows, the last with chroma row 2.
        group.rows = std::min(groupRows, picture.height - top);
        int const chromaRow = top >> picture.chromaShiftY;
        group.cb = picture.planes[1] + chromaRow * picture.strides[1];
        group.cr = picture.planes[2] + chromaRow * picture.strides[2];
        for (int row = 0; row < group.rows; ++row) {
            group.luma[row] = picture.planes[0] + (top + row) * picture.strides[0];
            // Staging offsets count 32-bit pixels, whereas destination offsets count bytes.
            group.destination[row] = narrow ? reinterpret_cast<std::uint8_t*>(staging.data() + row * picture.width)
                                            : destination + (top + row) * rowBytes;
        }
        writer(group, coefficients);
        // Narrowing waits for the writer, which fills the staging rows of the whole group in one
        // call.
        if (narrow) {
            for (int row = 0; row < group.rows; ++row)
                narrow(staging.data() + row * picture.width, destination + (top + row) * rowBytes, picture.width);
        }
    }
    return true;
}

void UseYuvKernel(YuvKernel kernel)
{
    // Takes effect with the next picture, as WriteYuvPicture picks its writer once, before its
    // first row.
    s_kernel = kernel;
}

}
