// Device contexts, DIB sections, brushes, clip regions and blits across formats,
// against the pixel model.

#include "tests/support/DirectDrawFixture.h"
#include "tests/support/WindowMessages.h"

#include <win32/gdi.h>
#include <win32/user.h>

#include <cstring>
#include <memory>

namespace {

using namespace test;
using Ravo::Omk::DispatchWaitingMessages;

// A red mask of 0 stands for having no masks at all: LayoutOf and Dib both test red alone, so a
// format with masks needs a nonzero red one.
struct DibFormat {
    char const* name;
    int bits;
    // BI_BITFIELDS masks; none for BI_RGB.
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
};

// The header and the colour table (or masks) in one block, as CreateDIBSection reads it.
struct DibHeader {
    // The table has room for the 256 colours of an 8-bit picture. With BI_BITFIELDS its first
    // three entries are the red, green and blue masks instead.
    BITMAPINFOHEADER header;
    std::uint32_t table[256];
};

// Makes 2 to the power of bits colours, 16 for 4 bits, with the top byte clear. Entry 0 comes out
// black and entry 1 is 0x5F3A21 ^ 0x100000 = 0x4F3A21. LayoutOf calls it for the formats of at
// most 8 bits.
std::vector<std::uint32_t> TestPalette(int bits)
{
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < (1 << bits); ++i)
        palette.push_back(static_cast<std::uint32_t>((i * 0x5F3A21u) ^ (i << 20)) & 0xFFFFFF);
    // One bit gets plain black and white in place of the computed pair.
    if (bits == 1)
        palette = { 0x000000, 0xFFFFFF };
    return palette;
}

// Gives the model the same reading of the bits that the header gives GDI: the format's own masks
// if it has them, 5-5-5 for 16 bits without masks, eight bits a channel for 24 and 32, and a
// palette for the rest.
ModelLayout LayoutOf(DibFormat const& format)
{
    if (format.red != 0)
        return ModelLayout { format.bits, format.red, format.green, format.blue, 0, {} };
    switch (format.bits) {
    case 16:
        return ModelLayout { 16, 0x7C00, 0x3E0, 0x1F, 0, {} };
    case 24:
    case 32:
        return ModelLayout { format.bits, 0xFF0000, 0xFF00, 0xFF, 0, {} };
    default:
        return ModelLayout { format.bits, 0, 0, 0, 0, TestPalette(format.bits) };
    }
}

// A DIB section selected into a memory context.
struct Dib {
    // The stride rounds a row up to whole 32-bit words, as DIB rows require. Five pixels of 24
    // bits are 120 bits, (120 + 31) / 32 = 4 words, so 16 bytes with one byte of padding.
    Dib(DibFormat const& format, int width, int height, bool topDown)
        : layout(LayoutOf(format))
        , width(width)
        , height(height)
        , stride((width * format.bits + 31) / 32 * 4)
    {
        DibHeader info {};
        info.header.biSize = sizeof(BITMAPINFOHEADER);
        info.header.biWidth = width;
        info.header.biHeight = topDown ? -height : height;
        info.header.biPlanes = 1;
        info.header.biBitCount = static_cast<WORD>(format.bits);
        info.header.biCompression = format.red != 0 ? BI_BITFIELDS : BI_RGB;
        if (format.red != 0) {
            info.table[0] = format.red;
            info.table[1] = format.green;
            info.table[2] = format.blue;
        }
        // A format with masks has an empty palette in its layout, so this loop does not overwrite
        // the masks stored just above.
        for (std::size_t i = 0; i < layout.palette.size(); ++i)
            info.table[i] = layout.palette[i];
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        memory = static_cast<std::uint8_t*>(bits);
        // Row 0 is the top row of the picture.
        top = topDown ? memory : memory + (height - 1) * stride;
        // With a negative pitch, top + y * pitch walks down the picture whichever way the rows are
        // stored. For 3 bottom-up rows of 16 bytes, top is memory + 32 and row 2 lies at memory +
        // 0.
        pitch = topDown ? stride : -stride;
        context = CreateCompatibleDC(nullptr);
        previous = SelectObject(context, bitmap);
    }
    // The bitmap is taken out of the context first, since a bitmap that is still selected cannot
    // be deleted.
    ~Dib()
    {
        SelectObject(context, previous);
        DeleteDC(context);
        DeleteObject(bitmap);
    }

