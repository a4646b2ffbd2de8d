/*
 * Checks, decodes and writes version 5 PCX pictures. The codec says whether it takes given bytes
 * or an extension, and makes a handle. The handle's ParseHeader checks the header and notes where
 * palette and pixels lie; Decode then picks a row converter and has DecodeRows expand the scan
 * lines into a locked graphic. Encode goes the other way: it splits a graphic's rows into three
 * planes, packs them and makes the result the handle's own data. DecodeRows relies on m_header,
 * m_pixels and m_pixelsLength, which ParseHeader or Encode must have set before.
 */
#include "framework/graphics/images/PcxCodec.h"

#include "framework/graphics/Graphic.h"
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/RgbRowConverters.h"
#include "framework/graphics/images/RowConverters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Ravo::Omk {

namespace {

constexpr std::uint8_t kManufacturer = 10;
constexpr std::uint8_t kVersion = 5;
constexpr std::uint8_t kRawEncoding = 0;
constexpr std::uint8_t kRunLengthEncoding = 1;
// The byte before the 256-colour palette at the end of an 8-bit file.
constexpr std::uint8_t kPaletteMarker = 12;
// 256 entries of three bytes each: red, green, blue.
constexpr std::uint32_t kPaletteBytes = 768;
// A code of this value or more is a run of its low 6 bits.
constexpr std::uint8_t kRunCode = 0xC0;
// Also the mask that takes the length out of a run code: 0xC5 & 0x3F is a run of 5.
constexpr std::uint32_t kLongestRun = 0x3F;

// Reads PcxHeader::kSize bytes at data without a check of its own; ParseHeader tests the length
// before the call.
PcxHeader ReadHeader(std::uint8_t const* data)
{
    // The bounds are signed: 0xFFFF reads as -1, so an xMin of -1 with an xMax of 8 gives a width
    // of 10.
    auto i16 = [&](std::uint32_t offset) { return std::int16_t(Load16(data + offset)); };
    auto u16 = [&](std::uint32_t offset) { return std::uint16_t(Load16(data + offset)); };
    PcxHeader h;
    h.manufacturer = data[0];
    h.version = data[1];
    h.encoding = data[2];
    h.bitsPerPixel = data[3];
    h.xMin = i16(4);
    h.yMin = i16(6);
    h.xMax = i16(8);
    h.yMax = i16(10);
    h.horizontalResolution = u16(12);
    h.verticalResolution = u16(14);
    std::memcpy(h.palette16.data(), data + 16, h.palette16.size());
    h.reserved = data[64];
    h.planes = data[65];
    h.bytesPerLine = u16(66);
    h.paletteInfo = u16(68);
    h.horizontalScreenSize = u16(70);
    h.verticalScreenSize = u16(72);
    std::memcpy(h.filler.data(), data + 74, h.filler.size());
    return h;
}

// The inverse of ReadHeader, at the same offsets; a change to one needs the same change to the
// other. Together the fields cover all 128 bytes (the filler runs from 74 to 127), so no byte of
// the header in out is left unset.
void WriteHeader(PcxHeader const& h, std::uint8_t* out)
{
    auto put16 = [&](std::uint32_t offset, std::uint32_t value) { Store16(out + offset, value); };
    out[0] = h.manufacturer;
    out[1] = h.version;
    out[2] = h.encoding;
    out[3] = h.bitsPerPixel;
    // The cast keeps a negative bound from widening to 32 bits: -1 is passed on as 0xFFFF.
    put16(4, std::uint16_t(h.xMin));
    put16(6, std::uint16_t(h.yMin));
    put16(8, std::uint16_t(h.xMax));
    put16(10, std::uint16_t(h.yMax));
    put16(12, h.horizontalResolution);
    put16(14, h.verticalResolution);
    std::memcpy(out + 16, h.palette16.data(), h.palette16.size());
    out[64] = h.reserved;
    out[65] = h.planes;
    put16(66, h.bytesPerLine);
    put16(68, h.paletteInfo);
    put16(70, h.horizontalScreenSize);
    put16(72, h.verticalScreenSize);
    std::memcpy(out + 74, h.filler.data(), h.filler.size());
}

}

// When both bytes and an extension are given, both have to pass; with neither, the answer is true.
// Planes, bounds and palette are not looked at here, so ParseHeader can still refuse a file that
// was accepted.
bool PCXStandardImageCodec::Accept(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
    String const* extension)
{
    if (data) {
        auto const* bytes = static_cast<std::uint8_t const*>(data);
        // The length test stands first, so that the four bytes are read only when a whole header
        // is there.
        if (length < PcxHeader::kSize || bytes[0] != kManufacturer || bytes[1] != kVersion
            || (bytes[2] != kRawEncoding && bytes[2] != kRunLengthEncoding) || (bytes[3] != 1 && bytes[3] != 8))
            return false;
    }
    if (extension)
        return IsExtension(*extension, "PCX");
    return true;
}

