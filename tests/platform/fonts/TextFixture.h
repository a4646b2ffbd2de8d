/*
 * Lets text tests draw through GDI into memory and read the result back pixel by pixel. A test
 * makes a ScopedFont and a Canvas, selects the font into the canvas's context itself and draws
 * there; Raw reads the bitmap's memory directly, and Pixels, Ink and Count are built on it.
 * Declaring the font before the canvas makes the context go first, so the font is not deleted
 * while selected. TextTest resets the platform before each test and adds helpers for measuring.
 */
#pragma once
// A memory context on a top-down DIB section and a font selected into it.

#include <plat/test.h>
#include <win32/gdi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace test {

// A DIB section of 1 to 32 bits selected into its own memory context; 16 bits are 555
// unless masks are given.
class Canvas {
public:
    // Red alone decides whether masks are used, so a layout given by masks needs a red mask other
    // than zero.
    Canvas(int width, int height, int bits = 32, std::uint32_t red = 0, std::uint32_t green = 0, std::uint32_t blue = 0)
        : width(width)
        , height(height)
        , bits(bits)
    {
        // BITMAPINFO declares a single table entry. This struct begins the same way but has room
        // for 256 palette entries, or for the three masks that take their place.
        struct {
            BITMAPINFOHEADER header;
            std::uint32_t table[256];
        } info {};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        // A negative height stores the top row first, which lets Raw find row y at y * pitch.
        info.header.biHeight = -height;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(bits);
        info.header.biCompression = red != 0 ? BI_BITFIELDS : BI_RGB;
        if (red != 0) {
            info.table[0] = red;
            info.table[1] = green;
            info.table[2] = blue;
        } else if (bits <= 8) {
            // Grey levels, black first.
            int const entries = 1 << bits;
            // With 4 bits, level 1 is 1 * 255 / 15 = 17, and the factor repeats it in three
            // channels as 0x111111. The last level is 255 at each depth.
            for (int i = 0; i < entries; ++i)
                info.table[i] = static_cast<std::uint32_t>(i * 255 / (entries - 1)) * 0x010101u;
            info.header.biClrUsed = static_cast<DWORD>(entries);
        }
        context = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(context, reinterpret_cast<BITMAPINFO const*>(&info), DIB_RGB_COLORS, &memory, nullptr, 0);
        EXPECT_NE(bitmap, nullptr);
        previous = SelectObject(context, bitmap);
        // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, which
        // round up to 128, so the pitch is 16.
        pitch = ((width * bits + 31) / 32) * 4;
        Clear(0xFF);
        SetBkMode(context, TRANSPARENT);
    }
    ~Canvas()
    {
        // The bitmap has to leave the context before it can be deleted, so the old one goes back
        // first.
        SelectObject(context, previous);
        DeleteObject(bitmap);
        DeleteDC(context);
    }
    Canvas(Canvas const&) = delete;
    Canvas& operator=(Canvas const&) = delete;

    // The byte 0xFF gives white at every depth; with a palette it selects the last index, which
    // the constructor made white.
    void Clear(std::uint8_t byte) { std::memset(memory, byte, static_cast<std::size_t>(pitch) * height); }

    std::uint32_t Raw(int x, int y) const
    {
        auto const* row = static_cast<std::uint8_t const*>(memory) + static_cast<std::size_t>(y) * pitch;
        switch (bits) {
        case 32: {
            std::uint32_t value;
            std::memcpy(&value, row + 4 * x, 4);
            return value;
        }
        case 24:
            return row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16;
        case 16:
            return row[2 * x] | row[2 * x + 1] << 8;
        case 8:
            return row[x];
        default:
            // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 is in byte
            // 1 with a shift of 8 - 4 - 4 = 0, the low half.
            return (row[x * bits / 8] >> (8 - bits - (x * bits) % 8)) & ((1u << bits) - 1);
        }
    }
    std::vector<std::uint32_t> Pixels() const
    {
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(Raw(x, y));
        return pixels;
    }
    // The smallest rectangle holding every pixel that differs from `background`; empty when none.
    RECT Ink(std::uint32_t background) const
    {
        // The box starts inside out, so the first differing pixel sets all four sides. Right and
        // bottom are exclusive.
        RECT box { width, height, 0, 0 };
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (Raw(x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
            }
        }
        return box.left < box.right ? box : RECT {};
    }
    int Count(std::uint32_t value) const
    {
        int count = 0;
        for (std::uint32_t const pixel : Pixels())
            count += pixel == value;
        return count;
    }

    int const width;
    int const height;
    int const bits;
    int pitch = 0;
    HDC context = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    // These bytes belong to the bitmap and go away with it in the destructor.
    void* memory = nullptr;
};

// A font made by CreateFontA and deleted with the fixture.
class ScopedFont {
public:
    ScopedFont(char const* face, int height, int weight = FW_NORMAL, BYTE quality = ANTIALIASED_QUALITY, bool italic = false,
        bool underline = false)
        : handle(CreateFontA(height, 0, 0, 0, weight, italic, underline, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
              CLIP_DEFAULT_PRECIS, quality, 0, face))
    {
    }
    ~ScopedFont() { DeleteObject(handle); }
    ScopedFont(ScopedFont const&) = delete;
    ScopedFont& operator=(ScopedFont const&) = delete;

    HFONT const handle;
};

class TextTest : public testing::Test {
protected:
    void SetUp() override { plat::test::Reset(); }

    // A failure is recorded with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    static TEXTMETRICA MetricsOf(HDC context)
    {
        TEXTMETRICA metrics {};
        EXPECT_TRUE(GetTextMetricsA(context, &metrics));
        return metrics;
    }
    // The rectangle starts at 0, 0, so right and bottom come back as the size of the text. The
    // width passed in matters for formats that wrap.
    static RECT Measure(HDC context, std::string const& text, UINT format, int width = 0, int height = 0)
    {
        RECT rect { 0, 0, width, height };
        DrawTextA(context, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
        return rect;
    }
};

}
