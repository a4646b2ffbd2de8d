/*
 * BMP files are recognised, their headers checked and their rows turned into the pixels of a
 * graphic. Accept tests the first bytes of a file and Refusal puts the same tests into words;
 * ParseHeader checks the complete data and, only on success, fills the header, palette and pixel
 * pointer that Decode works from, so it has to run first. Decode chooses one row converter and
 * hands it with a PixelRowWriter to DecodeRows or DecodeRunLength, depending on the compression.
 * Pixels are read in place, so the file's bytes must stay available until decoding is done.
 */
#include "framework/graphics/images/BmpCodec.h"

#include "framework/core/Error.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/images/BmpRowConverters.h"
#include "framework/graphics/images/ImageErrors.h"
#include "framework/graphics/images/RowConverters.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Ravo::Omk {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;

// Little-endian fields of a file; a field that passes the end reads as 0.
struct FieldReader {
    std::uint8_t const* data;
    std::uint64_t length;

    std::uint32_t U16(std::uint64_t offset) const
    {
        return offset + 2 <= length ? Load16(data + offset) : 0;
    }
    std::uint32_t U32(std::uint64_t offset) const
    {
        // The offset has 64 bits, so the addition does not wrap. In data of 44 bytes, U32(42)
        // would need 46 and gives 0; callers see a cut field only through the checks on its value.
        return offset + 4 <= length ? Load32(data + offset) : 0;
    }
};

bool IsInfoHeaderSize(std::uint32_t size)
{
    // 12 is the old core header with 16-bit sizes. The other three share the layout of their first
    // 40 bytes, which lets ParseHeader read them in one branch.
    return size == kCoreHeaderSize || size == 40 || size == 108 || size == 124;
}

// The format id of a BMP picture of the bit count and compression; kNone for the
// pictures whose format is left cleared; false for the pairs that are not read.
bool FormatOf(std::uint32_t bits, std::uint32_t compression, std::uint32_t& formatId)
{
    using Codec = BMPStandardImageCodec;
    formatId = PixelFormat::kNone;
    switch (bits) {
    // A bit count of 0 passes with a cleared format, whatever the compression. ChooseConverter has
    // no case for it, so such a header can be parsed but its picture is not decoded.
    case 0:
        return true;
    case 1:
        formatId = PixelFormat::kIndexed1;
        return compression == Codec::kUncompressed;
    case 4:
        formatId = PixelFormat::kIndexed4;
        return compression == Codec::kUncompressed || compression == Codec::kRle4;
    case 8:
        formatId = PixelFormat::kIndexed8;
        return compression == Codec::kUncompressed || compression == Codec::kRle8;
    case 16:
        // With bit fields the file's own masks place the channels, so no fixed format is named.
        // The pair is accepted here, but ChooseConverter returns null for it.
        formatId = compression == Codec::kUncompressed ? PixelFormat::kXRGB1555 : PixelFormat::kNone;
        return compression == Codec::kUncompressed || compression == Codec::kBitFields;
    case 24:
        formatId = PixelFormat::kBGR888;
        return compression == Codec::kUncompressed;
    case 32:
        formatId = compression == Codec::kUncompressed ? PixelFormat::kXBGR8888 : PixelFormat::kNone;
        return compression == Codec::kUncompressed || compression == Codec::kBitFields;
    default:
        return false;
    }
}

// Bytes from one stored row to the next: the row's bytes padded to a multiple of 4.
std::uint64_t RowStride(std::uint32_t width, std::uint32_t bits)
{
    // Five pixels of 24 bits are 120 bits, 15 bytes, and so a stride of 16; three pixels of 1 bit
    // take one byte and a stride of 4. The product is formed in 64 bits, so a large width does not
    // overflow it.
    return ((std::uint64_t(width) * bits + 7) / 8 + 3) & ~std::uint64_t(3);
}

}

bool BMPStandardImageCodec::Accept(void const* data, std::uint32_t length, std::uint64_t totalLength, File* file,
    String const* extension)
{
    // Either kind of evidence may be missing. With data and an extension both must fit, without
    // data the extension decides alone, and with neither the answer is true.
    if (data) {
        FieldReader const fields{static_cast<std::uint8_t const*>(data), length};
        if (length < kFileHeaderSize || fields.data[0] != 'B' || fields.data[1] != 'M')
            return false;
        // Data of 14 to 17 bytes has no complete size field at offset 14; it reads as 0, which is
        // not a known header size, and the file is turned down.
        if (totalLength >> 32 || fields.U32(2) != totalLength || !IsInfoHeaderSize(fields.U32(14)))
            return false;
    }
    if (extension)
        return IsExtension(*extension, "BMP");
    return true;
}

