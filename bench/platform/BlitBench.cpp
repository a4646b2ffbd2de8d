// The layer's blits at 640x480 against memcpy and SDL's software blitter doing the same
// work in the same run; the keyed blits also against a plain keyed loop on words of the
// pixel's width, on the same destination (checked to give the same pixels).

#include "bench/support/KeyedCopyAnchor.h"
#include "bench/support/Ratio.h"

#include <directx/ddraw.h>
#include <plat/test.h>
#include <win32/gdi.h>

#include <SDL.h>

#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The key fits in 16 bits, so one number serves both formats: in 565 it is red 1, green 2, blue 1,
// and in the 32-bit format green 8, blue 0x41.
constexpr std::uint32_t kKey = 0x0841;

// One pixel layout told twice, as masks for DirectDraw and as SDL's constant. The two must agree,
// because Surfaces copies raw row bytes from one library's surface to the other's.
struct Format {
    int bits;
    std::uint32_t red;
    std::uint32_t green;
    std::uint32_t blue;
    Uint32 sdl;
};

Format const kRgb565 { 16, 0xF800, 0x7E0, 0x1F, SDL_PIXELFORMAT_RGB565 };
Format const kXrgb8888 { 32, 0xFF0000, 0xFF00, 0xFF, SDL_PIXELFORMAT_RGB888 };

// Pixels where about one in four is the key.
void Scramble(std::uint8_t* pixels, long pitch, int width, int height, int bits, std::uint32_t key)
{
    // The fixed seed gives the same picture in each run, so ratios of different runs compare the
    // same mix of kept and copied pixels.
    std::mt19937 random(5);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t value = static_cast<std::uint32_t>(random());
            // The two low bits choose the key and the other thirty become the colour: 8 ends in
            // binary 00 and gives the key, 9 ends in 01 and gives 2.
            value = (value & 3) == 0 ? key : value >> 2;
            // Copies the low bytes of the value, which come first on a little-endian machine; a
            // 16-bit pixel takes the low two.
            std::memcpy(pixels + y * pitch + x * (bits / 8), &value, static_cast<std::size_t>(bits / 8));
        }
    }
}

// Holds the same source picture as a DirectDraw surface and as an SDL surface, each with a 640x480
// destination of the same format. It owns all four surfaces and the DirectDraw object until its
// destructor; the accessors hand out plain pointers with no reference added.
class Surfaces {
public:
    explicit Surfaces(Format const& format, int sourceWidth, int sourceHeight)
        : m_format(format)
    {
        plat::test::Reset("[display]\nbackend = headless\ndesktop = 1024x768x32\n");
        IDirectDraw* first = nullptr;
        DirectDrawCreate(nullptr, &first, nullptr);
        // QueryInterface adds a reference for the new interface, so the first one can be released
        // straight away.
        first->QueryInterface(IID_IDirectDraw4, reinterpret_cast<void**>(&m_directDraw));
        first->Release();
        // DirectDraw wants a cooperative level before surfaces are created; the normal level needs
        // no window, hence the null handle.
        m_directDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        m_destination = Make(kWidth, kHeight);
        m_source = Make(sourceWidth, sourceHeight);
        // Low and high end of the key range are equal, so exactly one colour is left out.
        DDCOLORKEY key { kKey, kKey };
        // The key stays with the source surface but takes effect only in a Blt that passes
        // DDBLT_KEYSRC. SDL's key below applies to each blit from its surface without a flag.
        m_source->SetColorKey(DDCKEY_SRCBLT, &key);

        m_sdlSource = SDL_CreateRGBSurfaceWithFormat(0, sourceWidth, sourceHeight, format.bits, format.sdl);
        m_sdlDestination = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, format.bits, format.sdl);
        SDL_SetColorKey(m_sdlSource, SDL_TRUE, kKey);

