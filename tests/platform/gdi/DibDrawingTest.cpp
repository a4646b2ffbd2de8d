// StretchDIBits from caller memory, palettes and the nearest colour, icons.

#include <plat/test.h>
#include <win32/gdi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A 32-bit top-down DIB section in a memory context, cleared to a grey.
class DibDrawingTest : public testing::Test {
protected:
    // Drawing through context lands in the memory behind pixels, because Section selects the
    // bitmap into it. The grey is a colour that the drawing tests do not use as a source, so a
    // pixel still at 0x808080 was not touched.
    void SetUp() override
    {
        plat::test::Reset();
        context = CreateCompatibleDC(nullptr);
        target = Section(context, 8, 6, 32, &pixels);
        for (int i = 0; i < 8 * 6; ++i)
            pixels[i] = 0x808080;
    }
    void TearDown() override { DeleteDC(context); }

    // The negative height makes row 0 the top row, so memory[0] is the top left pixel. The memory
    // belongs to the returned bitmap. With a null selectInto the bitmap stays unselected, as the
    // icon test needs for its two pictures.
    static HBITMAP Section(HDC selectInto, int width, int height, int bits, std::uint32_t** memory)
    {
        BITMAPINFO info {};
        info.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), width, -height, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0, 0, 0 };
        void* bits_ = nullptr;
        HBITMAP const bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        *memory = static_cast<std::uint32_t*>(bits_);
        if (selectInto != nullptr)
            SelectObject(selectInto, bitmap);
        return bitmap;
    }

    // The index works without a stride because a row of eight 32-bit pixels has no padding: At(4,
    // 2) reads pixels[20]. The mask drops the top byte, so only the colour is compared.
    std::uint32_t At(int x, int y) const { return pixels[y * 8 + x] & 0xFFFFFF; }

    HDC context = nullptr;
    HBITMAP target = nullptr;
    std::uint32_t* pixels = nullptr;
};

// A DIB in caller memory: the header, a colour table and bottom-up rows.
struct CallerDib {
    // The positive height declares bottom-up rows, so the caller passes the lowest row first and
    // pads each row to four bytes itself. The number of colours goes into the header as the size
    // of the table, and is 0 for a picture without one.
    CallerDib(int bits, int width, int height, std::vector<std::uint32_t> const& colours, std::vector<std::uint8_t> rows)
        : block(sizeof(BITMAPINFOHEADER) + 4 * colours.size())
        , data(std::move(rows))
    {
        BITMAPINFOHEADER const header { sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bits), BI_RGB, 0, 0, 0,
            static_cast<DWORD>(colours.size()), 0 };
        std::memcpy(block.data(), &header, sizeof header);
        for (std::size_t i = 0; i < colours.size(); ++i) {
            // Blue, green, red, 0.
            std::uint8_t const entry[4] = { static_cast<std::uint8_t>(colours[i]), static_cast<std::uint8_t>(colours[i] >> 8),
                static_cast<std::uint8_t>(colours[i] >> 16), 0 };
            std::memcpy(block.data() + sizeof header + 4 * i, entry, 4);
        }
    }
    // The pointer leads into block and is good for as long as this object lives and block is not
    // resized.
    BITMAPINFO const* Info() const { return reinterpret_cast<BITMAPINFO const*>(block.data()); }
    std::vector<std::uint8_t> block;
    std::vector<std::uint8_t> data;
};

