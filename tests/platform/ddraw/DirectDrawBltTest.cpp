// Every form of Blt against the pixel model: copies, fills, keys, raster operations,
// stretches, conversions, overlapping rectangles and clippers.

#include "tests/support/DirectDrawFixture.h"

#include <win32/gdi.h>
#include <win32/user.h>

namespace {

using namespace test;

// Chooses which surfaces the test creates and which clip rectangle the model gets.
enum class Place {
    // Destination and source are two off-screen surfaces.
    Apart,
    // Both rectangles lie on one surface.
    SameSurface,
    // The destination is the primary with a clipper on a window at (50, 40) of 100x80.
    ClippedPrimary,
};

// One Blt call to compare with the model. The rectangles may reach past the destination but must
// lie inside the 32x24 source. For a fill, the source format and rectangle have no effect on the
// expected picture.
struct BltCase {
    char const* name;
    SurfaceFormat const* destination;
    SurfaceFormat const* source;
    DWORD flags;
    DWORD rop;
    RECT to;
    RECT from;
    Place place = Place::Apart;
    // Bits above the source's depth make a key that never matches.
    std::uint32_t keyOverride = 0;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside BltCase. Without
// it a failure would print the raw bytes of the row.
void PrintTo(BltCase const& row, std::ostream* out)
{
    *out << row.name;
}

constexpr DWORD kKey = DDBLT_KEYSRC;
constexpr DWORD kRop = DDBLT_ROP;
constexpr DWORD kFill = DDBLT_COLORFILL;
// Covers the 32x24 source surface exactly.
constexpr RECT kWhole { 0, 0, 32, 24 };

std::vector<BltCase> Cases()
{
    // half and moved are both 16x12, so that pair copies without stretching. wide is 36x28 and
    // narrow 7x5, whose ratios to the source are not whole numbers.
    RECT const half { 4, 3, 20, 15 };
    RECT const moved { 10, 7, 26, 19 };
    RECT const wide { 2, 1, 38, 29 };
    RECT const narrow { 5, 4, 12, 9 };
    // The cases cut by an edge test more than the bounds. The target from -7 to 35 is 42 wide for
    // 16 source columns, so its first visible column must read about 2.7 columns into the source,
    // not at its start. The 4-bit cases begin at odd columns, where a pixel is half a byte.
    return {
        { "copy 565", &kRgb565, &kRgb565, 0, 0, moved, half },
        { "copy 24-bit", &kRgb888, &kRgb888, 0, 0, moved, half },
        { "copy 32-bit", &kXrgb8888, &kXrgb8888, DDBLT_WAIT | DDBLT_ASYNC, 0, moved, half },
        { "copy 8-bit indices", &kIndex8, &kIndex8, 0, 0, moved, half },
        { "copy 4-bit indices at odd columns", &kIndex4, &kIndex4, 0, 0, RECT { 3, 2, 18, 13 }, RECT { 1, 1, 16, 12 } },
        { "copy clipped by the destination's edge", &kRgb565, &kRgb565, 0, 0, RECT { 30, 20, 46, 32 }, half },
        { "keyed 565", &kRgb565, &kRgb565, kKey, 0, moved, half },
        { "keyed 32-bit with alpha", &kArgb8888, &kArgb8888, kKey, 0, moved, half },
        { "keyed 24-bit", &kRgb888, &kRgb888, kKey, 0, moved, half },
        { "keyed 8-bit", &kIndex8, &kIndex8, kKey, 0, moved, half },
        { "a key above the depth never matches", &kRgb565, &kRgb565, kKey, 0, moved, half, Place::Apart, 0x10000 },
        { "stretch up 565", &kRgb565, &kRgb565, 0, 0, wide, half },
        { "stretch down 32-bit", &kXrgb8888, &kXrgb8888, 0, 0, narrow, kWhole },
        { "stretch keyed 565", &kRgb565, &kRgb565, kKey, 0, wide, half },
        { "stretch keyed 32-bit", &kXrgb8888, &kXrgb8888, kKey, 0, wide, narrow },
        { "stretch keyed 24-bit", &kRgb888, &kRgb888, kKey, 0, wide, half },
        { "stretch clipped keeps the mapping", &kRgb565, &kRgb565, kKey, 0, RECT { -7, -5, 35, 25 }, half },
        { "BLACKNESS", &kRgb565, &kRgb565, kRop, BLACKNESS, moved, half },
        { "WHITENESS sets every bit", &kArgb8888, &kArgb8888, kRop, WHITENESS, moved, half },
        { "DSTINVERT", &kRgb888, &kRgb888, kRop, DSTINVERT, moved, half },
        { "SRCAND", &kRgb565, &kRgb565, kRop, SRCAND, moved, half },
        { "SRCPAINT", &kXrgb8888, &kXrgb8888, kRop, SRCPAINT, moved, half },
        { "SRCINVERT", &kRgb565, &kRgb565, kRop, SRCINVERT, moved, half },
        { "SRCERASE", &kRgb888, &kRgb888, kRop, SRCERASE, moved, half },
        { "NOTSRCCOPY", &kIndex8, &kIndex8, kRop, NOTSRCCOPY, moved, half },
        { "NOTSRCERASE", &kXrgb8888, &kXrgb8888, kRop, NOTSRCERASE, moved, half },
        { "MERGEPAINT", &kIndex4, &kIndex4, kRop, MERGEPAINT, moved, half },
        { "SRCCOPY as a raster operation", &kRgb565, &kRgb565, kRop, SRCCOPY, moved, half },
        { "keyed SRCINVERT, stretched", &kRgb565, &kRgb565, kKey | kRop, SRCINVERT, wide, half },
        { "fill 565", &kRgb565, &kRgb565, kFill, 0, moved, half },
        { "fill 24-bit", &kRgb888, &kRgb888, kFill, 0, moved, half },
        { "fill 4-bit", &kIndex4, &kIndex4, kFill, 0, RECT { 3, 2, 18, 13 }, half },
        { "fill with SRCAND", &kXrgb8888, &kXrgb8888, kFill | kRop, SRCAND, moved, half },
        { "fill with SRCINVERT", &kRgb565, &kRgb565, kFill | kRop, SRCINVERT, moved, half },
        { "fill with NOTSRCCOPY", &kRgb888, &kRgb888, kFill | kRop, NOTSRCCOPY, moved, half },
        { "convert 565 to 32-bit", &kXrgb8888, &kRgb565, 0, 0, moved, half },
        { "convert 565 to 32-bit with alpha", &kArgb8888, &kRgb565, 0, 0, moved, half },
        { "convert 32-bit to 565", &kRgb565, &kXrgb8888, 0, 0, moved, half },
        { "convert 555 to 565", &kRgb565, &kRgb555, 0, 0, moved, half },
        { "convert 4444 to 24-bit", &kRgb888, &kArgb4444, 0, 0, moved, half },
        { "convert swapped channels", &kBgr8888, &kXrgb8888, 0, 0, moved, half },
        { "convert keyed on the source's pixels", &kXrgb8888, &kRgb565, kKey, 0, moved, half },
        { "convert stretched", &kRgb565, &kXrgb8888, 0, 0, wide, half },
        { "convert then SRCPAINT", &kRgb565, &kXrgb8888, kRop, SRCPAINT, moved, half },
        { "overlap moving down and right", &kRgb565, &kRgb565, 0, 0, RECT { 6, 5, 22, 17 }, half, Place::SameSurface },
        { "overlap moving up and left", &kXrgb8888, &kXrgb8888, 0, 0, half, RECT { 6, 5, 22, 17 }, Place::SameSurface },
        { "overlap in one row", &kRgb888, &kRgb888, 0, 0, RECT { 5, 3, 21, 15 }, half, Place::SameSurface },
        { "overlap keyed", &kRgb565, &kRgb565, kKey, 0, RECT { 6, 5, 22, 17 }, half, Place::SameSurface },
        { "overlap stretched", &kXrgb8888, &kXrgb8888, 0, 0, RECT { 2, 2, 30, 22 }, half, Place::SameSurface },
        { "overlap with SRCINVERT", &kRgb565, &kRgb565, kRop, SRCINVERT, RECT { 5, 4, 21, 16 }, half, Place::SameSurface },
        { "overlap of 4-bit pixels", &kIndex4, &kIndex4, 0, 0, RECT { 5, 4, 21, 16 }, half, Place::SameSurface },
        { "clipper copy", &kXrgb8888, &kXrgb8888, 0, 0, RECT { 30, 30, 62, 54 }, kWhole, Place::ClippedPrimary },
        { "clipper stretch keyed", &kXrgb8888, &kXrgb8888, kKey, 0, RECT { 20, 10, 180, 130 }, kWhole, Place::ClippedPrimary },
        { "clipper fill", &kXrgb8888, &kXrgb8888, kFill, 0, RECT { 0, 0, 320, 240 }, kWhole, Place::ClippedPrimary },
        { "clipper convert", &kXrgb8888, &kRgb565, 0, 0, RECT { 140, 100, 172, 124 }, kWhole, Place::ClippedPrimary },
    };
}

class BltTest : public DirectDrawFixture, public testing::WithParamInterface<BltCase> {
protected:
    // A visible pop-up window whose client area is (50, 40) to (150, 120).
    HWND PopUp()
    {
        // WS_POPUP without a border style makes the client area equal to the window's rectangle,
        // which the clip rectangle in the test relies on.
        HWND const window = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 50, 40, 100, 80, nullptr, nullptr, nullptr, nullptr);
        return window;
    }
};

// Fills the surfaces with known pixels, runs the real Blt, works out the same result with the
// model, and compares the whole destination. Pixels outside the target, the clip or the key must
// therefore be unchanged as well.
TEST_P(BltTest, MatchesTheModel)
{
    BltCase const& row = GetParam();
    // The layouts come from the row even for the primary, so ClippedPrimary rows must name the
    // display's own format, or the pixels would be read wrongly.
    ModelLayout destinationLayout = row.destination->layout;
    ModelLayout sourceLayout = row.source->layout;
    IDirectDrawSurface4* destination = nullptr;
    IDirectDrawSurface4* source = nullptr;
    // Larger than the surfaces used here, so it cuts nothing unless a clipper replaces it.
    RECT clip { 0, 0, 1 << 20, 1 << 20 };
    switch (row.place) {
    case Place::Apart:
        destination = Offscreen(40, 30, *row.destination);
        source = Offscreen(32, 24, *row.source);
        break;
    case Place::SameSurface:
        destination = source = Offscreen(32, 24, *row.source);
        break;
    case Place::ClippedPrimary: {
        // The class must be registered before PopUp creates a window of that name.
        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "STATIC";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        HWND const window = PopUp();
        ASSERT_NE(window, nullptr);
        destination = Primary();
        IDirectDrawClipper* clipper = nullptr;
        ASSERT_EQ(directDraw->CreateClipper(0, &clipper, nullptr), DD_OK);
        ASSERT_EQ(clipper->SetHWnd(0, window), DD_OK);
        ASSERT_EQ(destination->SetClipper(clipper), DD_OK);
        // The surface took its own reference in SetClipper, so the test can give up this one.
        clipper->Release();
        source = Offscreen(32, 24, *row.source);
        // Must match the window from PopUp: 50 + 100 is 150 and 40 + 80 is 120. The clipper copy
        // to (30, 30)-(62, 54) therefore shows only 12x14 pixels.
        clip = RECT { 50, 40, 150, 120 };
        break;
    }
    }
    ASSERT_NE(destination, nullptr);
    ASSERT_NE(source, nullptr);

    // About one source pixel in four is the key.
    std::uint32_t const key = row.keyOverride != 0 ? row.keyOverride : 0x1234567 & sourceLayout.Mask();
    ModelPicture const sourceBefore = Scramble(source, sourceLayout, 7, key);
    // Equal low and high values make a key of a single colour. It is set for rows without
    // DDBLT_KEYSRC too, which shows that Blt ignores it unless asked.
    DDCOLORKEY colourKey { key, key };
    ASSERT_EQ(source->SetColorKey(DDCKEY_SRCBLT, &colourKey), DD_OK);
    // On a shared surface a second Scramble would overwrite the source, so the expected picture
    // starts as a copy of the first. The model always reads from sourceBefore, so overlapping
    // copies must act as if the source were read in full before the first write.
    ModelPicture expected = destination == source ? sourceBefore : Scramble(destination, destinationLayout, 11, 0);

    DDBLTFX effects {};
    effects.dwSize = sizeof effects;
    effects.dwROP = row.rop;
    // Has bits set in all four bytes, so it is wider than the smaller formats; the model gets the
    // same untrimmed value.
    effects.dwFillColor = 0xA5C3E187;
    bool const usesEffects = (row.flags & (kRop | kFill)) != 0;
    // Blt takes pointers to non-const rectangles, so it gets copies and the model uses the row's
    // own.
    RECT to = row.to;
    RECT from = row.from;
    // A fill passes no source, and a call without a raster operation or fill passes no effects, so
    // Blt must accept null for both.
    HRESULT const result = destination->Blt(&to, (row.flags & kFill) != 0 ? nullptr : source, &from, row.flags,
        usesEffects ? &effects : nullptr);
    ASSERT_EQ(result, DD_OK) << row.name;

    // The operation is the third byte of the Windows code: SRCINVERT, 0x00660046, gives 0x66. 0xCC
    // is a plain copy.
    std::uint8_t const rop = (row.flags & kRop) != 0 ? static_cast<std::uint8_t>(row.rop >> 16) : 0xCC;
    // Fills come first, because in a fill with SRCAND the colour stands where the source would. In
    // the operation byte, bits 0-1 are the results for a source bit of 0 and bits 2-3 those for 1.
    // If the pairs match, the source has no effect: DSTINVERT, 0x55, has 01 and 01, while SRCCOPY,
    // 0xCC, has 00 and 11. The model then needs no source and gets 0 for the colour.
    if ((row.flags & kFill) != 0)
        ModelFill(expected, row.to, clip, effects.dwFillColor, rop);
    else if (((rop >> 2) & 3) == (rop & 3))
        ModelFill(expected, row.to, clip, 0, rop);
    else
        ModelBlt(expected, row.to, clip, sourceBefore, row.from, ModelBlit { (row.flags & kKey) != 0, key, rop });
    EXPECT_EQ(FirstDifference(Read(destination, destinationLayout), expected), "") << row.name;
}

INSTANTIATE_TEST_SUITE_P(EveryForm, BltTest, testing::ValuesIn(Cases()), [](auto const& info) {
    std::string name;
    // GoogleTest allows letters, digits and underscores in these names and needs them unique.
    // "copy 24-bit" becomes copy_24_bit, so two rows must not differ in punctuation alone.
    for (char const c : std::string(info.param.name))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
});

class BltAnswers : public DirectDrawFixture { };

// Tells apart two kinds of answer: codes for a blit that is well formed but not offered, and codes
// for bad arguments.
TEST_F(BltAnswers, GiveWayWithAFallBackCodeOrRefuseBadRectangles)
{
    IDirectDrawSurface4* destination = Offscreen(16, 16, kRgb565);
    IDirectDrawSurface4* source = Offscreen(16, 16, kRgb565);
    IDirectDrawSurface4* indices = Offscreen(16, 16, kIndex8);
    DDBLTFX effects {};
    effects.dwSize = sizeof effects;
    RECT inside { 0, 0, 8, 8 };
    RECT outside { 10, 10, 20, 20 };
    RECT inverted { 8, 8, 2, 2 };

    // PATCOPY needs a pattern, unlike the operations in the table above.
    effects.dwROP = PATCOPY;
    EXPECT_EQ(destination->Blt(nullptr, source, nullptr, DDBLT_ROP, &effects), DDERR_NORASTEROPHW);
    EXPECT_EQ(destination->Blt(nullptr, source, nullptr, 0x800, nullptr), DDERR_NOBLTHW);
    // Converting palette indices to 565 is not offered, though conversions between the RGB formats
    // are.
    EXPECT_EQ(destination->Blt(nullptr, indices, nullptr, 0, nullptr), DDERR_NOBLTHW);
    // A source rectangle past the edge, here to 20 on a 16-pixel surface, is refused, while a
    // destination past the edge is clipped.
    EXPECT_EQ(destination->Blt(&inside, source, &outside, 0, nullptr), DDERR_INVALIDRECT);
    EXPECT_EQ(destination->Blt(&inverted, source, &inside, 0, nullptr), DDERR_INVALIDRECT);
    // No colour key was set on this source, so a keyed blit has nothing to compare with.
    EXPECT_EQ(destination->Blt(nullptr, source, nullptr, DDBLT_KEYSRC, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(destination->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr), DDERR_INVALIDPARAMS);
    // A size that does not fit DDBLTFX is refused like missing effects.
    effects.dwSize = 12;
    EXPECT_EQ(destination->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &effects), DDERR_INVALIDPARAMS);
}

// One thread holds a lock on the destination and a device context on the source, and both blits
// must still succeed.
TEST_F(BltAnswers, NeverAnswerBusyToTheThreadThatHoldsTheLock)
{
    IDirectDrawSurface4* destination = Offscreen(16, 16, kRgb565);
    IDirectDrawSurface4* source = Offscreen(16, 16, kRgb565);
    DDSURFACEDESC2 description = Description();
    ASSERT_EQ(destination->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr), DD_OK);
    HDC context = nullptr;
    ASSERT_EQ(source->GetDC(&context), DD_OK);
    EXPECT_EQ(destination->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    DDBLTFX effects {};
    effects.dwSize = sizeof effects;
    effects.dwFillColor = 0x1234;
    EXPECT_EQ(destination->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &effects), DD_OK);
    // The pointer from Lock must show the fill at once, so Blt has to write to the very memory
    // that is locked. The copy ran before the fill, so the value comes from the fill.
    EXPECT_EQ(static_cast<std::uint16_t*>(description.lpSurface)[0], 0x1234);
    EXPECT_EQ(source->ReleaseDC(context), DD_OK);
    EXPECT_EQ(destination->Unlock(nullptr), DD_OK);
}

}