StandardImageHandle* PCXStandardImageCodec::NewHandle(std::uint32_t const* depth, PixelFormat const* format,
    std::uint32_t const* colourModel)
{
    // BGR888 stands only in the list of formats: no depth code leads to it, and kDepth24 gives
    // RGB888.
    std::uint32_t formatId = PixelFormat::kNone;
    if (!WrittenFormat(depth, format, colourModel,
            {PixelFormat::kNone, PixelFormat::kIndexed1, PixelFormat::kIndexed8, PixelFormat::kRGB888, PixelFormat::kBGR888},
            {{0, PixelFormat::kNone}, {kDepth1, PixelFormat::kIndexed1}, {kDepth8, PixelFormat::kIndexed8}, {kDepth24, PixelFormat::kRGB888}}, formatId))
        return nullptr;
    return SetUpHandle(new PCXStandardImageHandle(Engine()), colourModel, formatId);
}

PCXStandardImageHandle::PCXStandardImageHandle(StandardImageEngine* engine)
    : StandardImageHandle(engine)
{
    // What Header() shows on a fresh handle. ParseHeader replaces the whole header, and Encode
    // sets these four fields again.
    m_header.manufacturer = kManufacturer;
    m_header.version = kVersion;
    m_header.encoding = kRunLengthEncoding;
    m_header.paletteInfo = 1;
}

// Reads the header into a local and stores the palette, header, size and format only after the
// last check has passed. On a refusal this method has left m_header, m_width and m_height alone,
// but m_pixels is already null and m_pixelsLength 0.
bool PCXStandardImageHandle::ParseHeader()
{
    m_colourModel = kRGBColourModel;
    m_pixels = nullptr;
    m_pixelsLength = 0;
    if (!m_data || m_dataLength < PcxHeader::kSize)
        return ReportBadFile(StandardImageEngineError::kBadHeader, "shorter than a PCX header");
    PcxHeader const h = ReadHeader(m_data);
    if (h.manufacturer != kManufacturer || h.version != kVersion
        || (h.encoding != kRawEncoding && h.encoding != kRunLengthEncoding)
        || (h.bitsPerPixel != 1 && h.bitsPerPixel != 8))
        return ReportBadFile(StandardImageEngineError::kBadHeader, "not a PCX file of version 5");
    // Worked out in signed 32 bits, so that reversed bounds come out as 0 or less and are caught
    // before the casts to unsigned.
    std::int32_t const width = h.Width();
    std::int32_t const height = h.Height();
    if (width <= 0 || height <= 0)
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the picture has no width or no height");
    if (!WithinSizeLimits(std::uint64_t(width), std::uint64_t(height)))
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the picture is larger than the codec reads");

    std::uint32_t formatId = PixelFormat::kNone;
    std::uint32_t pixelsLength = m_dataLength - PcxHeader::kSize;
    std::uint32_t paletteEntries = 0;
    if (h.bitsPerPixel == 1) {
        formatId = PixelFormat::kIndexed1;
        paletteEntries = 2;
    } else if (h.planes == 1) {
        formatId = PixelFormat::kIndexed8;
        paletteEntries = 256;
        // At least 128 + 768 + 1 = 897 bytes, so that the marker's index below cannot wrap round
        // or fall inside the header.
        if (m_dataLength < PcxHeader::kSize + kPaletteBytes + 1)
            return ReportBadFile(StandardImageEngineError::kBadHeader, "the file is too short to hold a palette");
        if (m_data[m_dataLength - kPaletteBytes - 1] != kPaletteMarker)
            return ReportBadFile(StandardImageEngineError::kBadHeader, "the palette is not where an 8-bit file has it");
        pixelsLength -= kPaletteBytes;
    } else if (h.planes == 3) {
        formatId = PixelFormat::kRGB888;
    } else {
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the planes and bits per pixel are not read");
    }
    // Each plane of a scan line holds the whole row.
    std::uint32_t const rowBytes = h.bitsPerPixel == 1 ? (std::uint32_t(width) + 7) / 8 : std::uint32_t(width);
    // The rows are later read at full width from each plane, so a shorter plane would send the
    // reader past it. A width of 10 needs 2 bytes at 1 bit per pixel and 10 bytes at 8 bits; a
    // longer plane is padding.
    if (h.bytesPerLine < rowBytes)
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the scan lines are shorter than the picture's rows");

    EnsurePalette(paletteEntries);
    if (paletteEntries == 2) {
        m_palette[0] = 0x000000;
        m_palette[1] = 0xFFFFFF;
    } else if (paletteEntries == 256) {
        std::uint8_t const* entry = m_data + m_dataLength - kPaletteBytes;
        // Red goes into the low byte: the bytes 10, 20, 30 become 0x1E140A.
        for (std::uint32_t i = 0; i < 256; ++i, entry += 3)
            m_palette[i] = std::uint32_t(entry[0]) | std::uint32_t(entry[1]) << 8 | std::uint32_t(entry[2]) << 16;
    }
    m_header = h;
    m_width = width;
    m_height = height;
    m_pixelFormat.SetFormat(formatId);
    m_pixels = m_data + PcxHeader::kSize;
    m_pixelsLength = pixelsLength;
    return true;
}

