/*
 * Start resets the emulated platform and opens the display object, Offscreen and Primary make
 * surfaces on it, and TearDown releases them all. Read and Write carry pixels between a locked
 * surface and a ModelPicture, so that a test can do the same operation on both and compare them
 * with FirstDifference. A SurfaceFormat describes one pixel format for both sides, and its two
 * descriptions have to agree.
 */
#pragma once
// A display object on a small emulated desktop, and surfaces whose pixels the tests
// read and write through the model's raw pictures.

#include "tests/support/PixelModel.h"

#include <directx/ddraw.h>
#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace test {

// The record goes to CreateSurface and the layout to the model's functions; both are filled from
// the same masks by the two functions below.
struct SurfaceFormat {
    char const* name;
    DDPIXELFORMAT record;
    ModelLayout layout;
};

// An alpha mask of 0 means a format without alpha: 565 gets DDPF_RGB alone, while 4444 with its
// mask 0xF000 gets DDPF_ALPHAPIXELS as well.
inline SurfaceFormat RgbFormat(char const* name, int bits, std::uint32_t red, std::uint32_t green, std::uint32_t blue,
    std::uint32_t alpha = 0)
{
    DDPIXELFORMAT record {};
    record.dwSize = sizeof(DDPIXELFORMAT);
    record.dwFlags = DDPF_RGB | (alpha != 0 ? DDPF_ALPHAPIXELS : 0);
    record.dwRGBBitCount = static_cast<DWORD>(bits);
    record.dwRBitMask = red;
    record.dwGBitMask = green;
    record.dwBBitMask = blue;
    record.dwRGBAlphaBitMask = alpha;
    return { name, record, ModelLayout { bits, red, green, blue, alpha, {} } };
}

// The masks stay 0 because the pixels are palette indices. Any depth other than 8 is flagged as
// 4-bit, so only 8 and 4 may be passed.
inline SurfaceFormat PaletteFormat(char const* name, int bits)
{
    DDPIXELFORMAT record {};
    record.dwSize = sizeof(DDPIXELFORMAT);
    record.dwFlags = DDPF_RGB | (bits == 8 ? DDPF_PALETTEINDEXED8 : DDPF_PALETTEINDEXED4);
    record.dwRGBBitCount = static_cast<DWORD>(bits);
    return { name, record, ModelLayout { bits, 0, 0, 0, 0, {} } };
}

