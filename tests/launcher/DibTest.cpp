// CDib: the pictures it reads, the files it refuses, and what it draws.

#include "launcher/Dib.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Ravo::Omk::BmpFile;

// Stores the value lowest byte first, the byte order of a BMP header: 28 at offset 34 becomes 1C
// 00 00 00. The table below uses it to overwrite header fields after the file is built: width at
// 18, height at 22, compression at 30, image size at 34. There is no bounds check, so at + 4 must
// not pass the end of bytes.
void Patch32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The colours of a palette as BmpFile takes them: 0xBBGGRR.
std::vector<std::uint32_t> Palette(std::size_t count)
{
    // The step differs in each colour part, so swapped parts show up in a comparison: entry 0 is
    // 0x102030 and entry 1 is 0x132537. From entry 80 on the sum needs more than 24 bits, and the
    // mask drops the excess: entry 255 would be 0x3122229 and becomes 0x122229.
    std::vector<std::uint32_t> palette;
    for (std::size_t i = 0; i < count; ++i)
        palette.push_back(static_cast<std::uint32_t>(i * 0x030507u + 0x102030u) & 0xFFFFFF);
    return palette;
}

class DibTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = drives.Add('C', "fixed");
        drives.Apply();
    }

    // Reads the bytes as C:\bitmap.bmp.
    BOOL ReadBytes(CDib& dib, std::vector<std::uint8_t> const& bytes)
    {
        drives.Apply();
        // The string is built from the iterator pair, so zero bytes inside the picture are kept
        // and the file has the length of the vector.
        WriteTestFile(folder / "bitmap.bmp", std::string(bytes.begin(), bytes.end()));
        CFile file("C:\\bitmap.bmp", CFile::modeRead | CFile::shareDenyWrite);
        // The file closes as this returns, so whatever a test asks of the picture afterwards must
        // come from what Read stored in it.
        return dib.Read(file);
    }

    // Draws the picture at (0, 0) in its own size into a 32-bit buffer of that size,
    // cleared to a grey; the pixels as 0xRRGGBB, rows from the top.
    std::vector<std::uint32_t> Drawn(CDib& dib)
    {
        // The picture must have been read successfully: its size decides both the bitmap and the
        // number of pixels that are filled and copied.
        SIZE const size = dib.GetSize();
        BITMAPINFO info {};
        // The negative height makes the buffer top-down, so pixels[0] is the top left pixel. At 32
        // bits a row needs no padding, which lets the code treat the buffer as width times height
        // consecutive pixels.
        info.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        void* bits = nullptr;
        HDC const context = CreateCompatibleDC(nullptr);
        HBITMAP const bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(context, bitmap);
        auto* pixels = static_cast<std::uint32_t*>(bits);
        std::size_t const count = static_cast<std::size_t>(size.cx) * static_cast<std::size_t>(size.cy);
        // A pixel that Draw leaves out stays 0x808080 and fails the comparison with the expected
        // colours.
        std::fill(pixels, pixels + count, 0x808080u);
        CDC dc;
        dc.Attach(context);
        EXPECT_TRUE(dib.Draw(dc, 0, 0, size.cx, size.cy));
        // Without this the destructor of dc would delete the context a second time, after DeleteDC
        // below.
        dc.Detach();
        std::vector<std::uint32_t> drawn;
        // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is masked off before the
        // comparison.
        for (std::size_t i = 0; i < count; ++i)
            drawn.push_back(pixels[i] & 0xFFFFFF);
        // The context goes first, because a bitmap cannot be deleted while it is selected into
        // one.
        DeleteDC(context);
        DeleteObject(bitmap);
        return drawn;
    }

    TemporaryDrives drives;
    std::filesystem::path folder;
};