// Chooses the converter by the file's bits per pixel (those of one plane times the planes) and the
// graphic's depth, then runs the rows through a writer. The choice comes before the writer's
// Begin, so a refused conversion has written no row. A picture of a single 1-bit plane finds no
// converter and ends in kNoConversion.
bool PCXStandardImageHandle::Decode(bool dither, Colour const* keyColour)
{
    Graphic graphic;
    PixelFormat const* graphicFormat = OpenDecodeGraphic(graphic);
    if (!graphicFormat)
        return false;
    std::uint32_t const graphicBits = BitsPerPixelFromDepth(graphicFormat->depthCode);
    std::uint32_t const bits = std::uint32_t(m_header.bitsPerPixel) * m_header.planes;
    char reason[80];
    // Made ahead of the checks because two of them report it.
    std::snprintf(reason, sizeof reason, "a %u-bit PCX picture is not converted to a %u-bit graphic", unsigned(bits),
        unsigned(graphicBits));
    bool const indexed = bits == 8;
    // dither counts only here: for a 24-bit picture going into a graphic of depth code kDepth16.
    bool const diffused = bits == 24 && dither && graphicFormat->depthCode == kDepth16;
    RowConverter converter = nullptr;
    if (indexed) {
        if (graphic.IsPaletted() && graphicFormat->depthCode < kDepth8)
            return ReportBadFile(StandardImageEngineError::kNoConversion, reason);
        switch (graphicBits) {
        case 8: converter = IndexToIndex8; break;
        case 16: converter = IndexToPixel16; break;
        case 24: converter = IndexToPixel24; break;
        case 32: converter = IndexToPixel32; break;
        default: break;
        }
    } else if (bits == 24) {
        converter = ChooseRgb24Converter(graphicBits, *graphicFormat, diffused, keyColour != nullptr);
    }
    if (!converter)
        return ReportBadFile(StandardImageEngineError::kNoConversion, reason);
    // A paletted graphic receives indices, not colours, so the file's palette has to go with them.
    if (indexed && graphic.IsPaletted())
        CopyPalette(graphic, 8);

    // An indexed picture hands over its palette, from which Begin makes a table of ready pixels; a
    // 24-bit one has the graphic's channels kept instead.
    PixelRowWriter writer;
    if (!writer.Begin(std::uint32_t(m_width), std::uint32_t(m_height), bits, kRGBColourModel, graphic, true,
            indexed ? Palette() : nullptr, indexed ? PaletteSize() : 0, !indexed, diffused))
        return false;
    // Begin clears hasKey, so the key has to be set after it.
    if (diffused && keyColour) {
        SetWriterKey(writer, *keyColour, false);
    }
    bool const decoded = DecodeRows(writer, converter);
    writer.End();
    return decoded;
}

