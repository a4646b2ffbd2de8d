/*
 * Encodes a tightly packed, top-down array of 32-bit pixels as an 8-bit RGBA PNG file. Each row is
 * reordered into one reused buffer and handed to libpng, and success and failure after the file
 * opens share one cleanup path. A failed write can leave a partial file behind.
 */
#include "capture/Png.h"

#include <png.h>

#include <cstdio>

namespace plat::capture {

bool WritePng(int width, int height, std::vector<std::uint32_t> const& argb, std::string const& path)
{
    // Widening before the multiplication keeps the product from overflowing int; surplus pixels
    // are ignored.
    if (width <= 0 || height <= 0 || argb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 4);
    bool written = false;
    // libpng reports a failure by a long jump back here; nothing above owns memory that
    // the jump would skip.
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
            PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint32_t const pixel = argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
                // PNG wants the bytes as R, G, B, A whatever the host's byte order: 0x80FF4020
                // becomes FF 40 20 80.
                row[4 * static_cast<std::size_t>(x)] = static_cast<png_byte>(pixel >> 16);
                row[4 * static_cast<std::size_t>(x) + 1] = static_cast<png_byte>(pixel >> 8);
                row[4 * static_cast<std::size_t>(x) + 2] = static_cast<png_byte>(pixel);
                row[4 * static_cast<std::size_t>(x) + 3] = static_cast<png_byte>(pixel >> 24);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        // Reached only if no libpng call jumped, so a failure leaves this false.
        written = true;
    }
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    // Closing comes first so that it happens even after a failure; it also flushes buffered data,
    // so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}

}
