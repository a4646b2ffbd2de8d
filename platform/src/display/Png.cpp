// PNG output of presented frames, for a person to look at what a test drew.

#include "display/Presenter.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace plat::display {

// Writes an image as an 8-bit RGBA PNG, row by row through libpng, and returns true only when both
// the encoding and the closing of the file succeeded.
bool WritePng(Image const& image, std::string const& path)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 4);
    bool written = false;
    // On an error libpng jumps back here with a nonzero value, which skips the block and goes on
    // to the cleanup with written still false. The row buffer is built earlier so that the jump
    // does not bypass its destructor.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
            PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                std::uint32_t const pixel = image.argb[static_cast<std::size_t>(y) * image.width + x];
                // PNG wants the bytes in the order R, G, B, A: the pixel 0x80102030 is stored as
                // 10 20 30 80.
                row[4 * x] = static_cast<png_byte>(pixel >> 16);
                row[4 * x + 1] = static_cast<png_byte>(pixel >> 8);
                row[4 * x + 2] = static_cast<png_byte>(pixel);
                row[4 * x + 3] = static_cast<png_byte>(pixel >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // The file is closed whatever happened before, and a failed close counts as a failed write.
    return std::fclose(file) == 0 && written;
}

}