// Walks the file's rows, not the graphic's, with position carried on from line to line. When the
// data runs out it returns false, and the rows before that stay written. Three planes mean 8 bits
// each here, since Decode finds no converter for 3 bits in all.
bool PCXStandardImageHandle::DecodeRows(PixelRowWriter& writer, RowConverter converter)
{
    std::uint32_t const width = std::uint32_t(m_width);
    std::uint32_t const planeSize = m_header.bytesPerLine;
    std::uint32_t const planes = m_header.planes;
    std::uint32_t const stride = planeSize * planes;
    std::vector<std::uint8_t> line(stride);
    // Three planes go straight into 32-bit pixels of whole-byte channels; otherwise they
    // are gathered into pixels of bytes red, green, blue for the converter.
    bool const straight = planes == 3 && writer.GraphicBits() == 32 && PlanesFitPixel32(writer.GraphicChannels());
    // The same crop to the graphic's width that WriteRow makes for the other rows.
    std::uint32_t const straightCount = std::min(width, writer.GraphicWidth());
    std::vector<std::uint8_t> pixels(planes == 3 && !straight ? std::size_t(width) * 3 : 0);
    std::uint32_t position = 0;
    for (std::int32_t y = 0; y < m_height; ++y) {
        std::uint8_t const* row = nullptr;
        if (m_header.encoding == kRunLengthEncoding) {
            if (!DecodePcxScanline(m_pixels, m_pixelsLength, position, line.data(), stride))
                return ReportBadFile(StandardImageEngineError::kBadPixelData, "the scan lines end before the picture does");
            row = line.data();
        } else {
            // position never passes m_pixelsLength, so this subtraction cannot wrap round, while
            // position + stride could.
            if (m_pixelsLength - position < stride)
                return ReportBadFile(StandardImageEngineError::kBadPixelData, "the scan lines end before the picture does");
            row = m_pixels + position;
            position += stride;
        }
        if (straight) {
            // Rows past the graphic's last are still decoded, so that every scan line is checked.
            if (std::uint8_t* target = writer.Row()) {
                Planes24ToPixel32(writer.GraphicChannels(), row, row + planeSize, row + 2 * planeSize, target,
                    straightCount);
                writer.NextRow();
            }
            continue;
        }
        if (planes == 3) {
            std::uint8_t* out = pixels.data();
            // With planes of 6 bytes, pixel 2 takes red from row[2], green from row[8] and blue
            // from row[14]. Padding past width is left out.
            for (std::uint32_t x = 0; x < width; ++x, out += 3) {
                out[0] = row[x];
                out[1] = row[planeSize + x];
                out[2] = row[2 * planeSize + x];
            }
            row = pixels.data();
        }
        // The result is passed over on purpose: it is false once the graphic has no rows left, and
        // the remaining lines are still decoded.
        writer.WriteRow(converter, row, width);
    }
    return true;
}

// Builds the file in a buffer sized for the worst case: the scan lines first, behind the space of
// the header, and the header last. The handle's header, size and data pointers are set once all
// rows are packed.
bool PCXStandardImageHandle::Encode()
{
    Graphic graphic;
    if (!OpenEncodeGraphic(graphic))
        return false;
    Release(false);
    PixelFormat const* graphicFormat = graphic.GetPixelFormat();
    if (!graphicFormat)
        return false;
    // The handle's own depth, when it has one, decides whether a file is written; the rows are
    // still read by the graphic's format.
    std::uint32_t const depth = m_pixelFormat.depthCode != 0 ? m_pixelFormat.depthCode : graphicFormat->depthCode;
    // Only three-plane files are written: from 16-, 24- and 32-bit graphics.
    if (depth != kDepth16 && depth != kDepth24 && depth != kDepth32)
        return false;
    std::uint32_t const width = graphic.GetWidth();
    std::uint32_t const height = graphic.GetHeight();
    // width - 1 goes into the signed 16-bit xMax, so a side can be at most 32768 pixels.
    if (width == 0 || height == 0 || width - 1 > 0x7FFF || height - 1 > 0x7FFF)
        return false;
    RgbRowReader const read = ChooseRgbRowReader(BitsPerPixelFromDepth(graphicFormat->depthCode), *graphicFormat);
    if (!read)
        return false;
    // Scan lines are of an even length, as the format wants.
    std::uint32_t const planeSize = width + (width & 1);
    std::uint64_t const stride = std::uint64_t(planeSize) * 3;
    // Each byte can take two in the output. A graphic of 5 x 2 has planes of 6 bytes and a stride
    // of 18, which sets aside 128 + 2 * 18 * 2 = 200 bytes. The sum is made in 64 bits and then
    // held to the 32 bits of m_dataLength.
    std::uint64_t const longest = PcxHeader::kSize + 2 * stride * height;
    if (longest > UINT32_MAX)
        return false;

    PixelRowReader reader;
    if (!reader.Begin(width, height, 24, kRGBColourModel, graphic, true, true))
        return false;
    auto bytes = std::make_unique<std::uint8_t[]>(std::size_t(longest));
    std::vector<std::uint8_t> rgb(std::size_t(width) * 3);
    // Starts as zeros, and only the first count columns of each plane are ever written, so the
    // padding byte of an odd width stays 0.
    std::vector<std::uint8_t> line(std::size_t(stride), 0);
    std::uint8_t* out = bytes.get() + PcxHeader::kSize;
    std::uint32_t const count = std::min(width, reader.GraphicWidth());
    for (std::uint32_t y = 0; y < height; ++y, reader.NextRow()) {
        read(reader.GraphicChannels(), reader.Row(), count, rgb.data());
        for (std::uint32_t x = 0; x < count; ++x) {
            line[x] = rgb[x * 3];
            line[planeSize + x] = rgb[x * 3 + 1];
            line[2 * planeSize + x] = rgb[x * 3 + 2];
        }
        // The three planes are packed as one stretch: a run may pass from one plane into the next,
        // but not into the next scan line. DecodeRows expands by the same stride.
        out = EncodePcxScanline(line.data(), std::uint32_t(stride), out);
    }
    reader.End();

    m_header.manufacturer = kManufacturer;
    m_header.version = kVersion;
    m_header.encoding = kRunLengthEncoding;
    m_header.bitsPerPixel = 8;
    m_header.xMin = 0;
    m_header.yMin = 0;
    m_header.xMax = std::int16_t(width - 1);
    m_header.yMax = std::int16_t(height - 1);
    m_header.planes = 3;
    m_header.bytesPerLine = std::uint16_t(planeSize);
    m_header.paletteInfo = 1;
    WriteHeader(m_header, bytes.get());
    m_width = std::int32_t(width);
    m_height = std::int32_t(height);
    // Moving the pointer leaves the array in place, so out still points into it, and its distance
    // from the start is the file's length.
    m_ownBytes = std::move(bytes);
    m_data = m_ownBytes.get();
    m_dataLength = std::uint32_t(out - m_ownBytes.get());
    m_ownsData = true;
    m_pixels = m_data + PcxHeader::kSize;
    m_pixelsLength = m_dataLength - PcxHeader::kSize;
    return true;
}