inline SurfaceFormat const kRgb565 = RgbFormat("565", 16, 0xF800, 0x7E0, 0x1F);
inline SurfaceFormat const kRgb555 = RgbFormat("555", 16, 0x7C00, 0x3E0, 0x1F);
inline SurfaceFormat const kArgb4444 = RgbFormat("4444", 16, 0xF00, 0xF0, 0xF, 0xF000);
inline SurfaceFormat const kRgb888 = RgbFormat("888", 24, 0xFF0000, 0xFF00, 0xFF);
inline SurfaceFormat const kXrgb8888 = RgbFormat("x888", 32, 0xFF0000, 0xFF00, 0xFF);
inline SurfaceFormat const kArgb8888 = RgbFormat("8888", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
// Red is in the low byte here: the pixel 0xFF is pure red, where in kXrgb8888 it is pure blue.
inline SurfaceFormat const kBgr8888 = RgbFormat("x8b8g8r8", 32, 0xFF, 0xFF00, 0xFF0000);
inline SurfaceFormat const kIndex8 = PaletteFormat("index8", 8);
inline SurfaceFormat const kIndex4 = PaletteFormat("index4", 4);

class DirectDrawFixture : public testing::Test {
protected:
    void SetUp() override { Start(""); }

    // A display object on a 320x240 desktop of the depth, with more display settings.
    void Start(std::string const& settings, int desktopBits = 32)
    {
        // The reset comes before DirectDrawCreate so that the display object is made on this
        // desktop. The extra settings follow the desktop line and so still belong to the [display]
        // section.
        plat::test::Reset("[display]\ndesktop = 320x240x" + std::to_string(desktopBits) + "\n" + settings);
        IDirectDraw* first = nullptr;
        ASSERT_EQ(DirectDrawCreate(nullptr, &first, nullptr), DD_OK);
        ASSERT_EQ(first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&directDraw)), S_OK);
        // QueryInterface gave directDraw a reference of its own, so the first interface is no
        // longer needed.
        first->Release();
        // DirectDraw refuses to create surfaces until a cooperative level is set.
        ASSERT_EQ(directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }

    void TearDown() override
    {
        // Surfaces go before the display object that made them. The null check below covers a
        // Start that stopped at a failed assertion.
        for (auto* surface : surfaces)
            surface->Release();
        surfaces.clear();
        if (directDraw != nullptr)
            directDraw->Release();
        directDraw = nullptr;
    }

    static DDSURFACEDESC2 Description()
    {
        DDSURFACEDESC2 description {};
        // DirectDraw tells the version of the structure by its size and rejects a wrong one, for
        // Lock as for CreateSurface.
        description.dwSize = sizeof description;
        return description;
    }

    // An off-screen surface kept until the test ends.
    IDirectDrawSurface4* Offscreen(int width, int height, SurfaceFormat const& format, DWORD memory = 0)
    {
        DDSURFACEDESC2 description = Description();
        description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        description.dwWidth = static_cast<DWORD>(width);
        description.dwHeight = static_cast<DWORD>(height);
        // The memory argument adds a capability such as DDSCAPS_SYSTEMMEMORY; 0 leaves the
        // placement to DirectDraw.
        description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | memory;
        description.ddpfPixelFormat = format.record;
        IDirectDrawSurface4* surface = nullptr;
        // A failure marks the test but does not end it, and the caller then gets null.
        EXPECT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DD_OK) << format.name;
        if (surface != nullptr)
            surfaces.push_back(surface);
        return surface;
    }

    IDirectDrawSurface4* Primary()
    {
        DDSURFACEDESC2 description = Description();
        // Size and pixel format are not given, as a primary surface takes them from the display
        // mode.
        description.dwFlags = DDSD_CAPS;
        description.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        IDirectDrawSurface4* surface = nullptr;
        EXPECT_EQ(directDraw->CreateSurface(&description, &surface, nullptr), DD_OK);
        if (surface != nullptr)
            surfaces.push_back(surface);
        return surface;
    }

    static ModelPicture Read(IDirectDrawSurface4* surface, ModelLayout const& layout)
    {
        DDSURFACEDESC2 description = Description();
        EXPECT_EQ(surface->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr), DD_OK);
        // The pointer is valid only until Unlock, so the picture is read before it. Rows are
        // lPitch bytes apart, which can be more than the pixels of a row take.
        ModelPicture picture = ModelRead(static_cast<std::uint8_t*>(description.lpSurface), description.lPitch,
            static_cast<int>(description.dwWidth), static_cast<int>(description.dwHeight), layout);
        EXPECT_EQ(surface->Unlock(nullptr), DD_OK);
        return picture;
    }

    // The surface's own size is not passed on, so the picture has to fit the surface; one that
    // came from Read of the same surface does.
    static void Write(IDirectDrawSurface4* surface, ModelPicture const& picture)
    {
        DDSURFACEDESC2 description = Description();
        ASSERT_EQ(surface->Lock(nullptr, &description, DDLOCK_WAIT | DDLOCK_NOSYSLOCK, nullptr), DD_OK);
        ModelWrite(picture, static_cast<std::uint8_t*>(description.lpSurface), description.lPitch);
        ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
    }

    // Fills a surface with pseudo-random pixels (about one in four equal to `often`) and
    // returns them.
    static ModelPicture Scramble(IDirectDrawSurface4* surface, ModelLayout const& layout, unsigned seed, std::uint32_t often)
    {
        // Reading first gives the picture the surface's size and layout; its pixels are then
        // replaced.
        ModelPicture picture = Read(surface, layout);
        ModelScramble(picture, seed, often);
        Write(surface, picture);
        return picture;
    }

    IDirectDraw4* directDraw = nullptr;
    std::vector<IDirectDrawSurface4*> surfaces;
};

// The window's frame after a pass of the message pump has presented what was drawn.
inline plat::test::PresentedFrame Presented(HWND window)
{
    MSG message;
    // PM_NOREMOVE leaves a waiting message in the queue for the test.
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    return plat::test::Frame(window);
}

// The first pixel where two pictures differ, or "" when they agree.
inline std::string FirstDifference(ModelPicture const& actual, ModelPicture const& expected)
{
    // The loops use the bounds of actual for both pictures, so the sizes must be equal before a
    // pixel is compared.
    if (actual.width != expected.width || actual.height != expected.height)
        return "sizes differ";
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (actual.At(x, y) != expected.At(x, y)) {
                // Two numbers of up to 11 characters, two of up to 8 hex digits and 21 fixed
                // characters make 59, so the text fits.
                char text[96];
                std::snprintf(text, sizeof text, "(%d, %d): 0x%X, expected 0x%X", x, y, actual.At(x, y), expected.At(x, y));
                return text;
            }
        }
    }
    return "";
}

}
