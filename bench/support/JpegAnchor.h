#pragma once
// The anchor of the JPEG loads: the JPEG library decoding a file straight into rows of
// 32-bit pixels, bytes blue, green, red and a filler, in a buffer the caller keeps (as its
// turbo interface's decompression to BGRX does), written plainly for files known good.

#include <cstdint>
#include <vector>

#include <jpeglib.h>

// Decodes the file into pixels (width x height x 4 bytes, rows from the top), which must be
// large enough.
inline void DecodeJpegToBgrx(std::vector<std::uint8_t> const& file, std::vector<std::uint8_t>& pixels)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&info);
    std::vector<JSAMPROW> rows(info.output_height);
    for (JDIMENSION y = 0; y < info.output_height; ++y)
        rows[y] = pixels.data() + std::size_t(y) * info.output_width * 4;
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, rows.data() + info.output_scanline, info.output_height - info.output_scanline);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}