std::string BMPStandardImageCodec::Refusal(void const* data, std::uint32_t length, std::uint64_t totalLength) const
{
    FieldReader const fields{static_cast<std::uint8_t const*>(data), length};
    // An empty text has two meanings: data without the letters BM is no BMP file and gets no
    // explanation, and data that passes all the tests has nothing to explain.
    if (length < 2 || fields.data[0] != 'B' || fields.data[1] != 'M')
        return {};
    if (length < kFileHeaderSize)
        return "shorter than a BMP file header";
    if (totalLength >> 32)
        return "the file is " + Thousands(totalLength) + " bytes, more than a BMP file holds";
    if (fields.U32(2) != totalLength)
        return "the file is " + Thousands(totalLength) + " bytes, its header says " + Thousands(fields.U32(2));
    if (!IsInfoHeaderSize(fields.U32(14)))
        return "the info header's size, " + std::to_string(fields.U32(14)) + " bytes, is not one that is read";
    return {};
}

StandardImageHandle* BMPStandardImageCodec::NewHandle(std::uint32_t const* depth, PixelFormat const* format,
    std::uint32_t const* colourModel)
{
    std::uint32_t formatId = PixelFormat::kNone;
    // WrittenFormat settles the depth, format and colour model asked for into one format id. When
    // it refuses, no handle has been allocated yet.
    if (!WrittenFormat(depth, format, colourModel,
            {PixelFormat::kIndexed1, PixelFormat::kIndexed4, PixelFormat::kIndexed8, PixelFormat::kXRGB1555, PixelFormat::kBGR888},
            {{kDepth1, PixelFormat::kIndexed1}, {kDepth4, PixelFormat::kIndexed4}, {kDepth8, PixelFormat::kIndexed8}, {kDepth16, PixelFormat::kXRGB1555}, {kDepth24, PixelFormat::kBGR888}}, formatId))
        return nullptr;
    return SetUpHandle(new BMPStandardImageHandle(Engine()), colourModel, formatId);
}

