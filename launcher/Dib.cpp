/*
 * Loads an uncompressed bitmap from a file, draws it, and writes it back. Read fills the header
 * block, the pixels and, when there is a colour table, a GDI palette; Draw, Write and GetSize then
 * work from that state. An empty header block means that no picture is loaded, and both a new Read
 * and a failed one return to that state through Clear. The size checks happen once, while reading,
 * and the other methods rely on them.
 */
#include "launcher/Dib.h"

#include <cstring>
#include <limits>

IMPLEMENT_DYNCREATE(CDib, CObject)

namespace {

// The BMP file header (BITMAPFILEHEADER) and the info header (BITMAPINFOHEADER), both
// little-endian.
constexpr UINT kFileHeaderSize = 14;
constexpr DWORD kInfoHeaderSize = 40;
constexpr WORD kBitmapType = 0x4D42; // "BM"
constexpr WORD kPaletteVersion = 0x300;
constexpr int kMostColours = 256;

std::uint32_t Read32(BYTE const* bytes)
{
    // Each byte is widened before the shift, so a top byte of 0x80 or more cannot land in the sign
    // bit of an int.
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
}

void Put32(BYTE* bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(value >> (8 * i));
}

// A picture that cannot be used: what Read turns into its message.
struct BadPicture { };

// The colour-table entries a bit count implies when the header names none.
int ImpliedColours(WORD bitCount)
{
    switch (bitCount) {
    case 1:
        return 2;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

bool DrawableBitCount(WORD bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32;
}

}

CDib::~CDib()
{
    Clear();
}

BITMAPINFOHEADER const* CDib::Header() const
{
    // The pointer leads into m_header and dangles after Clear or the next Read.
    return m_header.empty() ? nullptr : reinterpret_cast<BITMAPINFOHEADER const*>(m_header.data());
}

void CDib::Clear()
{
    // The object owns the palette handle, so it is deleted before the handle is forgotten.
    if (m_hPalette != nullptr)
        DeleteObject(m_hPalette);
    m_hPalette = nullptr;
    m_header.clear();
    m_header.shrink_to_fit();
    m_image.clear();
    m_image.shrink_to_fit();
    m_headerAllocation = Allocation::none;
    m_imageAllocation = Allocation::none;
    m_nColorTableEntries = 0;
}

BOOL CDib::Read(CFile& file)
{
    try {
        ReadOrThrow(file);
        return TRUE;
    } catch (BadPicture const&) {
    } catch (CException const&) {
    }
    // Nothing of a picture that failed stays, so that it draws nothing.
    Clear();
    AfxMessageBox("Read error");
    return FALSE;
}

void CDib::ReadOrThrow(CFile& file)
{
    Clear();
    // The picture may begin in the middle of a file, so offsets and sizes are measured from the
    // current position, not from the file's beginning.
    ULONGLONG const start = file.Seek(0, CFile::current);
    ULONGLONG const length = file.GetLength();
    ULONGLONG const available = length > start ? length - start : 0;

    BYTE fileHeader[kFileHeaderSize];
    if (file.Read(fileHeader, kFileHeaderSize) != kFileHeaderSize || (fileHeader[0] | fileHeader[1] << 8) != kBitmapType)
        throw BadPicture {};
    // The pixels start at the offset: the header block fills the bytes before it, and it
    // must hold at least the info header.
    std::uint32_t const offset = Read32(fileHeader + 10);
    if (offset < kFileHeaderSize + kInfoHeaderSize || offset > available)
        throw BadPicture {};
    // An 8-bit picture with a full table has offset 1078, which gives a block of 1064 bytes: 40 of
    // header and 256 entries of 4.
    UINT const blockSize = offset - kFileHeaderSize;
    m_header.resize(blockSize);
    m_headerAllocation = Allocation::ordinary;
    if (file.Read(m_header.data(), blockSize) != blockSize)
        throw BadPicture {};
    BITMAPINFOHEADER header;
    std::memcpy(&header, m_header.data(), sizeof header);
    // The lowest LONG height is refused because it has no positive counterpart, and GetSize
    // negates negative heights.
    if (header.biSize != kInfoHeaderSize || header.biCompression != BI_RGB || !DrawableBitCount(header.biBitCount)
        || header.biPlanes != 1 || header.biWidth <= 0 || header.biHeight == 0
        || header.biHeight == std::numeric_limits<LONG>::min())
        throw BadPicture {};

    // The rows the picture needs, each padded to 32 bits; the size the header gives may
    // be larger, never smaller, and everything must be in the file.
    ULONGLONG const rows = static_cast<ULONGLONG>(header.biHeight < 0 ? -static_cast<LONGLONG>(header.biHeight) : header.biHeight);
    // A 24-bit row 5 pixels wide has 120 bits: (120 + 31) / 32 is 4, times 4 gives 16 bytes.
    ULONGLONG const rowBytes = (static_cast<ULONGLONG>(header.biBitCount) * static_cast<ULONGLONG>(header.biWidth) + 31) / 32 * 4;
    ULONGLONG const needed = rowBytes * rows;
    ULONGLONG const imageSize = header.biSizeImage != 0 ? header.biSizeImage : needed;
    // The subtraction cannot wrap, since offset was checked against available above.
    if (imageSize < needed || imageSize > available - offset)
        throw BadPicture {};

    int const implied = ImpliedColours(header.biBitCount);
    // A count of 0 in the header means the full table for 1, 4 and 8 bits, and no table for deeper
    // pictures, which may still name up to 256 entries.
    ULONGLONG const entries = header.biClrUsed != 0 ? header.biClrUsed : static_cast<ULONGLONG>(implied);
    ULONGLONG const mostEntries = implied != 0 ? static_cast<ULONGLONG>(implied) : kMostColours;
    if (entries > mostEntries || kInfoHeaderSize + 4 * entries > blockSize)
        throw BadPicture {};
    // Set before MakePalette, which takes its entry count from this field.
    m_nColorTableEntries = static_cast<int>(entries);
    if (m_nColorTableEntries > 0)
        MakePalette();

    // The pixels follow the header block.
    m_image.resize(static_cast<std::size_t>(imageSize));
    m_imageAllocation = Allocation::ordinary;
    if (file.Read(m_image.data(), static_cast<UINT>(imageSize)) != imageSize)
        throw BadPicture {};
}

void CDib::MakePalette()
{
    // LOGPALETTE already contains one entry, so the block has room for one more than is used.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<std::size_t>(m_nColorTableEntries));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = kPaletteVersion;
    palette->palNumEntries = static_cast<WORD>(m_nColorTableEntries);
    BYTE const* table = m_header.data() + kInfoHeaderSize;
    for (int i = 0; i < m_nColorTableEntries; ++i) {
        // Colour-table entries are blue, green, red and a reserved byte.
        BYTE const* entry = table + 4 * i;
        palette->palPalEntry[i] = PALETTEENTRY { entry[2], entry[1], entry[0], 0 };
    }
    m_hPalette = CreatePalette(palette);
}

BOOL CDib::Write(CFile& file)
{
    if (m_header.empty())
        return FALSE;
    // Only the table entries in use are written, so spare bytes between table and pixels are
    // dropped and the pixel offset is computed afresh. ReadOrThrow made sure that m_header holds
    // this many bytes.
    UINT const blockSize = kInfoHeaderSize + 4 * static_cast<UINT>(m_nColorTableEntries);
    BYTE fileHeader[kFileHeaderSize] = { 'B', 'M' };
    // The file size and the reserved fields stay 0.
    Put32(fileHeader + 10, kFileHeaderSize + blockSize);
    try {
        file.Write(fileHeader, kFileHeaderSize);
        file.Write(m_header.data(), blockSize);
        file.Write(m_image.data(), static_cast<UINT>(m_image.size()));
    } catch (CException const&) {
        AfxMessageBox("write error");
        return FALSE;
    }
    return TRUE;
}

void CDib::Serialize(CArchive& archive)
{
    // The archive buffers its file. Flushing writes out pending bytes when storing, and when
    // loading moves the file back to the first unread byte, so that direct file access starts at
    // the right place.
    archive.Flush();
    if (archive.IsLoading())
        Read(*archive.GetFile());
    else
        Write(*archive.GetFile());
}

BOOL CDib::Draw(CDC& dc, int x, int y, int width, int height)
{
    BITMAPINFOHEADER const* header = Header();
    if (header == nullptr || m_image.empty())
        return FALSE;
    if (m_hPalette != nullptr)
        dc.SelectPalette(m_hPalette, TRUE);
    dc.SetStretchBltMode(COLORONCOLOR);
    SIZE const size = GetSize();
    // The source height is passed as a positive number; the sign of biHeight in the header tells
    // GDI whether the rows run top-down.
    StretchDIBits(dc.GetSafeHdc(), x, y, width, height, 0, 0, size.cx, size.cy, m_image.data(),
        reinterpret_cast<BITMAPINFO const*>(m_header.data()), DIB_RGB_COLORS, SRCCOPY);
    return TRUE;
}

UINT CDib::ApplyPalette(CDC& dc, BOOL background)
{
    if (m_hPalette == nullptr)
        return 0;
    dc.SelectPalette(m_hPalette, background);
    // Realizing maps the selected palette to the system palette and returns the number of entries
    // that changed; Draw only selects.
    return dc.RealizePalette();
}

SIZE CDib::GetSize() const
{
    BITMAPINFOHEADER const* header = Header();
    if (header == nullptr)
        return SIZE { 0, 0 };
    return SIZE { header->biWidth, header->biHeight < 0 ? -header->biHeight : header->biHeight };
}
