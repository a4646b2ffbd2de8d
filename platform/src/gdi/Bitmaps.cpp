// DIB sections: memory bitmaps that the caller writes directly.

#include "core/Fail.h"
#include "gdi/Objects.h"

#include <cstring>
#include <vector>

using namespace plat::gdi;

namespace {

// The least header size that CreateDIBSection and StretchDIBits accept; a smaller biSize would
// mean that biCompression or biClrUsed may not be there to read.
constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kV4HeaderSize = 108;

// The bits each channel takes in a pixel. An alpha of 0 means that the header gave no alpha mask.
struct Masks {
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
    std::uint32_t alpha;
};

// BI_BITFIELDS masks: in a V4 header's fields, else the three values after the header.
Masks BitFields(BITMAPINFO const& info)
{
    Masks masks {};
    // Larger headers pass this test too, because a V5 header begins with the same fields as a V4
    // one.
    if (info.bmiHeader.biSize >= kV4HeaderSize) {
        BITMAPV4HEADER v4;
        // The masks lie past the end of BITMAPINFOHEADER, so the bytes are copied into a real V4
        // header instead of being read through the smaller type. The caller's memory must hold all
        // 108 bytes.
        std::memcpy(&v4, &info.bmiHeader, sizeof v4);
        masks = { v4.bV4RedMask, v4.bV4GreenMask, v4.bV4BlueMask, v4.bV4AlphaMask };
    } else {
        std::uint32_t values[3];
        std::memcpy(values, reinterpret_cast<std::uint8_t const*>(&info) + info.bmiHeader.biSize, sizeof values);
        masks = { values[0], values[1], values[2], 0 };
    }
    return masks;
}

// Turns bit count and compression into a pixel layout. On false the layout is left as it was, so
// callers must not use it then.
bool LayoutOf(BITMAPINFO const& info, plat::pixels::Layout& layout)
{
    int const bits = info.bmiHeader.biBitCount;
    DWORD const compression = info.bmiHeader.biCompression;
    if (compression == BI_BITFIELDS) {
        if (bits != 16 && bits != 32)
            return false;
        Masks const masks = BitFields(info);
        // A colour channel without bits is refused, while alpha may be 0, as it is whenever the
        // masks follow a short header.
        if (masks.red == 0 || masks.green == 0 || masks.blue == 0)
            return false;
        layout = { bits, masks.red, masks.green, masks.blue, masks.alpha };
        return true;
    }
    if (compression != BI_RGB)
        return false;
    switch (bits) {
    case 1:
    case 4:
    case 8:
        layout = plat::pixels::Layout::Palette(bits);
        return true;
    // Plain 16-bit pixels are 5-5-5. A 5-6-5 picture has to come as BI_BITFIELDS with its own
    // masks.
    case 16:
        layout = plat::pixels::Layout::Rgb555();
        return true;
    case 24:
        layout = plat::pixels::Layout::Rgb888();
        return true;
    case 32:
        layout = plat::pixels::Layout::Xrgb8888();
        return true;
    default:
        return false;
    }
}

// The colour table after the header as 0x00RRGGBB: the used colours, else one for each
// index of the bits.
std::vector<std::uint32_t> ColourTable(BITMAPINFO const& info, plat::pixels::Layout const& layout)
{
    std::vector<std::uint32_t> colours;
    if (!layout.Indexed())
        return colours;
    BITMAPINFOHEADER const& header = info.bmiHeader;
    // With 8 bits the maximum is 256: biClrUsed 16 reads 16 entries, while 0 or 300 reads 256. The
    // caller's table must be at least that long.
    std::size_t const maximum = std::size_t(1) << layout.bits;
    std::size_t const count = header.biClrUsed != 0 && header.biClrUsed < maximum ? header.biClrUsed : maximum;
    // The table is found by biSize and not by the size of a struct, so it is also right after a
    // longer header.
    auto const* table = reinterpret_cast<RGBQUAD const*>(reinterpret_cast<std::uint8_t const*>(&info) + header.biSize);
    for (std::size_t i = 0; i < count; ++i)
        colours.push_back(std::uint32_t(table[i].rgbRed) << 16 | std::uint32_t(table[i].rgbGreen) << 8 | table[i].rgbBlue);
    return colours;
}

}

