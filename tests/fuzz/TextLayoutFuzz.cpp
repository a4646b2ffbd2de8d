// Fuzz target of text layout. An input is a face name, a font request, a box, a format
// and a text; it goes through CreateFontA, DrawTextA's measuring and DrawTextA into a
// DIB section whose clip region is smaller than the picture. It checks that measuring
// gives whole lines, that drawing answers the measured height and that no pixel outside
// the clip region changes.

#include "tests/fuzz/FuzzStorage.h"

#include <plat/test.h>
#include <win32/gdi.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Fault(char const* what)
{
    FuzzFault("TextLayout", what);
}

// Reads the input from the front; past its end every value is 0.
class Reader {
public:
    Reader(std::uint8_t const* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }
    std::uint8_t Byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    int Signed(int range) { return static_cast<int>(static_cast<std::int8_t>(Byte())) * range / 128; }
    std::string Text(std::size_t length)
    {
        std::string text;
        while (text.size() < length && m_position < m_size)
            text += static_cast<char>(m_data[m_position++]);
        return text;
    }
    std::string Rest() { return Text(m_size); }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr std::uint32_t kSentinel = 0x12345678;
RECT const kClip { 8, 8, 88, 56 };

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static bool const reset = (plat::test::Reset(), true);
    (void)reset;
    Reader input(data, size);
    std::string const face = input.Text(input.Byte() % 40);
    int const height = input.Signed(120);
    int const width = input.Signed(60);
    int const weight = input.Byte() * 4;
    DWORD const italic = input.Byte() & 1;
    DWORD const underline = input.Byte() & 1;
    DWORD const quality = input.Byte() % 6;
    RECT box { input.Signed(100), input.Signed(100), 0, 0 };
    box.right = box.left + input.Signed(200);
    box.bottom = box.top + input.Signed(200);
    UINT const format = static_cast<UINT>(input.Byte()) | static_cast<UINT>(input.Byte() & 0x0F) << 8;
    std::string const text = input.Rest();

    HFONT const font = CreateFontA(height, width, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, quality, 0, face.c_str());
    if (font == nullptr)
        Fault("no font for a request within the sizes");

    struct {
        BITMAPINFOHEADER header;
        std::uint32_t masks[3];
    } info {};
    info.header = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
    HDC const context = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP const bitmap = CreateDIBSection(context, reinterpret_cast<BITMAPINFO const*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr)
        Fault("no DIB section");
    auto* const pixels = static_cast<std::uint32_t*>(bits);
    std::fill(pixels, pixels + kWidth * kHeight, kSentinel);
    HGDIOBJ const previousBitmap = SelectObject(context, bitmap);
    HGDIOBJ const previousFont = SelectObject(context, font);
    HRGN const clip = CreateRectRgn(kClip.left, kClip.top, kClip.right, kClip.bottom);
    SelectClipRgn(context, clip);
    DeleteObject(clip);

    TEXTMETRICA metrics {};
    if (!GetTextMetricsA(context, &metrics) || metrics.tmHeight <= 0)
        Fault("no metrics");
    RECT measured = box;
    int const measuredHeight = DrawTextA(context, text.data(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    if (measuredHeight % metrics.tmHeight != 0 || measured.bottom - measured.top != measuredHeight || measured.right < measured.left)
        Fault("measuring gives no whole lines");
    RECT drawn = box;
    int const drawnHeight = DrawTextA(context, text.data(), static_cast<int>(text.size()), &drawn, format & ~DT_CALCRECT);
    if ((format & (DT_SINGLELINE | DT_VCENTER | DT_BOTTOM)) == 0 && drawnHeight != measuredHeight)
        Fault("drawing and measuring disagree");
    TextOutA(context, box.left, box.top, text.data(), static_cast<int>(std::min<std::size_t>(text.size(), 64)));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bool const inside = x >= kClip.left && x < kClip.right && y >= kClip.top && y < kClip.bottom;
            if (!inside && pixels[y * kWidth + x] != kSentinel)
                Fault("a pixel outside the clip region changed");
        }
    }

    SelectObject(context, previousFont);
    SelectObject(context, previousBitmap);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(context);
    return 0;
}