    ModelPicture Read() const { return ModelRead(top, pitch, width, height, layout); }
    void Write(ModelPicture const& picture) const { ModelWrite(picture, top, pitch); }
    // Reads the picture to get its size and layout, changes the pixels by the seed and writes them
    // back behind GDI's back. The returned copy equals what the memory now holds, so a test can
    // use it as the starting point of its expectation.
    ModelPicture Scramble(unsigned seed) const
    {
        ModelPicture picture = Read();
        ModelScramble(picture, seed, 0);
        Write(picture);
        return picture;
    }

    ModelLayout layout;
    int width;
    int height;
    long stride;
    HBITMAP bitmap = nullptr;
    std::uint8_t* memory = nullptr;
    // The first byte of the picture's top row, which is not the start of memory when the rows are
    // bottom-up.
    std::uint8_t* top = nullptr;
    long pitch = 0;
    HDC context = nullptr;
    HGDIOBJ previous = nullptr;
};

// 565 is the one entry with masks. 555 needs none, because it is what 16 bits mean under BI_RGB.
DibFormat const kFormats[] = {
    { "1-bit", 1 },
    { "4-bit", 4 },
    { "8-bit", 8 },
    { "555", 16 },
    { "565", 16, 0xF800, 0x7E0, 0x1F },
    { "24-bit", 24 },
    { "32-bit", 32 },
};

class GdiTest : public DirectDrawFixture { };

TEST_F(GdiTest, DibSectionsStoreRowsTopDownOrBottomUp)
{
    for (DibFormat const& format : kFormats) {
        for (bool const topDown : { true, false }) {
            SCOPED_TRACE(std::string(format.name) + (topDown ? " top-down" : " bottom-up"));
            Dib const dib(format, 5, 3, topDown);
            ASSERT_NE(dib.bitmap, nullptr);
            EXPECT_EQ(GetDeviceCaps(dib.context, BITSPIXEL), format.bits);
            HBRUSH const brush = CreateSolidBrush(RGB(255, 255, 255));
            // Right and bottom are outside a rectangle, so this covers the single pixel (1, 0). In
            // the 1-bit and 4-bit formats it shares a byte with pixel 0, which must keep its 0.
            RECT const pixel { 1, 0, 2, 1 };
            ASSERT_EQ(FillRect(dib.context, &pixel, brush), 1);
            DeleteObject(brush);
            // The top row is first in memory only when top-down.
            std::uint8_t const* topRow = dib.memory + (topDown ? 0 : 2 * dib.stride);
            // The model turns white into the value stored in this format: a palette index, or the
            // channels packed by their masks.
            std::uint32_t const white = ModelFromArgb(dib.layout, 0xFFFFFFFF);
            EXPECT_EQ(ModelLoad(topRow, 1, format.bits), white);
            EXPECT_EQ(ModelLoad(topRow, 0, format.bits), 0u);
            std::uint8_t const* otherRow = dib.memory + (topDown ? 2 * dib.stride : 0);
            EXPECT_EQ(ModelLoad(otherRow, 1, format.bits), 0u);
        }
    }
}