bool BMPStandardImageHandle::ParseHeader()
{
    // These members are cleared before the first check, so a failed parse leaves no header or
    // pixel pointer of an earlier picture. The fields are gathered in a local header and copied
    // over after the last check.
    m_colourModel = kRGBColourModel;
    m_pixels = nullptr;
    m_pixelsLength = 0;
    m_header = BmpHeader();
    if (!m_data || m_dataLength < kFileHeaderSize)
        return ReportBadFile(StandardImageEngineError::kBadHeader, "shorter than a BMP file header");
    FieldReader const fields{m_data, m_dataLength};
    BmpHeader h;
    h.magic = {m_data[0], m_data[1]};
    h.fileSize = fields.U32(2);
    h.reserved1 = std::uint16_t(fields.U16(6));
    h.reserved2 = std::uint16_t(fields.U16(8));
    h.pixelOffset = fields.U32(10);
    h.infoSize = fields.U32(14);
    if (h.magic[0] != 'B' || h.magic[1] != 'M')
        return ReportBadFile(StandardImageEngineError::kBadHeader, "not a BMP file");
    // A file that was cut short is refused here, and so is one with extra bytes at its end, even
    // if its pixels are complete.
    if (h.fileSize != m_dataLength)
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the file size in the header is not the file's length");

    std::uint64_t paletteOffset = 0;
    std::uint32_t entrySize = 0;
    std::uint32_t entries = 0;
    if (h.infoSize == kCoreHeaderSize) {
        // The core header's sizes are unsigned, so its pictures cannot be marked top-down. It has
        // no colour count either: 8 bits mean 256 palette entries of three bytes each.
        h.width = std::int32_t(fields.U16(18));
        h.height = std::int32_t(fields.U16(20));
        h.planes = std::uint16_t(fields.U16(22));
        h.bitCount = std::uint16_t(fields.U16(24));
        paletteOffset = kFileHeaderSize + kCoreHeaderSize;
        entrySize = 3;
        if (h.bitCount <= 8)
            entries = 1u << h.bitCount;
    } else if (IsInfoHeaderSize(h.infoSize)) {
        h.width = std::int32_t(fields.U32(18));
        // A negative height marks a picture stored from the top row down. The sign survives in
        // m_header.height, where Decode looks for it, while m_height gets the magnitude.
        h.height = std::int32_t(fields.U32(22));
        h.planes = std::uint16_t(fields.U16(26));
        h.bitCount = std::uint16_t(fields.U16(28));
        h.compression = fields.U32(30);
        h.imageSize = fields.U32(34);
        h.xPixelsPerMetre = std::int32_t(fields.U32(38));
        h.yPixelsPerMetre = std::int32_t(fields.U32(42));
        h.coloursUsed = fields.U32(46);
        h.coloursImportant = fields.U32(50);
        if (h.infoSize >= 108) {
            h.redMask = fields.U32(54);
            h.greenMask = fields.U32(58);
            h.blueMask = fields.U32(62);
            h.alphaMask = fields.U32(66);
            h.colourSpaceType = fields.U32(70);
            // The end points are nine values from offset 74, so they stop where the gamma values
            // start, at 74 + 36 = 110. Three gamma values lead on to 122, the first field of the
            // 124-byte header alone.
            for (std::uint32_t i = 0; i < h.endPoints.size(); ++i)
                h.endPoints[i] = fields.U32(74 + 4 * i);
            for (std::uint32_t i = 0; i < h.gamma.size(); ++i)
                h.gamma[i] = fields.U32(110 + 4 * i);
        }
        if (h.infoSize == 124) {
            h.intent = fields.U32(122);
            h.profileData = fields.U32(126);
            h.profileSize = fields.U32(130);
            h.reserved = fields.U32(134);
        }
        paletteOffset = kFileHeaderSize + h.infoSize;
        entrySize = 4;
        if (h.bitCount <= 8) {
            // A 4-bit picture may name 16 colours at most. The shift is reached only with a bit
            // count of 8 or less, so it stays in range and the palette never exceeds 256 entries.
            if (h.coloursUsed > (1u << h.bitCount))
                return ReportBadFile(StandardImageEngineError::kBadHeader,
                    "the header names more colours than the bit count holds");
            // A count of 0 stands for the full palette, so 8 bits then mean 256 entries.
            entries = h.coloursUsed != 0 ? h.coloursUsed : 1u << h.bitCount;
        }
    } else {
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the info header has a size that is not read");
    }

    // The height's magnitude; the most negative height has none.
    if (h.width <= 0 || h.height == 0 || h.height == INT32_MIN)
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the picture has no width or no height");
    std::int32_t const height = h.height < 0 ? -h.height : h.height;
    if (h.planes != 1)
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the picture has other than one plane");
    // The size limits come before the row arithmetic further down, which multiplies the stride by
    // the height.
    if (!WithinSizeLimits(std::uint64_t(h.width), std::uint64_t(height)))
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the picture is larger than the codec reads");
    std::uint32_t formatId = PixelFormat::kNone;
    if (!FormatOf(h.bitCount, h.compression, formatId))
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the bit count and compression are not read");
    // An 8-bit picture with a 40-byte header and a full palette needs 54 + 256 * 4 = 1078 bytes up
    // to here.
    if (paletteOffset + std::uint64_t(entries) * entrySize > m_dataLength)
        return ReportBadFile(StandardImageEngineError::kBadHeader, "the palette passes the end of the file");
    // This has to precede the subtraction below, which is unsigned and would wrap to a huge
    // length.
    if (h.pixelOffset > m_dataLength)
        return ReportBadFile(StandardImageEngineError::kBadPixelData, "the pixel data starts past the end of the file");
    std::uint32_t const pixelsLength = m_dataLength - h.pixelOffset;
    bool const storedRows = h.compression == BMPStandardImageCodec::kUncompressed
        || h.compression == BMPStandardImageCodec::kBitFields;
    // Stored rows have a known size, so they are checked once here and DecodeRows needs no check
    // of its own. The size of run-length data does not follow from the header; DecodeRunLength
    // checks it code by code.
    if (storedRows && RowStride(std::uint32_t(h.width), h.bitCount) * std::uint64_t(height) > pixelsLength)
        return ReportBadFile(StandardImageEngineError::kBadPixelData, "the pixel rows pass the end of the file");

    EnsurePalette(entries);
    for (std::uint32_t i = 0; i < entries; ++i) {
        std::uint8_t const* entry = m_data + paletteOffset + std::uint64_t(i) * entrySize;
        // The file stores blue, green, red, and the palette value keeps red in its low byte: the
        // bytes 0x10, 0x20, 0x30 become 0x102030. The fourth byte of a longer entry is ignored.
        m_palette[i] = std::uint32_t(entry[2]) | std::uint32_t(entry[1]) << 8 | std::uint32_t(entry[0]) << 16;
    }
    m_header = h;
    m_width = h.width;
    m_height = height;
    if (formatId != PixelFormat::kNone)
        m_pixelFormat.SetFormat(formatId);
    else
        m_pixelFormat.Clear();
    // This points into the file's data and copies nothing.
    m_pixels = m_data + h.pixelOffset;
    m_pixelsLength = pixelsLength;
    return true;
}

