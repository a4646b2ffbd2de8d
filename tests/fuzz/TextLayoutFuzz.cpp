// Fuzz target of text layout. An input is a face name, a font request, a box, a format
// and a text; it goes through CreateFontA, DrawTextA's measuring and DrawTextA into a
// DIB section whose clip region is smaller than the picture, and through a font of the
// GDI font engine and its atlas: measuring, fitting and drawing in a box. It checks
// that measuring gives whole lines, that drawing answers the measured height, that no
// pixel outside the clip region changes, that fitting stays in the text and that the
// box's clip is given back.

#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/fonts/FontContainerGraphic.h"
#include "framework/graphics/fonts/FontContainerHandle.h"
#include "framework/graphics/fonts/Win32FontEngine.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestServices.h"

#include <plat/test.h>
#include <win32/gdi.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// It does not return, so the code after a failed check can use the pointer or number just checked
// without a branch of its own.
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
    // Scales a signed byte to -range up to just below range, rounding toward zero. With range 120,
    // byte 0x80 gives -120 and 0x7F gives 127 * 120 / 128 = 119.
    int Signed(int range) { return static_cast<int>(static_cast<std::int8_t>(Byte())) * range / 128; }
    std::string Text(std::size_t length)
    {
        std::string text;
        while (text.size() < length && m_position < m_size)
            text += static_cast<char>(m_data[m_position++]);
        return text;
    }
    // The whole input's size is more than can be left, so Text stops at the end of the bytes
    // instead.
    std::string Rest() { return Text(m_size); }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

constexpr int kWidth = 96;
constexpr int kHeight = 64;
constexpr std::uint32_t kSentinel = 0x12345678;
// Leaves a border of 8 pixels on every side of the 96 by 64 picture, where stray drawing shows up.
RECT const kClip { 8, 8, 88, 56 };

// The graphic system on memory pictures and the GDI font engine, made once.
struct FontServices {
    FontServices()
    {
        system = Ravo::Omk::CreateGraphicSystem(nullptr);
        auto* graphics = new Ravo::Omk::MemoryGraphicEngine;
        if (!system || !Ravo::Omk::CreateGraphicEngine(graphics) || !system->AddEngine(graphics))
            Fault("the graphic system could not be made");
        if (!Ravo::Omk::CreateWin32FontEngine(&fonts))
            Fault("the font engine could not be made");
    }
    Ravo::Omk::GraphicSystem* system = nullptr;
    Ravo::Omk::Win32FontEngine fonts;
};

