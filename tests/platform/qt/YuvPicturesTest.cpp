// The Y'CbCr writers against swscale's exactly rounding conversion, against each other,
// and through the world formats' own row writers.

#include "capture/Png.h"
#include "qt/Model.h"
#include "qt/PixelRows.h"
#include "qt/YuvPictures.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace plat::qt;

namespace {

// Ownership of an AVFrame for unique_ptr. av_frame_free takes the address of a pointer and clears
// it, so it is given the by-value parameter, a copy of the one unique_ptr held. The frame is
// released on early returns and failed assertions too.
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;

// Gradient ramps luma across, the second plane down and the third along the diagonal. Random fills
// each plane with seeded bytes. Grey counts luma up through every byte value and holds both chroma
// planes at 128, which adds no colour.
enum class Content { Gradient, Random, Grey };

// A frame of the format whose planes hold the content.
Frame MakeFrame(AVPixelFormat format, int width, int height, Content content, unsigned seed = 1)
{
    Frame frame(av_frame_alloc());
    frame->format = format;
    frame->width = width;
    frame->height = height;
    // Format, width and height must be set before this call, which sizes the planes from them.
    // Alignment 0 leaves the choice to FFmpeg, so a row may be longer than its pixels and has to
    // be stepped by linesize.
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return nullptr;
    auto const* descriptor = av_pix_fmt_desc_get(format);
    // The standard fixes the output of mt19937, so a seed gives the same bytes on every run and a
    // failure can be repeated.
    std::mt19937 random(seed);
    for (int plane = 0; plane < 3; ++plane) {
        int const shiftX = plane ? descriptor->log2_chroma_w : 0;
        int const shiftY = plane ? descriptor->log2_chroma_h : 0;
        // Negating around the shift rounds up, so a partly covered chroma sample still counts:
        // width 17 with shift 2 gives -17 >> 2 = -5, hence 5 samples, where a plain shift would
        // give 4.
        int const planeWidth = -((-width) >> shiftX);
        int const planeHeight = -((-height) >> shiftY);
        for (int y = 0; y < planeHeight; ++y) {
            for (int x = 0; x < planeWidth; ++x) {
                int value = 0;
                switch (content) {
                case Content::Gradient:
                    // Chroma positions are shifted back to pixel positions so that all planes ramp
                    // over the same picture. The divisors are kept at 1 or more for pictures one
                    // pixel wide or high.
                    value = plane == 0 ? (x << shiftX) * 255 / std::max(1, width - 1)
                        : plane == 1   ? (y << shiftY) * 255 / std::max(1, height - 1)
                                       : ((x << shiftX) + (y << shiftY)) * 255 / std::max(1, width + height - 2);
                    break;
                case Content::Random: value = int(random() & 0xFF); break;
                case Content::Grey: value = plane == 0 ? (x + y * planeWidth) & 0xFF : 128; break;
                }
                frame->data[plane][y * frame->linesize[plane] + x] = std::uint8_t(value);
            }
        }
    }
    return frame;
}

// BGRA rows of the frame from swscale, rounding exactly with chroma taken at each pixel.
std::vector<std::uint8_t> SwscaleBGRA(AVFrame const& frame)
{
    std::vector<std::uint8_t> pixels(std::size_t(frame.width) * frame.height * 4);
    // SWS_POINT repeats the nearest chroma sample instead of blending neighbours, which matches
    // the shifted lookup in ExactBGR. With a blending filter the two references would disagree
    // wherever chroma changes.
    int const flags = SWS_POINT | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP;
    SwsContext* context = sws_getContext(frame.width, frame.height, AVPixelFormat(frame.format), frame.width,
        frame.height, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
    EXPECT_NE(context, nullptr);
    // EXPECT_NE does not leave the function, so this return keeps a null context from reaching
    // sws_scale. The caller then compares against zeros.
    if (!context)
        return pixels;
    std::uint8_t* target[4] = { pixels.data(), nullptr, nullptr, nullptr };
    int const strides[4] = { frame.width * 4, 0, 0, 0 };
    sws_scale(context, frame.data, frame.linesize, 0, frame.height, target, strides);
    sws_freeContext(context);
    return pixels;
}

// The exact blue, green and red of a pixel by ITU-R BT.601, unclamped.
std::array<double, 3> ExactBGR(AVFrame const& frame, int x, int y)
{
    auto const format = AVPixelFormat(frame.format);
    auto const* descriptor = av_pix_fmt_desc_get(format);
    // These formats use all of 0 to 255; any other is taken as video range, with luma 16 to 235. A
    // full-range format added to the tests has to be added here as well, or its expected values
    // will be scaled wrongly.
    bool const full = format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
    int const chromaX = x >> descriptor->log2_chroma_w;
    int const chromaY = y >> descriptor->log2_chroma_h;
    double const luma = frame.data[0][y * frame.linesize[0] + x];
    double const cb = frame.data[1][chromaY * frame.linesize[1] + chromaX] - 128.0;
    double const cr = frame.data[2][chromaY * frame.linesize[2] + chromaX] - 128.0;
    // Video range is stretched to 0 to 255: luma 235 gives 219 * 255 / 219 = 255, and luma 16
    // gives 0. Chroma spans 224 steps instead of 219, hence its separate factor.
    double const scaledLuma = full ? luma : (luma - 16) * 255 / 219;
    double const chromaScale = full ? 1.0 : 255.0 / 224;
    // The order is that of the bytes in a BGRA pixel, so a channel index serves both. Green is
    // what remains when luma = 0.299 R + 0.587 G + 0.114 B is solved for G.
    return { scaledLuma + 1.772 * chromaScale * cb,
        scaledLuma - (0.114 * 1.772 / 0.587 * cb + 0.299 * 1.402 / 0.587 * cr) * chromaScale,
        scaledLuma + 1.402 * chromaScale * cr };
}

// Converts the frame with the kernel selected at the time, into rows without padding. The byte
// count must be the pixel size of the format, since it sets both the buffer size and the stride. A
// refused picture is reported as a failure and comes back as zeros.
std::vector<std::uint8_t> Write(AVFrame const& frame, QT::OSType format, int bytes)
{
    auto const picture = YuvPictureOf(frame);
    EXPECT_TRUE(picture.has_value());
    std::vector<std::uint8_t> pixels(std::size_t(frame.width) * frame.height * bytes);
    if (picture) {
        EXPECT_TRUE(WriteYuvPicture(*picture, format, pixels.data(), frame.width * bytes));
    }
    return pixels;
}

class YuvPicturesTest : public testing::Test {
protected:
    // swscale warns of the full-range formats, which are the point here.
    void SetUp() override { av_log_set_level(AV_LOG_ERROR); }
    // The kernel selection outlasts the test that made it. Restoring it here, which also happens
    // after a fatal assertion, lets tests that select none start with Fastest.
    void TearDown() override { UseYuvKernel(YuvKernel::Fastest); }
};

// KernelsGiveTheSamePixelsAndStayInTheirRows indexes this array and takes entry 2, Generic, as its
// reference, so the order and the count matter there.
constexpr YuvKernel kKernels[] = { YuvKernel::Fastest, YuvKernel::Baseline, YuvKernel::Generic };

}

TEST_F(YuvPicturesTest, ChannelsAreWithinOneOfSwscaleRoundingExactly)
{
    // Together these cover chroma shifts of 0, 1 and 2 across and down. The 100x36 frames divide
    // by 4, the largest chroma step, and 100 leaves 4 pixels over after blocks of 16 or 32.
    AVPixelFormat const formats[] = { AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUVJ420P, AV_PIX_FMT_YUV422P,
        AV_PIX_FMT_YUVJ422P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUVJ444P, AV_PIX_FMT_YUV410P, AV_PIX_FMT_YUV411P,
        AV_PIX_FMT_YUV440P };
    for (auto kernel : kKernels) {
        UseYuvKernel(kernel);
        for (auto format : formats) {
            for (auto content : { Content::Gradient, Content::Random }) {
                // Whole chroma samples (swscale spreads them otherwise), with pixels after
                // the last vector block.
                auto const frame = MakeFrame(format, 100, 36, content);
                ASSERT_TRUE(frame);
                auto const expected = SwscaleBGRA(*frame);
                auto const actual = Write(*frame, QT::k32BGRAPixelFormat, 4);
                // Correct rounding is at most 0.5 from the exact value, so the limit of 0.6 leaves
                // 0.1 for arithmetic error: for an exact 100.3, 100 passes and 101 fails. The
                // swscale limit of 1 alone would let such a value through.
                double worstExact = 0;
                int worst = 0;
                bool fourthZero = true;
                for (int y = 0; y < frame->height; ++y) {
                    for (int x = 0; x < frame->width; ++x) {
                        auto const exact = ExactBGR(*frame, x, y);
                        auto const at = std::size_t(y * frame->width + x) * 4;
                        // In video range, luma 255 with Cb 255 gives blue 278.3 + 256.2 = 534.5.
                        // Such a channel is left out of the swscale comparison but must still be
                        // clamped to 255 to meet the exact one.
                        for (int channel = 0; channel < 3; ++channel) {
                            int const value = actual[at + channel];
                            worstExact = std::max(worstExact, std::abs(value - std::clamp(exact[channel], 0.0, 255.0)));
                            // swscale wraps channels whose exact value is past 511.5.
                            if (exact[channel] < 511)
                                worst = std::max(worst, std::abs(value - expected[at + channel]));
                        }
                        fourthZero = fourthZero && actual[at + 3] == 0;
                    }
                }
                // The worst errors are gathered first and checked once, so a bad conversion gives
                // a few named failures instead of one for each of 3600 pixels.
                SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " kernel " + std::to_string(int(kernel))
                    + (content == Content::Random ? " random" : " gradient"));
                EXPECT_LE(worst, 1);
                EXPECT_LT(worstExact, 0.6);
                EXPECT_TRUE(fourthZero);
            }
        }
    }
    // A picture to look at: the gradient of 4:2:0 video range.
    auto const frame = MakeFrame(AV_PIX_FMT_YUV420P, 256, 128, Content::Gradient);
    // The loop above ended with Generic selected, so that kernel draws this picture. The writer
    // leaves the fourth byte zero, and the opaque alpha is added while packing the words below.
    auto const bgra = Write(*frame, QT::k32BGRAPixelFormat, 4);
    std::vector<std::uint32_t> argb(bgra.size() / 4);
    for (std::size_t i = 0; i < argb.size(); ++i)
        argb[i] = 0xFF000000u | bgra[4 * i + 2] << 16 | bgra[4 * i + 1] << 8 | bgra[4 * i];
    EXPECT_TRUE(plat::capture::WritePng(256, 128, argb, "yuv-gradient.png"));
}