TEST_F(GdiTest, BlitsAcrossFormatsMatchTheModel)
{
    struct Operation {
        DWORD code;
        bool stretched;
    };
    // The codes mix operations that read the source with BLACKNESS and DSTINVERT, which do not.
    // The test expects different extents from the two sorts when the source rectangle is partly
    // outside the source.
    Operation const operations[] = { { SRCCOPY, false }, { SRCINVERT, false }, { SRCAND, false }, { NOTSRCCOPY, false },
        { MERGEPAINT, false }, { BLACKNESS, false }, { DSTINVERT, false }, { SRCCOPY, true }, { SRCPAINT, true } };
    unsigned seed = 1;
    for (DibFormat const& to : kFormats) {
        for (DibFormat const& from : kFormats) {
            for (Operation const& operation : operations) {
                SCOPED_TRACE(std::string(from.name) + " to " + to.name + " by " + std::to_string(operation.code >> 16)
                    + (operation.stretched ? " stretched" : ""));
                Dib const destination(to, 16, 12, seed % 2 == 0);
                Dib const source(from, 12, 9, seed % 3 == 0);
                // The expectation starts as the destination's own random content, since operations
                // such as SRCINVERT depend on it. The two pictures use different seeds.
                ModelPicture expected = destination.Scramble(++seed);
                ModelPicture const before = source.Scramble(++seed);
                // The third byte of the code is the truth table of the operation, for example 0xCC
                // for SRCCOPY.
                std::uint8_t const rop = static_cast<std::uint8_t>(operation.code >> 16);
                RECT const all { 0, 0, 16, 12 };
                if (operation.stretched) {
                    // GDI takes a position and a size, the model takes edges: 14 by 9 at (1, 2)
                    // ends at (15, 11), and 7 by 6 at (2, 1) ends at (9, 7). The width doubles
                    // while the height grows by half.
                    ASSERT_TRUE(StretchBlt(destination.context, 1, 2, 14, 9, source.context, 2, 1, 7, 6, operation.code));
                    ModelBlt(expected, RECT { 1, 2, 15, 11 }, all, before, RECT { 2, 1, 9, 7 }, ModelBlit { false, 0, rop });
                } else {
                    // From (1, 2) the 12 by 9 source has just 11 by 7 pixels left, so a copy ends
                    // at (16, 11). In the truth table, bits 0 and 1 are the results for a source
                    // bit of 0 and bits 2 and 3 those for 1. If the pairs are equal, as in 0x55
                    // for DSTINVERT, the source does not matter and the full rectangle is drawn,
                    // clipped to the destination.
                    ASSERT_TRUE(BitBlt(destination.context, 5, 4, 12, 9, source.context, 1, 2, operation.code));
                    // The part of the source rectangle outside the source is left out.
                    if (((rop >> 2) & 3) == (rop & 3))
                        ModelFill(expected, RECT { 5, 4, 17, 13 }, all, 0, rop);
                    else
                        ModelBlt(expected, RECT { 5, 4, 16, 11 }, all, before, RECT { 1, 2, 12, 9 }, ModelBlit { false, 0, rop });
                }
                // Whole pictures are compared, so a pixel changed outside the rectangle fails as
                // well.
                EXPECT_EQ(FirstDifference(destination.Read(), expected), "");
            }
        }
    }
}