// The file's bit count and then the graphic's select the converter. Null means that the pair has
// none, and Decode reports that as kNoConversion.
RowConverter BMPStandardImageHandle::ChooseConverter(std::uint32_t graphicBits, PixelFormat const& graphicFormat,
    bool diffused, bool keyed) const
{
    std::uint32_t const id = graphicFormat.Id();
    bool const stored = m_header.compression == BMPStandardImageCodec::kUncompressed;
    switch (m_header.bitCount) {
    case 4:
        // Run-length rows come as one index a byte.
        switch (graphicBits) {
        case 4: return stored ? Index4ToIndex4 : Index8ToIndex4;
        case 8: return stored ? Index4ToIndex8 : IndexToIndex8;
        case 16: return stored ? Index4ToPixel16 : IndexToPixel16;
        case 24: return stored ? Index4ToPixel24 : IndexToPixel24;
        case 32: return stored ? Index4ToPixel32 : IndexToPixel32;
        default: return nullptr;
        }
    case 8:
        switch (graphicBits) {
        case 8: return IndexToIndex8;
        case 16: return IndexToPixel16;
        case 24: return IndexToPixel24;
        case 32: return IndexToPixel32;
        default: return nullptr;
        }
    case 16:
        // Bit fields end here and in the 32-bit case, because the converters below assume the
        // fixed layout of uncompressed pixels.
        if (!stored)
            return nullptr;
        switch (graphicBits) {
        case 16: return id == PixelFormat::kXRGB1555 ? Pixel16Copy : Pixel16ToPixel16;
        case 24: return id == PixelFormat::kBGR888 ? Pixel16ToRgb24 : Pixel16ToBgr24;
        case 32: return Pixel16ToPixel32;
        default: return nullptr;
        }
    case 24:
        switch (graphicBits) {
        // keyed matters only together with diffusion; without it the plain converter runs, key
        // colour or not.
        case 16: return !diffused ? Bgr24ToPixel16 : keyed ? Bgr24ToPixel16DiffusedKeyed : Bgr24ToPixel16Diffused;
        // The file has blue first. A kBGR888 graphic needs the outer bytes exchanged, and another
        // 24-bit graphic gets the row as it is.
        case 24: return id == PixelFormat::kBGR888 ? Bgr24ToRgb24 : Bgr24Copy;
        case 32: return Bgr24ToPixel32;
        default: return nullptr;
        }
    case 32:
        if (!stored)
            return nullptr;
        switch (graphicBits) {
        case 16: return Bgrx32ToPixel16;
        case 24: return id == PixelFormat::kBGR888 ? Bgrx32ToRgb24 : Bgrx32ToBgr24;
        case 32: return id == PixelFormat::kXRGB8888 ? Pixel32Copy
                      : id == PixelFormat::kXBGR8888 ? Bgrx32ToRgbx32
                                                     : Bgrx32ToPixel32;
        default: return nullptr;
        }
    default:
        return nullptr;
    }
}

