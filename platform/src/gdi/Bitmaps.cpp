// DIB sections: memory bitmaps that the caller writes directly.

#include "core/Fail.h"
#include "gdi/Objects.h"

#include <cstring>

using namespace plat::gdi;

namespace {

constexpr DWORD kInfoHeaderSize = 40;
constexpr DWORD kV4HeaderSize = 108;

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
    if (info.bmiHeader.biSize >= kV4HeaderSize) {
        BITMAPV4HEADER v4;
        std::memcpy(&v4, &info.bmiHeader, sizeof v4);
        masks = { v4.bV4RedMask, v4.bV4GreenMask, v4.bV4BlueMask, v4.bV4AlphaMask };
    } else {
        std::uint32_t values[3];
        std::memcpy(values, reinterpret_cast<std::uint8_t const*>(&info) + info.bmiHeader.biSize, sizeof values);
        masks = { values[0], values[1], values[2], 0 };
    }
    return masks;
}

bool LayoutOf(BITMAPINFO const& info, plat::pixels::Layout& layout)
{
    int const bits = info.bmiHeader.biBitCount;
    DWORD const compression = info.bmiHeader.biCompression;
    if (compression == BI_BITFIELDS) {
        if (bits != 16 && bits != 32)
            return false;
        Masks const masks = BitFields(info);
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

}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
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
    long const height = header.biHeight < 0 ? -static_cast<long>(header.biHeight) : header.biHeight;
    long const stride = (width * layout.bits + 31) / 32 * 4;
    if (width > 32768 || height > 32768)
        return nullptr;

    auto bitmap = std::make_shared<Bitmap>();
    bitmap->memory.assign(static_cast<std::size_t>(stride * height), 0);
    if (layout.Indexed()) {
        std::size_t const maximum = std::size_t(1) << layout.bits;
        std::size_t const count = header.biClrUsed != 0 && header.biClrUsed < maximum ? header.biClrUsed : maximum;
        auto const* table = reinterpret_cast<RGBQUAD const*>(reinterpret_cast<std::uint8_t const*>(info) + header.biSize);
        for (std::size_t i = 0; i < count; ++i)
            bitmap->palette.push_back(std::uint32_t(table[i].rgbRed) << 16 | std::uint32_t(table[i].rgbGreen) << 8 | table[i].rgbBlue);
    }
    std::uint8_t* const start = bitmap->memory.data();
    bool const topDown = header.biHeight < 0;
    bitmap->rows = plat::pixels::Buffer { topDown ? start : start + (height - 1) * stride, topDown ? stride : -stride,
        static_cast<int>(width), static_cast<int>(height), layout, {} };
    if (bits != nullptr)
        *bits = start;
    return reinterpret_cast<HBITMAP>(Objects::Current().Add(std::move(bitmap)));
}