        DDSURFACEDESC2 description {};
        description.dwSize = sizeof description;
        m_source->Lock(nullptr, &description, DDLOCK_WAIT, nullptr);
        Scramble(static_cast<std::uint8_t*>(description.lpSurface), description.lPitch, sourceWidth, sourceHeight, format.bits, kKey);
        // Copied row by row because the two surfaces may have different pitches. Only the pixels'
        // own bytes move: 640 pixels of 16 bits are 1280 bytes.
        for (int y = 0; y < sourceHeight; ++y)
            std::memcpy(static_cast<std::uint8_t*>(m_sdlSource->pixels) + y * m_sdlSource->pitch,
                static_cast<std::uint8_t*>(description.lpSurface) + y * description.lPitch,
                static_cast<std::size_t>(sourceWidth * format.bits / 8));
        // The lock has to end before the first Blt, since a locked surface cannot be blitted from.
        m_source->Unlock(nullptr);
    }

    ~Surfaces()
    {
        SDL_FreeSurface(m_sdlSource);
        SDL_FreeSurface(m_sdlDestination);
        // The surfaces go before the DirectDraw object that created them.
        m_source->Release();
        m_destination->Release();
        m_directDraw->Release();
    }

    // The pixels and pitch of a surface of the layer's memory, which stays where it is.
    static std::pair<std::uint8_t*, long> Memory(IDirectDrawSurface4* surface)
    {
        DDSURFACEDESC2 description {};
        description.dwSize = sizeof description;
        // Locks only to learn the address and pitch, and unlocks at once so that later Blts to or
        // from the surface can run while the caller keeps the pointer.
        surface->Lock(nullptr, &description, DDLOCK_WAIT, nullptr);
        surface->Unlock(nullptr);
        return { static_cast<std::uint8_t*>(description.lpSurface), description.lPitch };
    }

    IDirectDrawSurface4* Destination() const { return m_destination; }
    IDirectDrawSurface4* Source() const { return m_source; }
    SDL_Surface* SdlSource() const { return m_sdlSource; }
    SDL_Surface* SdlDestination() const { return m_sdlDestination; }

private:
    // Reads m_directDraw and m_format, so both must be set before the constructor calls it. The
    // caller gets the surface's only reference, which the destructor releases.
    IDirectDrawSurface4* Make(int width, int height)
    {
        DDSURFACEDESC2 description {};
        description.dwSize = sizeof description;
        // The flags tell CreateSurface which fields count. With the pixel format given, a 565
        // surface can be made although the desktop is set to 32 bits.
        description.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
        description.dwWidth = static_cast<DWORD>(width);
        description.dwHeight = static_cast<DWORD>(height);
        description.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        description.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
        description.ddpfPixelFormat.dwFlags = DDPF_RGB;
        description.ddpfPixelFormat.dwRGBBitCount = static_cast<DWORD>(m_format.bits);
        description.ddpfPixelFormat.dwRBitMask = m_format.red;
        description.ddpfPixelFormat.dwGBitMask = m_format.green;
        description.ddpfPixelFormat.dwBBitMask = m_format.blue;
        IDirectDrawSurface4* surface = nullptr;
        m_directDraw->CreateSurface(&description, &surface, nullptr);
        return surface;
    }

    Format m_format;
    IDirectDraw4* m_directDraw = nullptr;
    IDirectDrawSurface4* m_destination = nullptr;
    IDirectDrawSurface4* m_source = nullptr;
    SDL_Surface* m_sdlSource = nullptr;
    SDL_Surface* m_sdlDestination = nullptr;
};