// line needs room for stride bytes, and position changes only on success. With a stride of 6, the
// codes 05 C3 07 C4 09 give 05 07 07 07 09 09: the run of 4 is cut to 2, and position moves on by
// 5.
bool DecodePcxScanline(std::uint8_t const* data, std::uint32_t length, std::uint32_t& position, std::uint8_t* line,
    std::uint32_t stride)
{
    std::uint32_t filled = 0;
    std::uint32_t at = position;
    while (filled < stride) {
        // Far from the ends of the line and of the data no code needs a check: eight codes
        // are read at once, the literals before the first run code copied together, and
        // the run after them written as the longest run could be (the line's later codes
        // write over the rest).
        if (stride - filled >= 8 + kLongestRun + 1 && length - at > 8) {
            // The 72 bytes of room cover up to 7 literals and the 64 bytes of the run; the ninth
            // byte of data is the run's value when its code is the eighth.
            std::uint64_t codes;
            std::memcpy(&codes, data + at, 8);
            std::memcpy(line + filled, data + at, 8);
            // Bit 7 of each byte of the run codes, those with both top bits set.
            std::uint64_t const runs = codes & codes << 1 & 0x8080808080808080u;
            if (runs == 0) {
                filled += 8;
                at += 8;
                continue;
            }
            // Counts on the first byte in memory being the lowest of the 64 bits. For the bytes 05
            // 07 C3 the lowest set bit is 23, and 23 / 8 gives two literals.
            std::uint32_t const literals = std::uint32_t(__builtin_ctzll(runs)) / 8;
            filled += literals;
            at += literals;
            std::memset(line + filled, data[at + 1], kLongestRun + 1);
            // A code of 0xC0 is a run of length 0: filled stays, but at still moves on.
            filled += data[at] & kLongestRun;
            at += 2;
            continue;
        }
        if (at >= length)
            return false;
        std::uint8_t const code = data[at++];
        if (code < kRunCode) {
            line[filled++] = code;
            continue;
        }
        if (at >= length)
            return false;
        std::uint8_t const value = data[at++];
        std::uint32_t const count = std::min<std::uint32_t>(code & kLongestRun, stride - filled);
        std::memset(line + filled, value, count);
        filled += count;
    }
    position = at;
    return true;
}

// Takes the longest run at each place, up to 63 bytes. 100 equal bytes v become FF v E5 v: a run
// of 63 and one of 37.
std::uint8_t* EncodePcxScanline(std::uint8_t const* line, std::uint32_t count, std::uint8_t* out)
{
    std::uint32_t i = 0;
    while (i < count) {
        std::uint8_t const value = line[i];
        std::uint32_t run = 1;
        while (run < kLongestRun && i + run < count && line[i + run] == value)
            ++run;
        // A lone byte of 0xC0 or more would read back as a run code, so it becomes a run of one:
        // C8 is written as C1 C8.
        if (run == 1 && value < kRunCode) {
            *out++ = value;
        } else {
            *out++ = std::uint8_t(kRunCode | run);
            *out++ = value;
        }
        i += run;
    }
    return out;
}

}