bool BMPStandardImageHandle::Decode(bool dither, Colour const* keyColour)
{
    Graphic graphic;
    PixelFormat const* graphicFormat = OpenDecodeGraphic(graphic);
    if (!graphicFormat)
        return false;
    std::uint32_t const graphicBits = BitsPerPixelFromDepth(graphicFormat->depthCode);
    std::uint32_t const bits = m_header.bitCount;
    bool const indexed = bits >= 1 && bits <= 8;
    // The text is made ahead of the checks because both refusals below use it.
    char reason[96];
    std::snprintf(reason, sizeof reason, "a %u-bit picture%s is not converted to a %u-bit graphic", unsigned(bits),
        m_header.compression == BMPStandardImageCodec::kBitFields ? " of bit fields" : "", unsigned(graphicBits));
    if (indexed && graphic.IsPaletted()) {
        std::uint32_t const needed = bits == 1 ? kDepth1 : bits == 4 ? kDepth4 : kDepth8;
        // Indexes go over unchanged, so the graphic must have at least as many bits for them: a
        // 4-bit picture fits an 8-bit graphic, an 8-bit picture does not fit a 4-bit one. The
        // palette is copied with them so that they keep their colours.
        if (graphicFormat->depthCode < needed)
            return ReportBadFile(StandardImageEngineError::kNoConversion, reason);
        CopyPalette(graphic, bits);
    }
    // Dithering is honoured only where 24 bits shrink to 16; in other cases the request has no
    // effect.
    bool const diffused = bits == 24 && dither && graphicFormat->depthCode == kDepth16;
    RowConverter const converter = ChooseConverter(graphicBits, *graphicFormat, diffused, keyColour != nullptr);
    if (!converter)
        return ReportBadFile(StandardImageEngineError::kNoConversion, reason);
    bool const runLength = m_header.compression == BMPStandardImageCodec::kRle8
        || m_header.compression == BMPStandardImageCodec::kRle4;
    // The buffer holds two rows: one that stays zero and one in which DecodeRunLength gathers
    // pixels. It is kept for the next Decode and sized only when empty, so FreeRunLengthRows must
    // run before the width changes.
    if (runLength && m_runLengthRows.empty())
        m_runLengthRows.assign(std::size_t(m_width) * 2, 0);

    PixelRowWriter writer;
    // Rows are delivered in file order in both row loops. The writer is told whether the first one
    // is the top row, which a negative height means.
    if (!writer.Begin(std::uint32_t(m_width), std::uint32_t(m_height), bits, kRGBColourModel, graphic,
            m_header.height < 0, indexed ? Palette() : nullptr, indexed ? PaletteSize() : 0, bits >= 16, diffused))
        return false;
    // Uncompressed 16-bit pixels are 5-5-5, with red from bit 10, green from bit 5 and blue from
    // bit 0.
    if (bits == 16)
        writer.sourceChannels = ChannelInfo{10, 5, 0, 0, 3, 3, 3, 8};
    // This is the same condition that selects the keyed converter, so the writer has a key
    // whenever that converter runs.
    if (diffused && keyColour) {
        SetWriterKey(writer, *keyColour, true);
    }
    bool const decoded = runLength ? DecodeRunLength(writer, converter) : DecodeRows(writer, converter);
    // Once Begin has succeeded, End is called even if the rows failed.
    writer.End();
    return decoded;
}

bool BMPStandardImageHandle::DecodeRows(PixelRowWriter& writer, RowConverter converter)
{
    std::uint64_t const stride = RowStride(std::uint32_t(m_width), m_header.bitCount);
    for (std::int32_t y = 0; y < m_height; ++y) {
        // ParseHeader has made sure that all rows are present, the padding of the last one
        // included. At 5 pixels of 24 bits, row y starts at byte 16 * y.
        if (!writer.WriteRow(converter, m_pixels + stride * std::uint64_t(y), std::uint32_t(m_width)))
            return false;
    }
    return true;
}