TEST_F(DibTest, FilesAreReadOrRefusedByEverySize)
{
    // A refused file must leave no image and no colour table, which is what the two defaults say,
    // so those rows stop after false.
    struct Case {
        char const* name;
        std::function<std::vector<std::uint8_t>()> bytes;
        bool read;
        std::size_t imageBytes = 0;
        int entries = 0;
    };
    // Three pixels by two rows: 9 bytes a row, padded to 12, so 24 bytes of image after the 54
    // bytes of headers.
    auto const rgb24 = [] { return BmpFile::Stored(24, { { 0x010203, 0x040506, 0x070809 }, { 0x0A0B0C, 0x0D0E0F, 0x101112 } }); };
    // Two by two pixels, each row padded from 2 to 4 bytes, so 8 bytes of image. A colour count of
    // 0 stands for the full 256 colours at 8 bits, so a table of 4 entries is too short unless a
    // case sets the count.
    auto const indexed8 = [](std::size_t paletteSize) {
        BmpFile file = BmpFile::Stored(8, { { 1, 2 }, { 3, 0 } }, Palette(paletteSize));
        file.coloursUsed = 0;
        return file;
    };
    // The expected sizes include row padding: three 4-bit pixels take 2 bytes and two 24-bit
    // pixels take 6, padded to 4 and 8. For the 24-byte picture an image size of 0 means the size
    // is worked out from the rows, 28 is kept as given when the file really has the 4 extra bytes,
    // and 12 is refused because it does not hold both rows.
    Case const cases[] = {
        { "24 bits with the image size 0", [&] { auto b = rgb24().Bytes(); Patch32(b, 34, 0); return b; }, true, 24, 0 },
        { "8 bits without a colour count", [&] { return indexed8(256).Bytes(); }, true, 8, 256 },
        { "8 bits with a count of 16", [&] { auto f = indexed8(16); f.coloursUsed = 16; return f.Bytes(); }, true, 8, 16 },
        { "4 bits", [] { return BmpFile::Stored(4, { { 1, 15, 3 } }, Palette(16)).Bytes(); }, true, 4, 16 },
        { "top-down 24 bits", [] { return BmpFile::Stored(24, { { 1, 2 } }, {}, true).Bytes(); }, true, 8, 0 },
        { "an image size above the rows", [&] { auto b = rgb24().Bytes(); Patch32(b, 34, 28); b.resize(b.size() + 4); return b; }, true, 28, 0 },
        { "not BM", [&] { auto b = rgb24().Bytes(); b[0] = 'M'; b[1] = 'B'; return b; }, false },
        { "a 108-byte header", [&] { auto f = rgb24(); f.infoSize = 108; return f.Bytes(); }, false },
        { "a 124-byte header", [&] { auto f = rgb24(); f.infoSize = 124; return f.Bytes(); }, false },
        { "a 12-byte header", [&] { auto f = rgb24(); f.infoSize = 12; return f.Bytes(); }, false },
        { "8 bits without a count and a short table", [&] { return indexed8(4).Bytes(); }, false },
        { "a colour count beyond the table", [&] { auto f = indexed8(16); f.coloursUsed = 17; return f.Bytes(); }, false },
        { "a colour count above 256", [&] { auto f = indexed8(256); f.coloursUsed = 300; return f.Bytes(); }, false },
        { "truncated pixels", [&] { auto b = rgb24().Bytes(); b.resize(b.size() - 1); return b; }, false },
        { "truncated header", [&] { auto b = rgb24().Bytes(); b.resize(40); return b; }, false },
        { "only the file header", [&] { auto b = rgb24().Bytes(); b.resize(14); return b; }, false },
        { "an offset below 54", [&] { auto f = rgb24(); f.pixelOffset = 30; return f.Bytes(); }, false },
        { "an offset below 14", [&] { auto f = rgb24(); f.pixelOffset = 4; return f.Bytes(); }, false },
        { "an offset past the end", [&] { auto f = rgb24(); f.pixelOffset = 0x7FFFFFF0; return f.Bytes(); }, false },
        { "an image size past the end", [&] { auto b = rgb24().Bytes(); Patch32(b, 34, 0xFFFFFF00); return b; }, false },
        { "an image size below the rows", [&] { auto b = rgb24().Bytes(); Patch32(b, 34, 12); return b; }, false },
        { "rows larger than the file", [&] { auto b = rgb24().Bytes(); Patch32(b, 34, 0); Patch32(b, 18, 0x10000); return b; }, false },
        { "run-length compression", [] { return BmpFile::RunLength(8, 3, 2, { 2, 1, 0, 1 }, Palette(256)).Bytes(); }, false },
        { "bit fields", [&] { auto b = BmpFile::Stored(16, { { 1, 2 } }).Bytes(); Patch32(b, 30, 3); return b; }, false },
        { "2 bits", [&] { auto b = rgb24().Bytes(); b[28] = 2; return b; }, false },
        { "no width", [&] { auto b = rgb24().Bytes(); Patch32(b, 18, 0); return b; }, false },
        { "no height", [&] { auto b = rgb24().Bytes(); Patch32(b, 22, 0); return b; }, false },
        { "the lowest height", [&] { auto b = rgb24().Bytes(); Patch32(b, 22, 0x80000000u); return b; }, false },
    };
    for (Case const& each : cases) {
        CDib dib;
        EXPECT_EQ(ReadBytes(dib, each.bytes()), each.read ? TRUE : FALSE) << each.name;
        EXPECT_EQ(dib.Image().size(), each.imageBytes) << each.name;
        EXPECT_EQ(dib.ColourTableEntries(), each.entries) << each.name;
        // A palette exists exactly when there are colour table entries, so the 24-bit pictures
        // have none.
        EXPECT_EQ(dib.Palette() != nullptr, each.entries > 0) << each.name;
        auto const boxes = plat::test::MessageBoxes();
        // This has to stop the test when it fails, because boxes[0] is read next and does not
        // exist in an empty list.
        ASSERT_EQ(boxes.size(), each.read ? 0u : 1u) << each.name;
        if (!each.read) {
            EXPECT_EQ(boxes[0].text, "Read error") << each.name;
            EXPECT_EQ(boxes[0].type, MB_OK) << each.name;
            EXPECT_EQ(dib.Header(), nullptr) << each.name;
            EXPECT_EQ(dib.GetSize().cx, 0) << each.name;
        }
    }
}