TEST_F(YuvPicturesTest, GreysBlackAndWhiteAreExact)
{
    struct Case {
        AVPixelFormat format;
        int black;
        int white;
    };
    for (auto const& [format, black, white] : { Case { AV_PIX_FMT_YUV420P, 16, 235 }, Case { AV_PIX_FMT_YUVJ420P, 0, 255 } }) {
        for (auto kernel : kKernels) {
            UseYuvKernel(kernel);
            // Every luma value with neutral chroma, across the row.
            auto const frame = MakeFrame(format, 64, 8, Content::Grey);
            auto const expected = SwscaleBGRA(*frame);
            auto const actual = Write(*frame, QT::k32BGRAPixelFormat, 4);
            // The 512 pixels run through the 256 luma values twice, so values outside video range
            // are covered too.
            for (int i = 0; i < 64 * 8; ++i) {
                int const luma = frame->data[0][(i / 64) * frame->linesize[0] + i % 64];
                // In video range luma 126 gives 110 * 255 / 219 = 128.08, so 128, while luma 10
                // gives about -7 and is clamped to 0.
                double const exact = (luma - black) * 255.0 / (white - black);
                int const rounded = std::clamp(int(std::floor(exact + 0.5)), 0, 255);
                ASSERT_EQ(actual[4 * i], rounded) << "luma " << luma;
                ASSERT_EQ(actual[4 * i + 1], rounded) << "luma " << luma;
                ASSERT_EQ(actual[4 * i + 2], rounded) << "luma " << luma;
                ASSERT_EQ(actual[4 * i + 1], expected[4 * i + 1]) << "luma " << luma;
            }
        }
    }
}