bool BMPStandardImageHandle::DecodeRunLength(PixelRowWriter& writer, RowConverter converter)
{
    bool const fourBit = m_header.compression == BMPStandardImageCodec::kRle4;
    std::uint32_t const width = std::uint32_t(m_width);
    std::uint32_t const height = std::uint32_t(m_height);
    std::uint8_t const* zeroRow = m_runLengthRows.data();
    std::uint8_t* row = m_runLengthRows.data() + width;
    std::uint8_t const* in = m_pixels;
    std::uint32_t const length = m_pixelsLength;
    // Through the whole loop pos stays within length, x within width and rows within height, so
    // the unsigned differences below cannot wrap. New code that moves one of them has to test
    // first.
    std::uint32_t pos = 0;
    // The next column of the row being gathered, and the rows written so far.
    std::uint32_t x = 0;
    std::uint32_t rows = 0;

    auto emitRow = [&] {
        // Columns that the data did not reach become index 0. The buffer still holds the previous
        // row, so they have to be cleared.
        std::memset(row + x, 0, width - x);
        writer.WriteRow(converter, row, width);
        ++rows;
        x = 0;
    };
    auto emitZeroRows = [&](std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i)
            writer.WriteRow(converter, zeroRow, width);
        rows += count;
    };
    auto fail = [&](char const* what) { return ReportBadFile(StandardImageEngineError::kBadPixelData, what); };

    for (;;) {
        if (length - pos < 2) {
            // Data that ends right after the last row lacks only the end-of-picture code.
            if (rows == height && x == 0)
                return true;
            return fail("the run-length data ends before the picture does");
        }
        std::uint32_t const first = in[pos];
        std::uint32_t const second = in[pos + 1];
        pos += 2;
        if (first > 0) {
            // A run does not wrap into the next row. Even when x has reached width, an end-of-row
            // code or a delta has to come before more pixels.
            if (rows >= height || first > width - x)
                return fail("a run passes the end of a row");
            // In 4-bit data the two halves of the byte alternate, high half first: a count of 5
            // with 0x1F gives 1, 15, 1, 15, 1.
            for (std::uint32_t i = 0; i < first; ++i)
                row[x++] = std::uint8_t(!fourBit ? second : (i & 1) ? second & 0x0F : second >> 4);
            continue;
        }
        // After a zero count the second byte is a code: 0 ends the row, 1 ends the picture, 2 is a
        // delta, and 3 or more is the length of an absolute run.
        switch (second) {
        case 0:
            // An end of row after the last row changes nothing.
            if (rows == height && x == 0)
                continue;
            if (rows >= height)
                return fail("the run-length data passes the last row");
            emitRow();
            continue;
        case 1:
            if (rows < height) {
                // emitRow raises rows before the difference is taken: with 10 rows of which 6 are
                // written, it writes the seventh and three zero rows follow.
                emitRow();
                emitZeroRows(height - rows);
            } else if (x != 0) {
                return fail("the run-length data passes the last row");
            }
            return true;
        case 2: {
            if (length - pos < 2)
                return fail("the run-length data ends before the picture does");
            std::uint32_t const dx = in[pos];
            std::uint32_t const dy = in[pos + 1];
            pos += 2;
            if (rows >= height)
                return fail("a delta passes the last row");
            if (dy == 0) {
                if (dx > width - x)
                    return fail("a delta passes the end of a row");
                // The skipped columns may hold pixels of the row before, so they are set to index
                // 0.
                std::memset(row + x, 0, dx);
                x += dx;
                continue;
            }
            // The column is saved because emitRow sets x back to 0, and a delta counts from the
            // old column.
            std::uint32_t const column = x;
            // rows is below height at this point, so height - 1 - rows is the number of rows left
            // under the current one.
            if (dy > height - 1 - rows || dx > width - column)
                return fail("a delta passes the end of the picture");
            // With row 2 in progress at x = 5, a delta of 3 columns and 2 rows pads and writes row
            // 2, writes row 3 as zeros, and continues in row 4 at x = 8 with eight zeros before
            // it.
            emitRow();
            emitZeroRows(dy - 1);
            std::memset(row, 0, column + dx);
            x = column + dx;
            continue;
        }
        default: {
            std::uint32_t const count = second;
            // Five 4-bit pixels take 3 bytes and a pad byte, so pos moves by 4; four of them take
            // 2 bytes and need no pad.
            std::uint32_t const bytes = fourBit ? (count + 1) / 2 : count;
            if (rows >= height || count > width - x)
                return fail("an absolute run passes the end of a row");
            if (length - pos < bytes)
                return fail("the run-length data ends before the picture does");
            for (std::uint32_t i = 0; i < count; ++i) {
                std::uint8_t const byte = in[pos + (fourBit ? i / 2 : i)];
                row[x++] = std::uint8_t(!fourBit ? byte : (i & 1) ? byte & 0x0F : byte >> 4);
            }
            // Runs keep to whole 16-bit words; the pad byte may be missing at the very end.
            pos += std::min(bytes + (bytes & 1), length - pos);
            continue;
        }
        }
    }
}

void BMPStandardImageHandle::FreeRunLengthRows()
{
    m_runLengthRows.clear();
    // clear alone would keep the memory reserved. An empty buffer also makes the next run-length
    // Decode size it again.
    m_runLengthRows.shrink_to_fit();
}

void BMPStandardImageHandle::Unload()
{
    // The buffer belongs to this class, so it is dropped here before the base class releases the
    // rest.
    FreeRunLengthRows();
    StandardImageHandle::Release(true);
}

void BMPStandardImageHandle::DetachContainer()
{
    // Detaching gives up the decoding buffer as well; a later Decode allocates it again if it
    // needs one.
    FreeRunLengthRows();
    ImageHandle::DetachContainer();
}

}