TEST_F(DibTest, PicturesDrawTheirPixelsTopRowFirst)
{
    auto const palette = Palette(16);
    // BmpFile palettes are 0xBBGGRR; the drawn pixels are 0xRRGGBB.
    auto const shown = [&](std::uint32_t index) {
        std::uint32_t const c = palette[index];
        // Swaps the outer two bytes and keeps the middle one: entry 1 goes from 0x132537 to
        // 0x372513.
        return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16);
    };
    struct Case {
        char const* name;
        BmpFile file;
        std::vector<std::uint32_t> expected;
    };
    // The expected pixels are in reading order from the top left. The two 24-bit cases hold the
    // same picture in both row orders and must draw alike. The 4-bit picture is three pixels wide,
    // so its rows end in the middle of a byte.
    Case const cases[] = {
        { "4 bits", BmpFile::Stored(4, { { 1, 2, 3 }, { 15, 0, 7 } }, palette),
            { shown(1), shown(2), shown(3), shown(15), shown(0), shown(7) } },
        { "8 bits", BmpFile::Stored(8, { { 5, 6 }, { 7, 8 } }, palette), { shown(5), shown(6), shown(7), shown(8) } },
        { "24 bits", BmpFile::Stored(24, { { 0x102030, 0x405060 }, { 0x708090, 0xA0B0C0 } }),
            { 0x102030, 0x405060, 0x708090, 0xA0B0C0 } },
        { "24 bits top-down", BmpFile::Stored(24, { { 0x102030, 0x405060 }, { 0x708090, 0xA0B0C0 } }, {}, true),
            { 0x102030, 0x405060, 0x708090, 0xA0B0C0 } },
    };
    for (Case const& each : cases) {
        CDib dib;
        // Drawn takes its buffer size from the picture, so a failed read must end the test here.
        ASSERT_TRUE(ReadBytes(dib, each.file.Bytes())) << each.name;
        EXPECT_EQ(Drawn(dib), each.expected) << each.name;
    }
}

TEST_F(DibTest, AnEmptyPictureDrawsNothingAndAFailedReadEmptiesTheLastOne)
{
    CDib dib;
    CDC dc;
    EXPECT_FALSE(dib.Draw(dc, 0, 0, 10, 10));
    EXPECT_EQ(dib.ApplyPalette(dc, TRUE), 0u);
    ASSERT_TRUE(ReadBytes(dib, BmpFile::Stored(8, { { 1 } }, Palette(4)).Bytes()));
    EXPECT_NE(dib.Palette(), nullptr);
    // Two bytes carry the right signature but not the 14-byte file header. The same object is used
    // again on purpose: the failure must also drop the palette of the picture read before.
    EXPECT_FALSE(ReadBytes(dib, { 'B', 'M' }));
    EXPECT_EQ(dib.Palette(), nullptr);
    EXPECT_FALSE(dib.Draw(dc, 0, 0, 10, 10));
}

TEST_F(DibTest, WrittenPicturesReadBackAndAreCreatableByName)
{
    CDib dib;
    ASSERT_TRUE(ReadBytes(dib, BmpFile::Stored(8, { { 1, 2, 3 } }, Palette(4)).Bytes()));
    {
        // The block ends the archive before the file, in reverse order of declaration, so that
        // buffered bytes are written out and the file is closed before it is read below.
        CFile out("C:\\copy.bmp", CFile::modeCreate | CFile::modeWrite);
        CArchive archive(&out, CArchive::store);
        dib.Serialize(archive);
    }
    std::string const written = ReadTestFile(folder / "copy.bmp");
    // File header, info header, four colours of 4 bytes, and one row of three pixels padded to 4:
    // 74 bytes. The later checks index into the string and rely on this length.
    ASSERT_EQ(written.size(), 14u + 40 + 16 + 4);
    // The file size stays 0; the pixels start after the four colours.
    EXPECT_EQ(written.substr(0, 2), "BM");
    EXPECT_EQ(written.substr(2, 4), std::string(4, '\0'));
    EXPECT_EQ(static_cast<unsigned char>(written[10]), 54 + 16);

    // CreateObject hands over a new object, which the pointer owns. Creating it by name needs CDib
    // to be registered with the runtime classes under that name.
    std::unique_ptr<CObject> const made(CRuntimeClass::FromName("CDib")->CreateObject());
    // The static_cast below is only valid for a CDib, so any other class must stop the test here.
    ASSERT_TRUE(made->IsKindOf(RUNTIME_CLASS(CDib)));
    CFile in("C:\\copy.bmp", CFile::modeRead);
    CArchive archive(&in, CArchive::load);
    // The call goes through CObject, and the direction comes from the archive, which was opened
    // for loading this time.
    made->Serialize(archive);
    auto const& copy = static_cast<CDib const&>(*made);
    EXPECT_EQ(copy.Image(), dib.Image());
    EXPECT_EQ(copy.ColourTableEntries(), 4);
}

}
