#pragma once
// The JPEG library used straight, as the tests' reference: files encoded from samples, and
// files decoded to the library's own samples (grey, or red, green, blue).

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace Ravo::Omk::test {

struct JpegSamples {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t components = 0;
    // Rows from the top, components interleaved.
    std::vector<std::uint8_t> samples;
    // Rows decoded before the data ended or the library failed.
    std::uint32_t rows = 0;
    bool complete = false;

    std::uint8_t const* At(std::uint32_t x, std::uint32_t y) const
    {
        return samples.data() + (std::size_t(y) * width + x) * components;
    }
};

struct JpegJump {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

inline void JumpOut(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegJump*>(info->err)->jump, 1);
}

inline void Quiet(j_common_ptr, int) {}

// The library's own decode of the file, in its default output colour space.
inline JpegSamples DecodeWithLibrary(std::vector<std::uint8_t> const& bytes)
{
    static JpegSamples result;
    result = JpegSamples();
    static jpeg_decompress_struct info;
    static JpegJump errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOut;
    errors.manager.emit_message = Quiet;
    if (setjmp(errors.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        result.width = info.output_width;
        result.height = info.output_height;
        result.components = std::uint32_t(info.output_components);
        result.samples.assign(std::size_t(result.width) * result.height * result.components, 0);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = result.samples.data() + std::size_t(info.output_scanline) * result.width * result.components;
            jpeg_read_scanlines(&info, &row, 1);
            result.rows = info.output_scanline;
        }
        jpeg_finish_decompress(&info);
        result.complete = true;
    }
    jpeg_destroy_decompress(&info);
    return result;
}

struct JpegEncoding {
    int quality = 90;
    bool progressive = false;
    J_COLOR_SPACE colourSpace = JCS_RGB;
    // Colour with every chroma sample kept (4:4:4), rather than the library's default of
    // one a 2 by 2 block (4:2:0).
    bool fullChroma = false;
};

// The samples (components by the colour space) as a JFIF file.
inline std::vector<std::uint8_t> EncodeWithLibrary(std::uint32_t width, std::uint32_t height,
    std::vector<std::uint8_t> const& samples, JpegEncoding const& encoding)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.in_color_space = encoding.colourSpace;
    info.input_components = encoding.colourSpace == JCS_GRAYSCALE ? 1 : encoding.colourSpace == JCS_CMYK ? 4 : 3;
    jpeg_set_defaults(&info);
    // The codec reads JFIF files only; the library writes no JFIF marker for CMYK.
    info.write_JFIF_header = TRUE;
    jpeg_set_quality(&info, encoding.quality, TRUE);
    if (encoding.fullChroma) {
        info.comp_info[0].h_samp_factor = 1;
        info.comp_info[0].v_samp_factor = 1;
    }
    if (encoding.progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::size_t const stride = std::size_t(width) * std::size_t(info.input_components);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + std::size_t(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<std::uint8_t> file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

}
