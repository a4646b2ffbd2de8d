#pragma once
// Decoded pictures of 8-bit planar Y'CbCr written into the formats of off-screen
// worlds at their own size, with the colour matrix of ITU-R BT.601 in the range the
// decoder gives: video range (16-235) unless the pixel format is a full-range one.
// Each channel is rounded to eight bits; 16-bit worlds then keep the top bits, as the
// converters of RGB sources do. Pixel (x, y) takes the chroma sample
// (x >> chromaShiftX, y >> chromaShiftY).

#include <quicktime/qt.h>

#include <cstddef>
#include <cstdint>
#include <optional>

struct AVFrame;

namespace plat::qt {

enum class YuvRange { Video, Full };

struct YuvPicture {
    // Luma, Cb and Cr, with the bytes from one row to the next of each.
    std::uint8_t const* planes[3] {};
    std::ptrdiff_t strides[3] {};
    int width = 0;
    int height = 0;
    // Chroma is subsampled by 1 << shift across and down (0 to 2).
    int chromaShiftX = 0;
    int chromaShiftY = 0;
    YuvRange range = YuvRange::Video;
};

// The planes of a decoded frame, or nothing when its pixel format is not 8-bit planar
// Y'CbCr without alpha and with chroma subsampled by at most four each way.
std::optional<YuvPicture> YuvPictureOf(AVFrame const& frame);

// Writes a picture into pixels of a world format, rowBytes apart, at the picture's size.
// Returns false, writing nothing, for the indexed format and formats the layer does not know.
bool WriteYuvPicture(YuvPicture const& picture, QT::OSType format, std::uint8_t* destination, std::ptrdiff_t rowBytes);

// The code that does the arithmetic (a test lever; all give the same pixels): the fastest
// that the processor runs, the vector code that every processor of its kind runs, or
// the generic code.
enum class YuvKernel { Fastest, Baseline, Generic };
void UseYuvKernel(YuvKernel kernel);

}