TEST_F(YuvPicturesTest, KernelsGiveTheSamePixelsAndStayInTheirRows)
{
    QT::OSType const worlds[] = { QT::k32BGRAPixelFormat, QT::k32RGBAPixelFormat, QT::k32ABGRPixelFormat,
        QT::k32ARGBPixelFormat, QT::k24RGBPixelFormat, QT::k24BGRPixelFormat, QT::k16LE565PixelFormat,
        QT::k16LE555PixelFormat };
    for (auto format : { AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV410P, AV_PIX_FMT_YUV422P }) {
        // The widths lie on and beside multiples of 16, 32 and 64, where a vector loop hands over
        // to its remainder. Five rows leave the last chroma row only partly covered in the
        // vertically subsampled formats.
        for (int width : { 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 97 }) {
            auto const frame = MakeFrame(format, width, 5, Content::Random, unsigned(width));
            auto picture = YuvPictureOf(*frame);
            ASSERT_TRUE(picture);
            // Planes of exactly their size, so that a read past one is caught.
            std::vector<std::uint8_t> planes[3];
            for (int plane = 0; plane < 3; ++plane) {
                int const shiftX = plane ? picture->chromaShiftX : 0;
                int const shiftY = plane ? picture->chromaShiftY : 0;
                int const planeWidth = -((-width) >> shiftX);
                int const planeHeight = -((-5) >> shiftY);
                planes[plane].resize(std::size_t(planeWidth) * planeHeight);
                for (int y = 0; y < planeHeight; ++y)
                    std::memcpy(planes[plane].data() + y * planeWidth, frame->data[plane] + y * frame->linesize[plane],
                        std::size_t(planeWidth));
                // The picture now points into the local vectors, which must live until the last
                // write below. The stride changes with the pointer because the copied rows have no
                // padding.
                picture->planes[plane] = planes[plane].data();
                picture->strides[plane] = planeWidth;
            }
            // All worlds share a stride sized for four bytes a pixel, so narrower ones have more
            // spare: at width 17 a row is 84 bytes, of which a 24-bit world uses 51.
            for (auto world : worlds) {
                // Rows with room to spare after them, which must keep their bytes.
                std::ptrdiff_t const rowBytes = width * 4 + 16;
                std::vector<std::uint8_t> results[3];
                for (int k = 0; k < 3; ++k) {
                    UseYuvKernel(kKernels[k]);
                    results[k].assign(std::size_t(rowBytes) * 5, 0xA5);
                    ASSERT_TRUE(WriteYuvPicture(*picture, world, results[k].data(), rowBytes));
                }
                SCOPED_TRACE(std::string(av_get_pix_fmt_name(format)) + " width " + std::to_string(width) + " world "
                    + std::to_string(world));
                // Whole buffers are compared, spare bytes included. That is why looking for the
                // 0xA5 fill in the Generic result alone is enough for all three kernels.
                EXPECT_EQ(results[0], results[2]);
                EXPECT_EQ(results[1], results[2]);
                int const used = width * PixelBytes(world);
                for (int row = 0; row < 5; ++row) {
                    auto const* spare = results[2].data() + row * rowBytes + used;
                    EXPECT_TRUE(std::all_of(spare, spare + (rowBytes - used), [](std::uint8_t b) { return b == 0xA5; }));
                }
            }
        }
    }
}

