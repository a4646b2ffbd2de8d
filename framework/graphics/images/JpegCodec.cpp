/*
 * Recognises JFIF files, decodes them into a graphic and encodes a graphic as a new file, all
 * through the JPEG library. ParseHeader checks the file and records its size, and Decode later
 * starts again from the first byte with a decompressor of its own. Each run of library calls sits
 * in a lambda given to JErrorManager::Run, because a library error leaves it by longjmp. Reports
 * are therefore made after Run has returned, from either the Failure record or the library's own
 * message. Encode leaves the handle holding the new file's bytes.
 */
#include "framework/graphics/images/JpegCodec.h"

#include "framework/graphics/Graphic.h"
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/JpegLibrary.h"
#include "framework/graphics/images/PixelRowWriter.h"
#include "framework/graphics/images/RgbRowConverters.h"
#include "framework/graphics/images/RowConverters.h"

#include <algorithm>
#include <cstring>

namespace Ravo::Omk {

namespace {

// Zero is refused as well as too large a side.
bool SizeAllowed(std::uint64_t width, std::uint64_t height)
{
    return width > 0 && height > 0 && StandardImageHandle::WithinSizeLimits(width, height);
}

// The converter of 8-bit samples through the writer's table (a grey ramp).
RowConverter GreyConverter(std::uint32_t graphicBits)
{
    // Null for any other pixel size; Decode turns that into a kNoConversion report.
    switch (graphicBits) {
    case 8: return IndexToIndex8;
    case 16: return IndexToPixel16;
    case 24: return IndexToPixel24;
    case 32: return IndexToPixel32;
    default: return nullptr;
    }
}

// The library's output colour space that puts red, green and blue where a 32-bit graphic
// of whole-byte channels has them; JCS_UNKNOWN for any other graphic.
J_COLOR_SPACE DirectColourSpace(std::uint32_t graphicBits, PixelFormat const& format)
{
    // A loss of 0 means that the channel keeps all 8 bits, so the library's bytes fit without
    // conversion.
    if (graphicBits != 32 || format.redLoss != 0 || format.greenLoss != 0 || format.blueLoss != 0)
        return JCS_UNKNOWN;
    auto at = [&](std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
        return format.redShift == red && format.greenShift == green && format.blueShift == blue;
    };
    // Named by the bytes in memory, the lowest first.
    return at(16, 8, 0) ? JCS_EXT_BGRX
        : at(0, 8, 16)  ? JCS_EXT_RGBX
        : at(24, 16, 8) ? JCS_EXT_XBGR
        : at(8, 16, 24) ? JCS_EXT_XRGB
                        : JCS_UNKNOWN;
}

// The bits of red, green and blue in the graphic's pixels.
std::uint32_t ColourBits(PixelRowWriter const& writer)
{
    PixelFormat const& format = *writer.GraphicFormat();
    return format.redMask | format.greenMask | format.blueMask;
}

// 32-bit pixels in the graphic's order, whose extra byte the library filled: copied with
// the bits outside red, green and blue cleared.
void Pixel32ClearExtra(PixelRowWriter& writer, std::uint8_t* destination, std::uint32_t destinationX,
    std::uint8_t const* source, std::uint32_t sourceX, std::uint32_t count)
{
    // For shifts 16, 8 and 0 the mask is 0x00FFFFFF, which turns 0xFF112233 into 0x00112233.
    std::uint32_t const mask = ColourBits(writer);
    std::uint8_t* out = destination + std::size_t(destinationX) * 4;
    std::uint8_t const* in = source + std::size_t(sourceX) * 4;
    for (std::uint32_t i = 0; i < count; ++i)
        Store32(out + std::size_t(i) * 4, Load32(in + std::size_t(i) * 4) & mask);
}

// The same in a row that the library wrote in the graphic itself.
void ClearExtraInPlace(std::uint32_t mask, std::uint8_t* row, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        Store32(row + std::size_t(i) * 4, Load32(row + std::size_t(i) * 4) & mask);
}

// Rows the library decodes in one call.
constexpr JDIMENSION kRowsAtOnce = 16;

// Why a run of library calls stopped when the library itself raised no error.
struct Failure {
    // Holds only trivial members, since a longjmp may pass over code that uses it and runs no
    // destructors. A null what means that no reason was recorded.
    ErrorId code = 0;
    char const* what = nullptr;