// The font system's measuring, fitting and drawing of the text with a font of the face.
void ThroughTheFontSystem(std::string const& face, int size, bool bold, RECT const& box, std::string const& text)
{
    using namespace Ravo::Omk;
    // Kept for the whole process and never destroyed; fonts and containers are made anew for each
    // input and given back below.
    static FontServices* const services = new FontServices;
    TestServices reports;
    reports.SetGraphicSystem(services->system);
    String const name(face.c_str());
    FontStyle style;
    style.bold = bold ? 1 : 0;
    style.antialiased = 1;
    Colour const black;
    Colour const white(0xFFFFFF);
    // The size runs from 1 to 40: a height of 39 or -39 gives 40, while 40 or -120 gives 1.
    std::unique_ptr<FontHandle> font(services->fonts.OpenFont(&name, 1 + std::abs(size) % 40, 0, size > 0, true, &style, &black, &white));
    if (!font)
        Fault("no font of the engine");
    Point const atlasSize = font->GetAtlasSize(0, 0);
    std::unique_ptr<FontContainerHandle> container(services->fonts.OpenFontContainer(&atlasSize, font->GetAtlasDepth(), 0, 1));
    if (!container || !container->AttachFont(font.get()))
        Fault("no atlas for the font");
    String string;
    // Assigned with its length, as the text may hold NULs and the offsets below count from
    // text.size().
    string.Assign(text.data(), std::uint32_t(text.size()));
    TextOptions options;
    options.characterSpacing = size % 3;
    options.transparent = bold ? 1 : 0;
    // An empty text must not reach the remainder, which would divide by zero. A negative size
    // wraps to unsigned first: -1 is 4294967295, so a text of 10 starts at 5. The start is thus
    // inside any text that is not empty.
    std::uint32_t const start = text.empty() ? 0 : std::uint32_t(size) % std::uint32_t(text.size());
    container->MeasureText(string, start, std::uint32_t(text.size()) - start, options);
    std::int32_t const fit = container->FitText(string, start, std::uint32_t(box.right - box.left), options);
    // The answer is an index into the whole text, not a count from start; start - 1 is accepted
    // too. For an empty text only -1 passes.
    if (fit < std::int32_t(start) - 1 || fit >= std::int32_t(text.size()))
        Fault("fitting leaves the text");
    Graphic target;
    PixelFormat format;
    format.SetFormat(PixelFormat::kRGB565);
    if (!target.Create(kWidth, kHeight, &format, GraphicSystem::System, kRGBColourModel, GraphicSystem::kId))
        Fault("no target graphic");
    // A copy, as the comparison after drawing needs the rectangle as it was before.
    Rect const clip = *target.ClipRect();
    TextAlignment alignment;
    // Both alignments come from the one number and run from 0 to 4: size 38 gives 38 % 5 = 3
    // across and 7 % 5 = 2 down.
    alignment.horizontal = std::uint32_t(size) % 5;
    alignment.vertical = std::uint32_t(size / 5) % 5;
    container->DrawText(string, start, std::uint32_t(text.size()) - start, &target, Rect(box.left, box.top, box.right, box.bottom),
        alignment, options);
    if (!(*target.ClipRect() == clip))
        Fault("the target's clip rectangle was not given back");
    // The font leaves the container before the container goes, and is closed last. Its pointer is
    // released to CloseFont so that the unique_ptr does not delete it as well.
    container->DetachFont();
    container.reset();
    services->fonts.CloseFont(font.release());
}


}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // The comma expression runs Reset once, on the first input; later inputs keep the layer's
    // state.
    static bool const reset = (plat::test::Reset(), true);
    (void)reset;
    Reader input(data, size);
    // The first byte gives a length of 0 to 39, so a name can be longer than the 31 characters a
    // LOGFONT holds. CreateFontA sees it only up to its first NUL.
    std::string const face = input.Text(input.Byte() % 40);
    int const height = input.Signed(120);
    int const width = input.Signed(60);
    // Steps of 4 from 0 to 1020. The font system gets a bold font above 550, so from byte 138
    // (552) on.
    int const weight = input.Byte() * 4;
    DWORD const italic = input.Byte() & 1;
    DWORD const underline = input.Byte() & 1;
    DWORD const quality = input.Byte() % 6;
    RECT box { input.Signed(100), input.Signed(100), 0, 0 };
    // The offset may be negative, from -200 to 198, so reversed and empty boxes occur as well; the
    // same holds for the bottom.
    box.right = box.left + input.Signed(200);
    box.bottom = box.top + input.Signed(200);
    // Only the low 12 bits can be set. DT_CALCRECT is among them, so each call below sets or
    // clears it itself; DT_MODIFYSTRING is not, so DrawTextA leaves the constant text alone.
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
    // The negative height makes the picture top-down, so pixels[y * kWidth + x] is row y from the
    // top; rows of 32-bit pixels need no padding.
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
    // SelectClipRgn works on a copy of the region, so the handle can go at once.
    DeleteObject(clip);

    TEXTMETRICA metrics {};
    // The height must be above zero, as the next check divides by it.
    if (!GetTextMetricsA(context, &metrics) || metrics.tmHeight <= 0)
        Fault("no metrics");
    // DT_CALCRECT writes its result into the rectangle, so each call gets its own copy of the box.
    RECT measured = box;
    int const measuredHeight = DrawTextA(context, text.data(), static_cast<int>(text.size()), &measured, format | DT_CALCRECT);
    if (measuredHeight % metrics.tmHeight != 0 || measured.bottom - measured.top != measuredHeight || measured.right < measured.left)
        Fault("measuring gives no whole lines");
    RECT drawn = box;
    int const drawnHeight = DrawTextA(context, text.data(), static_cast<int>(text.size()), &drawn, format & ~DT_CALCRECT);
    // With DT_VCENTER or DT_BOTTOM the answer is an offset from the top of the box rather than the
    // text's height, so formats with any of these flags are not compared.
    if ((format & (DT_SINGLELINE | DT_VCENTER | DT_BOTTOM)) == 0 && drawnHeight != measuredHeight)
        Fault("drawing and measuring disagree");
    // TextOutA takes only a starting point, so nothing but the clip region holds this text back.
    TextOutA(context, box.left, box.top, text.data(), static_cast<int>(std::min<std::size_t>(text.size(), 64)));
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            bool const inside = x >= kClip.left && x < kClip.right && y >= kClip.top && y < kClip.bottom;
            if (!inside && pixels[y * kWidth + x] != kSentinel)
                Fault("a pixel outside the clip region changed");
        }
    }

    // The height serves as the size there, from which the font size, spacing, start and alignments
    // are all derived.
    ThroughTheFontSystem(face, height, weight > 550, box, text.substr(0, 200));

    // The font and bitmap are selected out first, as GDI objects must not be deleted while a
    // device context holds them.
    SelectObject(context, previousFont);
    SelectObject(context, previousBitmap);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteDC(context);
    return 0;
}