TEST_F(YuvPicturesTest, WorldFormatsHoldTheRowWritersPixels)
{
    // Each world's pixels are what its row writer makes of the BGRA pixels: the same
    // bytes in its order, its fourth byte, and 16-bit pixels truncated.
    auto const frame = MakeFrame(AV_PIX_FMT_YUV420P, 70, 6, Content::Random);
    auto const bgra = Write(*frame, QT::k32BGRAPixelFormat, 4);
    for (auto world : { QT::k32RGBAPixelFormat, QT::k32ABGRPixelFormat, QT::k32ARGBPixelFormat, QT::k24RGBPixelFormat,
             QT::k24BGRPixelFormat, QT::k16LE565PixelFormat, QT::k16LE555PixelFormat }) {
        int const bytes = PixelBytes(world);
        auto const actual = Write(*frame, world, bytes);
        std::vector<std::uint32_t> source(bgra.size() / 4);
        std::memcpy(source.data(), bgra.data(), bgra.size());
        std::vector<std::uint8_t> expected(actual.size());
        // Write leaves no gaps between rows, so the row writer can take all 420 pixels as a single
        // row.
        RowWriterFor(world)(source.data(), expected.data(), int(source.size()));
        EXPECT_EQ(actual, expected) << "world " << world;
    }
}

TEST_F(YuvPicturesTest, LeavesOtherPicturesAndWorldsAlone)
{
    for (auto format : { AV_PIX_FMT_NV12, AV_PIX_FMT_YUYV422, AV_PIX_FMT_UYVY422, AV_PIX_FMT_YUV420P10LE,
             AV_PIX_FMT_YUVA420P, AV_PIX_FMT_RGB24, AV_PIX_FMT_PAL8, AV_PIX_FMT_GRAY8 }) {
        // MakeFrame is not used because it fills three planes of 8-bit samples, a layout these
        // formats do not all have. The refusal depends on the format, so the contents can stay
        // unset.
        Frame frame(av_frame_alloc());
        frame->format = format;
        frame->width = 16;
        frame->height = 16;
        ASSERT_GE(av_frame_get_buffer(frame.get(), 0), 0);
        EXPECT_FALSE(YuvPictureOf(*frame).has_value()) << av_get_pix_fmt_name(format);
    }
    auto const frame = MakeFrame(AV_PIX_FMT_YUV420P, 16, 16, Content::Random);
    // The fill shows that a refused world is turned down before any byte of the target is written.
    std::vector<std::uint8_t> pixels(16 * 16 * 4, 0xA5);
    for (auto world : { QT::k8IndexedPixelFormat, QT::OSType(0x59555632) }) {
        EXPECT_FALSE(WriteYuvPicture(*YuvPictureOf(*frame), world, pixels.data(), 64));
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 0xA5; }));
    }
}