TEST_F(DibDrawingTest, StretchDibitsReadsBottomUpRowsThroughTheColourTable)
{
    // 4 bits, 2 by 2: the bottom row (stored first) is 1 2, the top row 3 0.
    CallerDib const dib(4, 2, 2, { 0x000000, 0xFF0000, 0x00FF00, 0x0000FF }, { 0x12, 0, 0, 0, 0x30, 0, 0, 0 });
    // Two by two pixels grow to four by four, so each source pixel covers a two by two square
    // starting at (1, 1). The high half of a byte is the left pixel: 0x30 gives index 3, blue, at
    // the top left and index 0, black, at the top right. The result counts the source rows, 2, not
    // the 4 rows drawn.
    EXPECT_EQ(StretchDIBits(context, 1, 1, 4, 4, 0, 0, 2, 2, dib.data.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(At(1, 1), 0x0000FFu);
    EXPECT_EQ(At(4, 2), 0x000000u);
    EXPECT_EQ(At(1, 3), 0xFF0000u);
    EXPECT_EQ(At(3, 4), 0x00FF00u);
    EXPECT_EQ(At(0, 0), 0x808080u);
    EXPECT_EQ(At(5, 5), 0x808080u);
}

TEST_F(DibDrawingTest, StretchDibitsRefusesWhatItCannotDraw)
{
    // One 24-bit pixel takes three bytes, and the fourth pads the row. Each case below departs
    // from a plain copy of this pixel in one respect.
    CallerDib dib(24, 1, 1, {}, { 1, 2, 3, 0 });
    struct Case {
        char const* name;
        int sourceWidth;
        DWORD rop;
        DWORD compression;
    };
    Case const cases[] = {
        { "source beyond the picture", 2, SRCCOPY, BI_RGB },
        { "another raster operation", 1, SRCINVERT, BI_RGB },
        { "compressed", 1, SRCCOPY, 1 },
    };
    for (Case const& each : cases) {
        // The header is patched in place because Info() hands out the same bytes. Writing it on
        // each pass also sets it back to BI_RGB where the case wants that.
        reinterpret_cast<BITMAPINFOHEADER*>(dib.block.data())->biCompression = each.compression;
        EXPECT_EQ(StretchDIBits(context, 0, 0, 1, 1, 0, 0, each.sourceWidth, 1, dib.data.data(), dib.Info(), DIB_RGB_COLORS, each.rop), 0)
            << each.name;
    }
    EXPECT_EQ(At(0, 0), 0x808080u);
}

TEST_F(DibDrawingTest, PalettesAreKeptAndMapNothingOnTrueColour)
{
    // LOGPALETTE already contains one entry, so three more make room for the four announced in
    // palNumEntries.
    std::vector<std::uint8_t> block(sizeof(LOGPALETTE) + 3 * sizeof(PALETTEENTRY));
    auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
    palette->palVersion = 0x300;
    palette->palNumEntries = 4;
    HPALETTE const created = CreatePalette(palette);
    ASSERT_NE(created, nullptr);
    HPALETTE const previous = SelectPalette(context, created, TRUE);
    EXPECT_EQ(previous, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)));
    // The result is the number of entries mapped into a system palette, and a 32-bit target has
    // none to map into.
    EXPECT_EQ(RealizePalette(context), 0u);
    // Getting the created palette back shows that the context kept it. The exchange also leaves it
    // unselected before it is deleted.
    EXPECT_EQ(SelectPalette(context, previous, FALSE), created);
    EXPECT_TRUE(DeleteObject(created));

    palette->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(palette), nullptr);
    // The version is made valid again so that the empty palette is refused for its count alone.
    palette->palVersion = 0x300;
    palette->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(palette), nullptr);
}

TEST_F(DibDrawingTest, TheNearestColourIsWhatTheTargetShows)
{
    EXPECT_EQ(GetNearestColor(context, RGB(251, 242, 83)), RGB(251, 242, 83));
    HDC const narrow = CreateCompatibleDC(nullptr);
    BITMAPINFO info {};
    // Sixteen bits with BI_RGB mean 5-5-5. Red 251 keeps its top five bits, 31, and widens to 31 *
    // 8 + 7 = 255; green 242 becomes 30 and then 240 + 7 = 247; blue 83 becomes 10 and then 80 + 2
    // = 82.
    info.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), 2, 2, 1, 16, BI_RGB, 0, 0, 0, 0, 0 };
    void* bits = nullptr;
    SelectObject(narrow, CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    // Five bits a channel, widened by repeating their bits.
    EXPECT_EQ(GetNearestColor(narrow, RGB(251, 242, 83)), RGB(255, 247, 82));
    DeleteDC(narrow);
    EXPECT_EQ(GetNearestColor(nullptr, 0), CLR_INVALID);
}

TEST_F(DibDrawingTest, IconsDrawTheirColourWhereTheMaskIsClear)
{
    std::uint32_t* colour = nullptr;
    std::uint32_t* mask = nullptr;
    HBITMAP const colourBitmap = Section(nullptr, 2, 2, 32, &colour);
    HBITMAP const maskBitmap = Section(nullptr, 2, 2, 32, &mask);
    colour[0] = 0xFF0000;
    colour[1] = 0;
    colour[2] = 0x00FF00;
    colour[3] = 0x0000FF;
    mask[0] = 0;
    // White in the mask keeps the target. This is the pixel at (1, 0), so with the icon drawn at
    // (3, 2) the grey must survive at (4, 2).
    mask[1] = 0xFFFFFF;
    mask[2] = 0;
    mask[3] = 0;
    ICONINFO const info { TRUE, 0, 0, maskBitmap, colourBitmap };
    HICON const icon = CreateIconIndirect(&info);
    ASSERT_NE(icon, nullptr);
    // The icon keeps its pictures.
    DeleteObject(colourBitmap);
    DeleteObject(maskBitmap);
    EXPECT_TRUE(DrawIcon(context, 3, 2, icon));
    EXPECT_EQ(At(3, 2), 0xFF0000u);
    EXPECT_EQ(At(4, 2), 0x808080u);
    EXPECT_EQ(At(3, 3), 0x00FF00u);
    EXPECT_EQ(At(4, 3), 0x0000FFu);
    // An icon is not a GDI object to DeleteObject, which leaves it usable. DestroyIcon ends it,
    // and drawing with the old handle then fails.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(icon)));
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DrawIcon(context, 0, 0, icon));
}

}