// Makes a zeroed bitmap whose memory the caller and the drawing functions share. Colours are
// copied out of the header once, here, so later changes to the caller's BITMAPINFO have no effect
// on the bitmap.
HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared before any check, so that every failing return leaves the caller with a null pointer
    // and not an old one.
    if (bits != nullptr)
        *bits = nullptr;
    if (Objects::Current().Injected("CreateDIBSection"))
        return plat::Fail(ERROR_NOT_ENOUGH_MEMORY, HBITMAP { nullptr });
    if (info == nullptr || info->bmiHeader.biSize < kInfoHeaderSize || usage != DIB_RGB_COLORS || section != nullptr)
        return nullptr;
    BITMAPINFOHEADER const& header = info->bmiHeader;
    plat::pixels::Layout layout;
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biPlanes != 1 || !LayoutOf(*info, layout))
        return nullptr;
    long const width = header.biWidth;
    // The sign of biHeight gives only the row order: negative means that the top row comes first
    // in memory.
    long const height = header.biHeight < 0 ? -static_cast<long>(header.biHeight) : header.biHeight;
    // Rows are padded to whole 32-bit units. A width of 5 at 24 bits is 120 bits: (120 + 31) / 32
    // = 4 units, so 16 bytes.
    long const stride = (width * layout.bits + 31) / 32 * 4;
    if (width > 32768 || height > 32768)
        return nullptr;

    auto bitmap = std::make_shared<Bitmap>();
    // The vector must not change size after this: both the row pointer and the caller's pointer
    // lead into it.
    bitmap->memory.assign(static_cast<std::size_t>(stride * height), 0);
    bitmap->palette = ColourTable(*info, layout);
    std::uint8_t* const start = bitmap->memory.data();
    bool const topDown = header.biHeight < 0;
    // The buffer starts at the top row and steps down the picture. For a bottom-up bitmap of 3
    // rows with stride 16 that is start + 32 with a step of -16.
    bitmap->rows = plat::pixels::Buffer { topDown ? start : start + (height - 1) * stride, topDown ? stride : -stride,
        static_cast<int>(width), static_cast<int>(height), layout, {} };
    // The caller gets the lowest address, which in a bottom-up bitmap is the bottom row and not
    // rows.pixels.
    if (bits != nullptr)
        *bits = start;
    return reinterpret_cast<HBITMAP>(Objects::Current().Add(std::move(bitmap)));
}

// Wraps the caller's pixels in a temporary source buffer and blits it through each clip rectangle.
// Returns the number of source rows, or 0 on failure. Unlike CreateDIBSection it takes no
// BI_BITFIELDS pictures.
int WINAPI StretchDIBits(HDC handle, int x, int y, int width, int height, int sourceX, int sourceY, int sourceWidth,
    int sourceHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    if (bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS || rop != SRCCOPY
        || info->bmiHeader.biSize < kInfoHeaderSize)
        return 0;
    BITMAPINFOHEADER const& header = info->bmiHeader;
    plat::pixels::Layout layout;
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biCompression != BI_RGB || !LayoutOf(*info, layout))
        return 0;
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return 0;
    auto& objects = Objects::Current();
    Context const* context = objects.FindContext(handle);
    if (context == nullptr)
        return 0;
    Target const target = Resolve(*context);
    if (target.buffer.pixels == nullptr)
        return 0;

    long const pictureWidth = header.biWidth;
    long const pictureHeight = header.biHeight < 0 ? -static_cast<long>(header.biHeight) : header.biHeight;
    long const stride = (pictureWidth * layout.bits + 31) / 32 * 4;
    // The source buffer only points at these colours, so the vector has to stay alive until the
    // last blit.
    std::vector<std::uint32_t> const palette = ColourTable(*info, layout);
    // Buffer holds a pointer to writable pixels, hence the cast; the caller's picture is passed to
    // Blit only as the source.
    auto* const start = const_cast<std::uint8_t*>(static_cast<std::uint8_t const*>(bits));
    bool const topDown = header.biHeight < 0;
    plat::pixels::Buffer const source { topDown ? start : start + (pictureHeight - 1) * stride, topDown ? stride : -stride,
        static_cast<int>(pictureWidth), static_cast<int>(pictureHeight), layout,
        plat::pixels::Palette { palette.data(), static_cast<int>(palette.size()) } };

    RECT const read { sourceX, sourceY, sourceX + sourceWidth, sourceY + sourceHeight };
    // A source rectangle that reaches outside the picture is refused as a whole, not cut: with a
    // 10 pixel wide picture, sourceX 4 and sourceWidth 8 would end at 12, so nothing is drawn.
    RECT const inside = plat::pixels::Intersect(read, source.Bounds());
    if (inside.left != read.left || inside.top != read.top || inside.right != read.right || inside.bottom != read.bottom)
        return 0;
    // The destination moves from context to buffer coordinates, the same ones in which ClipRects
    // returns its rectangles.
    RECT const placed { x + target.origin.x, y + target.origin.y, x + width + target.origin.x, y + height + target.origin.y };
    for (RECT const& clip : ClipRects(*context, target)) {
        if (!plat::pixels::Blit(target.buffer, placed, clip, source, read, plat::pixels::BlitOptions {}))
            return 0;
    }
    Drawn(target);
    return sourceHeight;
}