    // Always returns false, so that a lambda can record the reason and stop in one statement. The
    // text is not copied and must outlive the report; the callers pass literals.
    bool Set(ErrorId failureCode, char const* text)
    {
        code = failureCode;
        what = text;
        return false;
    }
};

}

bool JPEGStandardImageCodec::Accept(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
    String const* extension)
{
    // Each test runs only when the bytes reach far enough, so a short prefix is not refused for
    // what it lacks. With no bytes at all, the extension alone decides.
    if (data && length != 0) {
        auto const* bytes = static_cast<std::uint8_t const*>(data);
        if (length > 4 && (bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF || bytes[3] != 0xE0))
            return false;
        // The segment length is stored high byte first: 00 10 gives 16 and passes, 00 0F gives 15
        // and is refused.
        if (length > 6 && (std::uint32_t(bytes[4]) << 8 | bytes[5]) < 16)
            return false;
        if (length > 11 && (std::memcmp(bytes + 6, "JFIF", 4) != 0 || bytes[10] != 0))
            return false;
    }
    // The extension has to fit even when the bytes did. A null or empty one does not count against
    // the file.
    if (extension && !extension->IsEmpty())
        return IsExtension(*extension, "JPG") || IsExtension(*extension, "JPEG");
    return true;
}

std::string JPEGStandardImageCodec::Refusal(void const* data, std::uint32_t length, std::uint64_t) const
{
    // An empty answer means that the bytes do not look like a JPEG at all. The length is tested
    // first, so data is read only when at least 4 bytes are there.
    auto const* bytes = static_cast<std::uint8_t const*>(data);
    if (length < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
        return {};
    if (bytes[3] == 0xE1)
        return "a JPEG file whose first segment is an Exif one, not JFIF (a camera's file)";
    return "a JPEG file whose first segment is not JFIF";
}

StandardImageHandle* JPEGStandardImageCodec::NewHandle(std::uint32_t const* depth, PixelFormat const* format,
    std::uint32_t const* colourModel)
{
    // The pairs map a depth code to a format id, and the list before them names the formats that
    // may be asked for. The choice does not change what Encode writes, which has three components
    // in any case.
    std::uint32_t formatId = PixelFormat::kNone;
    if (!WrittenFormat(depth, format, colourModel,
            {PixelFormat::kNone, PixelFormat::kIndexed8, PixelFormat::kRGB888, PixelFormat::kBGR888},
            {{0, PixelFormat::kNone}, {kDepth8, PixelFormat::kIndexed8}, {kDepth24, PixelFormat::kRGB888}}, formatId))
        return nullptr;
    return SetUpHandle(new JPEGStandardImageHandle(Engine()), colourModel, formatId);
}

bool JPEGStandardImageHandle::ParseHeader()
{
    // Cleared first, so that a header that fails to parse leaves no pixels from an earlier one.
    m_pixels = nullptr;
    m_pixelsLength = 0;
    m_colourModel = kRGBColourModel;
    if (!m_data)
        return false;
    // The decompressor keeps pointers to the error manager and the source, and its destructor
    // still calls the library. Both must be declared before it so that they are destroyed after
    // it.
    JErrorManager errors;
    MemSourceManager source(m_data, m_dataLength);
    JDecompress decompress(errors, source);
    Failure failure;
    auto parse = [&]() -> bool {
        // Creation belongs inside Run too, because the library can already raise an error there.
        // The memory limit has to follow it, since info.mem does not exist earlier.
        decompress.Create();
        decompress.info.mem->max_memory_to_use = kMaxLibraryMemory;
        if (jpeg_read_header(&decompress.info, TRUE) != JPEG_HEADER_OK)
            return failure.Set(StandardImageEngineError::kBadHeader, "the file holds no whole picture header");
        if (!SizeAllowed(decompress.info.image_width, decompress.info.image_height))
            return failure.Set(StandardImageEngineError::kBadHeader, "the picture is larger than the codec reads");
        return true;
    };
    // Run gives false in two cases: the lambda returned false and filled in failure, or the
    // library raised an error and Failed() is true. Only in the second does the library hold a
    // message to describe.
    if (!errors.Run(parse)) {
        char text[JMSG_LENGTH_MAX];
        if (!errors.Failed())
            return ReportBadFile(failure.code, failure.what);
        errors.Describe(decompress, text);
        return ReportBadFile(StandardImageEngineError::kBadHeader, text);
    }
    // Checked outside the lambda because the text is a std::string, whose destructor a longjmp
    // would skip.
    if (int const components = decompress.info.num_components; components != 1 && components != 3) {
        std::string const text = "a JPEG picture of " + std::to_string(components)
            + " components; only grey (1) and colour (3) pictures are read";
        return ReportBadFile(StandardImageEngineError::kBadHeader, text.c_str());
    }
    // A JPEG header stores each side in 16 bits, so the casts lose nothing.
    m_width = std::int32_t(decompress.info.image_width);
    m_height = std::int32_t(decompress.info.image_height);
    // The whole file counts as the pixels, because Decode has to read the header again before any
    // row.
    m_pixels = m_data;
    m_pixelsLength = m_dataLength;
    return true;
}

bool JPEGStandardImageHandle::Decode(bool dither, Colour const* keyColour)
{
    Graphic graphic;
    PixelFormat const* graphicFormat = OpenDecodeGraphic(graphic);
    if (!graphicFormat)
        return false;
    std::uint32_t const graphicBits = BitsPerPixelFromDepth(graphicFormat->depthCode);
    // Dithering is done only for graphics of depth code kDepth16; elsewhere the request is
    // ignored.
    bool const diffused = dither && graphicFormat->depthCode == kDepth16;

    JErrorManager errors;
    MemSourceManager source(m_pixels, m_pixelsLength);
    JDecompress decompress(errors, source);
    PixelRowWriter writer;
    Failure failure;
    // Only library calls, the writer's and trivial locals: the library's error jumps over
    // this frame.
    auto decode = [&]() -> bool {
        jpeg_decompress_struct& info = decompress.info;
        decompress.Create();
        info.mem->max_memory_to_use = kMaxLibraryMemory;
        if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK)
            return failure.Set(StandardImageEngineError::kBadHeader, "the file holds no whole picture header");
        // The file is parsed afresh here, so its size must still be the one ParseHeader recorded.
        if (info.image_width != std::uint32_t(m_width) || info.image_height != std::uint32_t(m_height))
            return failure.Set(StandardImageEngineError::kBadHeader, "the picture's size has changed");
        // After reading the header the library proposes an output space: grey for one component,
        // RGB for three. That is how the component count is found again.
        bool const grey = info.out_color_space == JCS_GRAYSCALE;
        if (!grey && info.out_color_space != JCS_RGB)
            return failure.Set(StandardImageEngineError::kNoConversion, "only grey and colour JPEG pictures are read");
        // Colour for a graphic of whole bytes in 32 bits comes from the library in the
        // graphic's own byte order; only its extra byte is cleared.
        J_COLOR_SPACE const direct = grey ? JCS_UNKNOWN : DirectColourSpace(graphicBits, *graphicFormat);
        // Has to be set before jpeg_start_decompress, which fixes the output layout; rows then
        // come with 4 bytes a pixel instead of 3.
        if (direct != JCS_UNKNOWN)
            info.out_color_space = direct;
        // Three sources of rows: 8-bit grey looked up in the palette, 32-bit pixels already in the
        // graphic's order, or 24-bit colour that still needs converting. Null means that the
        // graphic cannot take the picture.
        RowConverter const converter = grey ? GreyConverter(graphicBits)
            : direct != JCS_UNKNOWN          ? Pixel32ClearExtra
                                             : ChooseRgb24Converter(graphicBits, *graphicFormat, diffused, keyColour != nullptr);
        if (!converter || (grey && graphic.IsPaletted() && graphicFormat->depthCode < kDepth8))
            return failure.Set(StandardImageEngineError::kNoConversion,
                grey ? "a grey JPEG picture needs a graphic of 8 bits or more"
                     : "a colour JPEG picture needs a graphic of 16 bits or more");
        // Grey samples serve as palette indexes, so the palette is a ramp: index 0x80 gives
        // 0x808080. All three channels are equal, so their order does not matter. A paletted
        // graphic gets the same ramp as its own palette.
        if (grey) {
            EnsurePalette(256);
            for (std::uint32_t i = 0; i < 256; ++i)
                m_palette[i] = i | i << 8 | i << 16;
            if (graphic.IsPaletted())
                CopyPalette(graphic, 8);
        }
        if (!jpeg_start_decompress(&info))
            return failure.Set(StandardImageEngineError::kBadPixelData, "the file ends before its first row");
        // Must follow jpeg_start_decompress, which computes output_width and output_height. The
        // source depth given here, 8, 32 or 24 bits, must match the converter chosen above.
        if (!writer.Begin(info.output_width, info.output_height, grey ? 8 : direct != JCS_UNKNOWN ? 32 : 24,
                kRGBColourModel, graphic, true,
                grey ? Palette() : nullptr, grey ? PaletteSize() : 0, !grey, !grey && diffused))
            return false;
        if (!grey && diffused && keyColour) {
            SetWriterKey(writer, *keyColour, false);
        }
        // The library writes full rows and knows nothing of the graphic's bounds, so this path
        // needs a graphic at least as large as the picture. A smaller one goes through the row
        // buffer below.
        if (direct != JCS_UNKNOWN && writer.GraphicWidth() >= info.output_width
            && writer.GraphicHeight() >= info.output_height) {
            // The library writes the graphic's rows itself; the extra byte it fills is
            // cleared in each row it has just written.
            auto* targets = static_cast<JSAMPARRAY>((*info.mem->alloc_small)(
                decompress.Info(), JPOOL_IMAGE, sizeof(JSAMPROW) * info.output_height));
            // The row addresses are gathered in advance by stepping the writer through the whole
            // picture.
            for (JDIMENSION y = 0; y < info.output_height; ++y, writer.NextRow())
                targets[y] = writer.Row();
            std::uint32_t const mask = ColourBits(writer);
            while (info.output_scanline < info.output_height) {
                JDIMENSION const first = info.output_scanline;
                // One call may deliver fewer rows than asked for, so the loop goes on from
                // output_scanline and masks just the rows from first to first + read.
                JDIMENSION const read = jpeg_read_scanlines(&info, targets + first, info.output_height - first);
                // Zero rows means that the library ran out of input; without this test the loop
                // would never end.
                if (read == 0)
                    return failure.Set(StandardImageEngineError::kBadPixelData, "the file ends before its last row");
                for (JDIMENSION i = first; i < first + read; ++i)
                    ClearExtraInPlace(mask, targets[i], info.output_width);
            }
            jpeg_finish_decompress(&info);
            return true;
        }
        // A few rows at a time: converted as soon as the library has written a single one,
        // a row would be read back before its stores have left the processor.
        JSAMPARRAY rows = (*info.mem->alloc_sarray)(decompress.Info(), JPOOL_IMAGE,
            info.output_width * JDIMENSION(info.output_components), kRowsAtOnce);
        while (info.output_scanline < info.output_height) {
            JDIMENSION const read = jpeg_read_scanlines(&info, rows, kRowsAtOnce);
            if (read == 0)
                return failure.Set(StandardImageEngineError::kBadPixelData, "the file ends before its last row");
            // Only the first read rows are fresh; the others in the buffer may be left from the
            // call before.
            for (JDIMENSION i = 0; i < read; ++i)
                writer.WriteRow(converter, rows[i], info.output_width);
        }
        jpeg_finish_decompress(&info);
        return true;
    };
    bool const decoded = errors.Run(decode);
    // The rows decoded so far stay in the graphic.
    writer.End();
    if (decoded)
        return true;
    // Without a recorded reason, as when writer.Begin refuses, Decode fails with no report of its
    // own.
    if (!errors.Failed())
        return failure.what ? ReportBadFile(failure.code, failure.what) : false;
    char text[JMSG_LENGTH_MAX];
    // Has to happen while decompress still exists, since the library builds the message from its
    // record.
    errors.Describe(decompress, text);
    return ReportBadFile(StandardImageEngineError::kBadPixelData, text);
}

bool JPEGStandardImageHandle::Encode()
{
    Graphic graphic;
    if (!OpenEncodeGraphic(graphic))
        return false;
    // Comes after the graphic has opened, so a failed open returns before anything is released.
    Release(false);
    PixelFormat const* graphicFormat = graphic.GetPixelFormat();
    if (!graphicFormat)
        return false;
    // Whatever depth was asked for, the file holds 24-bit colour.
    std::uint32_t const depth = m_pixelFormat.depthCode != 0 ? m_pixelFormat.depthCode : graphicFormat->depthCode;
    // The depth is only checked for range here; the encoder settings below do not use it.
    if (depth < kDepth1 || depth > kDepth32)
        return false;
    std::uint32_t const width = graphic.GetWidth();
    std::uint32_t const height = graphic.GetHeight();
    // The library raises an error for a side above JPEG_MAX_DIMENSION, so such sizes are refused
    // before any work starts.
    if (width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION)
        return false;
    RgbRowReader const read = ChooseRgbRowReader(BitsPerPixelFromDepth(graphicFormat->depthCode), *graphicFormat);
    if (!read)
        return false;

    JErrorManager errors;
    // Quality 100 takes about a byte a pixel; the buffer grows when it does not do.
    MemDestinationManager destination(std::max<std::size_t>(std::size_t(width) * height, 1u << 16));
    JCompress compress(errors, destination);
    PixelRowReader reader;
    // Only library calls, the reader's and trivial locals: the library's error jumps over
    // this frame.
    auto encode = [&]() -> bool {
        jpeg_compress_struct& info = compress.info;
        compress.Create();
        info.image_width = width;
        info.image_height = height;
        info.input_components = 3;
        info.in_color_space = JCS_RGB;
        info.input_gamma = 1.0;
        // The defaults depend on in_color_space, so that is set first. They also overwrite the
        // quantisation tables, so the quality comes after them, and both must precede
        // jpeg_start_compress.
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 100, TRUE);
        jpeg_start_compress(&info, TRUE);
        JSAMPARRAY row = (*info.mem->alloc_sarray)(compress.Info(), JPOOL_IMAGE, width * 3, 1);
        if (!reader.Begin(width, height, 24, kRGBColourModel, graphic, true, true))
            return false;
        // jpeg_write_scanlines advances next_scanline, which ends the loop. The reader moves on
        // separately, once its row has been converted into the buffer.
        while (info.next_scanline < info.image_height) {
            read(reader.GraphicChannels(), reader.Row(), width, row[0]);
            reader.NextRow();
            // Anything but 1 means that the destination could not take more output, as when its
            // buffer failed to grow.
            if (jpeg_write_scanlines(&info, row, 1) != 1)
                return false;
        }
        // Writes out what the library still holds and the end marker, so the byte count is final
        // only after this.
        jpeg_finish_compress(&info);
        return true;
    };
    bool const encoded = errors.Run(encode);
    reader.End();
    if (!encoded)
        return false;
    // The length is read before Take gives the buffer away. From here on the fields stand as
    // ParseHeader leaves them, with the whole file as pixels, so Decode can read the new file.
    m_dataLength = std::uint32_t(destination.Written());
    m_ownBytes = destination.Take();
    m_data = m_ownBytes.get();
    m_ownsData = true;
    m_pixels = m_data;
    m_pixelsLength = m_dataLength;
    m_width = std::int32_t(width);
    m_height = std::int32_t(height);
    return true;
}

}