// Both sides move 640 * 480 * 4 = 1,228,800 bytes. The Blt passes no DDBLT_KEYSRC, so the key set
// on the source plays no part and the copy is a full one.
void SameFormatBltAgainstMemcpy(benchmark::State& state)
{
    Surfaces const surfaces(kXrgb8888, kWidth, kHeight);
    std::vector<std::uint8_t> from(static_cast<std::size_t>(kWidth) * kHeight * 4, 1);
    std::vector<std::uint8_t> to(from.size());
    MeasureRatio(
        state, [&] { std::memcpy(to.data(), from.data(), from.size()); benchmark::DoNotOptimize(to.data()); },
        [&] { surfaces.Destination()->Blt(nullptr, surfaces.Source(), nullptr, DDBLT_WAIT, nullptr); });
}

void KeyedBltAgainstSdl(benchmark::State& state, Format const& format)
{
    Surfaces const surfaces(format, kWidth, kHeight);
    MeasureRatio(
        state, [&] { SDL_BlitSurface(surfaces.SdlSource(), nullptr, surfaces.SdlDestination(), nullptr); },
        [&] { surfaces.Destination()->Blt(nullptr, surfaces.Source(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr); });
}

// Pixel must be as wide as the format's pixels, because rowBytes and the anchor's key are computed
// from it; KeyedBltAgainstLoop picks the matching type.
template <class Pixel>
void KeyedBltAgainstLoopOf(benchmark::State& state, Format const& format)
{
    Surfaces const surfaces(format, kWidth, kHeight);
    auto const [to, toPitch] = Surfaces::Memory(surfaces.Destination());
    auto const [from, fromPitch] = Surfaces::Memory(surfaces.Source());
    std::size_t const rowBytes = static_cast<std::size_t>(kWidth) * sizeof(Pixel);
    // Snapshots the destination's visible pixels packed without padding, so that bytes between the
    // row's end and the pitch cannot make two pictures differ.
    auto const rows = [&] {
        std::vector<std::uint8_t> copy;
        for (int y = 0; y < kHeight; ++y)
            copy.insert(copy.end(), to + y * toPitch, to + y * toPitch + rowBytes);
        return copy;
    };
    // The anchor writes to the very memory the Blt writes to, so placement and alignment of the
    // buffers are the same for both.
    auto const anchor = [&] { KeyedCopyRows<Pixel>(to, toPitch, from, fromPitch, kWidth, kHeight, Pixel(kKey)); };
    auto const blit = [&] {
        surfaces.Destination()->Blt(nullptr, surfaces.Source(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
    };
    // The destination starts as the source with every pixel one higher, so that the kept
    // pixels show.
    for (int y = 0; y < kHeight; ++y)
        for (std::size_t x = 0; x < rowBytes; ++x)
            to[y * toPitch + long(x)] = std::uint8_t(from[y * fromPitch + long(x)] + 1);
    // Keyed spots hold 0x0942 at this point, the key 0x0841 with one added to each byte. A blit
    // that wrongly copied the key would therefore show in the comparison.
    std::vector<std::uint8_t> const before = rows();
    anchor();
    std::vector<std::uint8_t> const anchored = rows();
    for (int y = 0; y < kHeight; ++y)
        std::memcpy(to + y * toPitch, before.data() + std::size_t(y) * rowBytes, rowBytes);
    // The destination was put back to its starting pixels first; otherwise a blit that did nothing
    // would pass by finding the anchor's result.
    blit();
    if (rows() != anchored)
        return state.SkipWithError("the blit differs from the keyed loop");
    MeasureRatio(
        state,
        [&] {
            anchor();
            // Makes the compiler treat the loop's writes as seen, so that it cannot drop them.
            benchmark::ClobberMemory();
        },
        blit);
}

void KeyedBltAgainstLoop(benchmark::State& state, Format const& format)
{
    if (format.bits == 16)
        KeyedBltAgainstLoopOf<std::uint16_t>(state, format);
    else
        KeyedBltAgainstLoopOf<std::uint32_t>(state, format);
}

// The source is 320x240 and the destination 640x480, so each side doubles the picture in both
// directions. Null rectangles in the Blt mean the whole surfaces, which is what makes it stretch.
void StretchedKeyedBltAgainstSdl(benchmark::State& state, Format const& format)
{
    Surfaces const surfaces(format, kWidth / 2, kHeight / 2);
    MeasureRatio(
        state,
        [&] {
            // SDL writes the clipped rectangle back into its argument, so each call starts from a
            // fresh one.
            SDL_Rect whole { 0, 0, kWidth, kHeight };
            SDL_BlitScaled(surfaces.SdlSource(), nullptr, surfaces.SdlDestination(), &whole);
        },
        [&] { surfaces.Destination()->Blt(nullptr, surfaces.Source(), nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr); });
}

// A 565 DIB section onto a 32-bit one through GDI, against SDL's conversion.
void ConvertingBitBltAgainstSdl(benchmark::State& state)
{
    plat::test::Reset("[display]\nbackend = headless\n");
    // BITMAPINFO has room for one colour entry only, while BI_BITFIELDS reads three masks right
    // behind the header.
    struct {
        BITMAPINFOHEADER header;
        std::uint32_t masks[3];
    } info {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = kWidth;
    // A negative height stores the top row first, the order SDL's surfaces use.
    info.header.biHeight = -kHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = 16;
    info.header.biCompression = BI_BITFIELDS;
    info.masks[0] = 0xF800;
    info.masks[1] = 0x7E0;
    info.masks[2] = 0x1F;
    void* sourceBits = nullptr;
    HBITMAP const source = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &sourceBits, nullptr, 0);
    // The header is reused for the destination; with BI_RGB the masks left behind it are not read.
    info.header.biBitCount = 32;
    info.header.biCompression = BI_RGB;
    void* destinationBits = nullptr;
    HBITMAP const destination = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &destinationBits, nullptr, 0);
    // 640 pixels of two bytes make 1280, a multiple of four, so the DIB's rows have no padding and
    // the pitch is simply twice the width.
    Scramble(static_cast<std::uint8_t*>(sourceBits), kWidth * 2, kWidth, kHeight, 16, kKey);
    HDC const sourceContext = CreateCompatibleDC(nullptr);
    HDC const destinationContext = CreateCompatibleDC(nullptr);
    SelectObject(sourceContext, source);
    SelectObject(destinationContext, destination);

    // Wraps the DIB section's memory without copying it, so both sides convert the same pixels.
    // The bitmap must outlive this surface, which is why it is deleted last.
    SDL_Surface* sdlSource = SDL_CreateRGBSurfaceWithFormatFrom(sourceBits, kWidth, kHeight, 16, kWidth * 2, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* sdlDestination = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
    MeasureRatio(
        state, [&] { SDL_BlitSurface(sdlSource, nullptr, sdlDestination, nullptr); },
        [&] { BitBlt(destinationContext, 0, 0, kWidth, kHeight, sourceContext, 0, 0, SRCCOPY); });
    SDL_FreeSurface(sdlSource);
    SDL_FreeSurface(sdlDestination);
    // The contexts go first, because a bitmap still selected into one cannot be deleted.
    DeleteDC(sourceContext);
    DeleteDC(destinationContext);
    DeleteObject(source);
    DeleteObject(destination);
}

BENCHMARK(SameFormatBltAgainstMemcpy);
BENCHMARK_CAPTURE(KeyedBltAgainstSdl, 565, kRgb565);
BENCHMARK_CAPTURE(KeyedBltAgainstSdl, 32bit, kXrgb8888);
BENCHMARK_CAPTURE(KeyedBltAgainstLoop, 565, kRgb565);
BENCHMARK_CAPTURE(KeyedBltAgainstLoop, 32bit, kXrgb8888);
BENCHMARK_CAPTURE(StretchedKeyedBltAgainstSdl, 565, kRgb565);
BENCHMARK_CAPTURE(StretchedKeyedBltAgainstSdl, 32bit, kXrgb8888);
BENCHMARK(ConvertingBitBltAgainstSdl);

}