TEST_F(GdiTest, SurfaceContextsDrawOnTheLockedSurface)
{
    IDirectDrawSurface4* surface = Offscreen(8, 8, kRgb565);
    HDC context = nullptr;
    ASSERT_EQ(surface->GetDC(&context), DD_OK);
    EXPECT_EQ(GetDeviceCaps(context, BITSPIXEL), 16);
    EXPECT_EQ(GetDeviceCaps(context, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(context, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(context, PLANES), 1);
    HDC nested = nullptr;
    // A second context can be had while the first is still out, and each is released on its own.
    ASSERT_EQ(surface->GetDC(&nested), DD_OK);

    Dib const source(DibFormat { "32-bit", 32 }, 4, 4, true);
    ModelPicture const before = source.Scramble(3);
    ASSERT_TRUE(BitBlt(context, 2, 2, 4, 4, source.context, 0, 0, SRCCOPY));
    EXPECT_EQ(surface->ReleaseDC(nested), DD_OK);
    EXPECT_EQ(surface->ReleaseDC(context), DD_OK);
    // The context was given back on the line before, so a second release is refused.
    EXPECT_EQ(surface->ReleaseDC(context), DDERR_INVALIDPARAMS);
    // A context of another surface is not this one's to release.
    IDirectDrawSurface4* other = Offscreen(8, 8, kRgb565);
    HDC theirs = nullptr;
    ASSERT_EQ(other->GetDC(&theirs), DD_OK);
    EXPECT_EQ(surface->ReleaseDC(theirs), DDERR_INVALIDPARAMS);
    EXPECT_EQ(other->ReleaseDC(theirs), DD_OK);

    // The surface is read after its contexts are released. The blit moved the source by (2, 2), so
    // (3, 4) shows source pixel (1, 2), converted from 32 bits to 565, and (1, 1) lies just
    // outside.
    ModelPicture const after = Read(surface, kRgb565.layout);
    EXPECT_EQ(after.At(3, 4), ModelFromArgb(kRgb565.layout, ModelToArgb(before.layout, before.At(1, 2))));
    EXPECT_EQ(after.At(1, 1), 0u);
}

TEST_F(GdiTest, ClipRegionsLimitFillsAndBlits)
{
    Dib const dib(DibFormat { "32-bit", 32 }, 8, 6, true);
    // The corners are given in reverse and are put in order, giving columns 2 to 5 and rows 2 to
    // 4. The pixels at (6, 4) and (2, 5) are therefore the first ones outside.
    HRGN const region = CreateRectRgn(6, 5, 2, 2);
    EXPECT_EQ(SelectClipRgn(dib.context, region), SIMPLEREGION);
    // The context works with a copy of the region, so the handle can go before the fill.
    DeleteObject(region);
    RECT const all { 0, 0, 8, 6 };
    ASSERT_EQ(FillRect(dib.context, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))), 1);
    ModelPicture picture = dib.Read();
    EXPECT_EQ(picture.At(2, 2), 0xFFFFFFu);
    EXPECT_EQ(picture.At(5, 4), 0xFFFFFFu);
    EXPECT_EQ(picture.At(1, 2), 0u);
    EXPECT_EQ(picture.At(6, 4), 0u);
    EXPECT_EQ(picture.At(2, 5), 0u);

    // A null region lifts the clipping, and the inversion below reaches the whole picture again.
    EXPECT_EQ(SelectClipRgn(dib.context, nullptr), SIMPLEREGION);
    // An operation that reads no source accepts a null one. It inverts all 32 bits of a pixel: the
    // untouched 0 becomes 0xFFFFFFFF and the white 0x00FFFFFF becomes 0xFF000000.
    ASSERT_TRUE(BitBlt(dib.context, 0, 0, 8, 6, nullptr, 0, 0, DSTINVERT));
    picture = dib.Read();
    EXPECT_EQ(picture.At(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(picture.At(3, 3), 0xFF000000u);
    // A copy does need a source and fails without one. PATCOPY is refused even though a source
    // context is passed.
    EXPECT_FALSE(BitBlt(dib.context, 0, 0, 8, 6, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(BitBlt(dib.context, 0, 0, 8, 6, dib.context, 0, 0, PATCOPY));
}

TEST_F(GdiTest, ObjectsSelectIntoContextsAndStockObjectsStay)
{
    HDC const memory = CreateCompatibleDC(nullptr);
    // A new memory context holds a monochrome bitmap until another is selected, hence one bit a
    // pixel.
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 1);
    HGDIOBJ const black = GetStockObject(BLACK_BRUSH);
    ASSERT_NE(black, nullptr);
    HBRUSH const red = CreateSolidBrush(RGB(255, 0, 0));
    // SelectObject returns what was selected before, so the three calls form a chain that ends
    // with the original brush back in place and red free to be deleted.
    HGDIOBJ const original = SelectObject(memory, red);
    EXPECT_EQ(SelectObject(memory, black), red);
    EXPECT_EQ(SelectObject(memory, original), black);
    // Deleting a stock object reports success and does nothing, so the same handle is returned
    // afterwards. An ordinary brush is really gone, and its second deletion fails.
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
    EXPECT_TRUE(DeleteObject(red));
    EXPECT_FALSE(DeleteObject(red));

    // A bitmap lives in one memory context at a time.
    Dib const dib(DibFormat { "8-bit", 8 }, 4, 4, true);
    // The bitmap is still selected into the context that dib made, so this second selection fails
    // with null.
    EXPECT_EQ(SelectObject(memory, dib.bitmap), nullptr);
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_FALSE(DeleteDC(memory));

    // These setters return the previous value, which shows the defaults of a new context: opaque
    // background, black text and MM_TEXT. Any failure of SetMapMode is a 0, as for mode 2 here.
    EXPECT_EQ(SetBkMode(dib.context, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetTextColor(dib.context, RGB(1, 2, 3)), 0u);
    EXPECT_EQ(SetMapMode(dib.context, MM_TEXT), MM_TEXT);
    EXPECT_EQ(SetMapMode(dib.context, 2), 0);
    EXPECT_TRUE(SetTextJustification(dib.context, 0, 0));
}

LRESULT CALLBACK Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(GdiTest, WindowsEraseWithTheirClassBrushOnTheScreen)
{
    WNDCLASSEXA windowClass {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = Plain;
    windowClass.hbrBackground = CreateSolidBrush(RGB(0, 128, 255));
    windowClass.lpszClassName = "Brushed";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    HWND const window = CreateWindowExA(0, "Brushed", "", WS_POPUP | WS_VISIBLE, 10, 20, 30, 40, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // The erasing happens while messages are handled: Plain passes them on to DefWindowProcA,
    // which fills with the class brush.
    DispatchWaitingMessages();
    plat::test::PresentedFrame const frame = Presented(window);
    ASSERT_EQ(frame.width, 30);
    // A COLORREF keeps red in its low byte, while the frame has alpha on top and blue lowest, so
    // RGB(0, 128, 255) reads as 0xFF0080FF.
    EXPECT_EQ(frame.At(0, 0), 0xFF0080FFu);
    EXPECT_EQ(frame.At(29, 39), 0xFF0080FFu);
    // The window begins at column 10, so this pixel beside its left edge must still be black.
    EXPECT_EQ(plat::test::PrimaryPixels().At(9, 20), 0xFF000000u);

    HDC const screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 320);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

}
