// A 40-character line drawn with a bitmap font, against blitting the same glyph rectangles
// of the same picture in a plain loop (the pictures are memory graphics of the tests'
// engine, the files on a drive in memory); and the same line drawn with a system font on a
// DirectDraw picture, against the layer's DrawTextA called directly on that picture's
// surface with a font of the same description.

#include "app/display/BitmapCache.h"
#include "app/display/MessengerBitmapFont.h"
#include "app/display/Win32SystemFont.h"
#include "bench/support/BenchDirectXServices.h"
#include "bench/support/Ratio.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "framework/storage/Path.h"
#include "framework/graphics/RasterOp.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectX6GraphicHandle.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/MemoryStorageEngine.h"
#include "tests/support/TestDisplayServices.h"
#include "tests/support/TestSystems.h"

#include <directx/ddraw.h>
#include <win32/gdi.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

String const kLine("The quick brown fox jumps over the lazy!");

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 12;

// The systems, a drive in memory with a glyph sheet of 16 by 6 cells (the codes 32 to 127)
// and the font's script, and display services that find the files there.
class FontBenchServices : public TestSystems {
public:
    FontBenchServices()
    {
        auto* const drive = new MemoryStorageEngine();
        MemoryNode& data = drive->AddDrive("HD0", "C").AddFolder("Data");
        AddStorage({CreateStorageEngine(drive)});
        AddMemoryGraphics();
        AddImages();
        AddTimers();
        std::vector<std::vector<std::uint32_t>> rows(6 * kCellHeight, std::vector<std::uint32_t>(16 * kCellWidth, 0));
        for (std::size_t y = 0; y < rows.size(); ++y)
            for (std::size_t x = 0; x < rows[y].size(); ++x)
                rows[y][x] = std::uint32_t(x * 7 & 0xFF) << 16 | std::uint32_t(y * 11 & 0xFF) << 8 | 0x40;
        std::vector<std::uint8_t> const sheet = BmpFile::Stored(24, rows).Bytes();
        data.AddFile("Glyphs.bmp", std::vector<unsigned char>(sheet.begin(), sheet.end()));
        std::string script = "[Glyphs]\r\nClass = BitmapFont\r\nBitmap = Glyphs.bmp\r\n";
        for (int code = 32; code < 128; ++code)
            script += "Char = " + std::to_string(code) + ", " + Cell(code).Text() + ", " + std::to_string(kCellWidth)
                + "\r\n";
        data.AddFile("Fonts.ini", std::vector<unsigned char>(script.begin(), script.end()));
        display.SetFolder("", "HD0:/Data");
        display.SetBitmapCache(&cache);
        if (!cache.Init())
            std::abort();
    }

    struct CellRect {
        Rect rect;
        std::string Text() const
        {
            return std::to_string(rect.left) + ", " + std::to_string(rect.top) + ", " + std::to_string(rect.right) + ", "
                + std::to_string(rect.bottom);
        }
    };
    static CellRect Cell(int code)
    {
        int const column = (code - 32) % 16;
        int const row = (code - 32) / 16;
        return {Rect(column * kCellWidth, row * kCellHeight, (column + 1) * kCellWidth, (row + 1) * kCellHeight)};
    }

    TestDisplayServices display;
    BitmapCache cache;
};

void BitmapFontLine(benchmark::State& state)
{
    static FontBenchServices* const services = new FontBenchServices;
    Path path;
    Script script;
    if (!path.Parse("HD0:/Data/Fonts.ini") || !script.Load(path, true))
        std::abort();
    std::unique_ptr<Messenger> object(MessengerFactory::CreateFromScript(String("Glyphs"), nullptr, &script));
    auto* const font = dynamic_cast<MessengerBitmapFont*>(object.get());
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    Graphic target;
    if (font == nullptr || !font->Load(&format, GraphicSystem::NoMemory)
        || !target.Create(640, 48, &format, GraphicSystem::System, kRGBColourModel, MemoryGraphicEngine::kId))
        std::abort();
    dynamic_cast<MemoryGraphicHandle&>(*target.GetGraphicHandle()).SetRecording(false);
    auto* const sheet = const_cast<Bitmap*>(font->GetBitmap());
    dynamic_cast<MemoryGraphicHandle&>(*sheet->GetGraphicHandle()).SetRecording(false);
    MeasureRatio(
        state, 16,
        [&] {
            Point pen(4, 8);
            for (std::uint32_t at = 0; at < kLine.Length(); ++at) {
                Rect const cell = FontBenchServices::Cell(kLine.CStr()[at]).rect;
                target.Blit(&pen, sheet, &cell, kRasterOpCopy);
                pen.x += kCellWidth;
            }
        },
        [&] { font->DrawTextRange(target, Point(4, 8), kLine, 0, MessengerFont::kToEnd); });
    (void)services;
}

// The DirectX 6 engine on the layer's emulated display, and a drive in memory with the script
// of a 16-pixel font of the face "Arial" in dark blue.
class SystemFontBenchServices : public BenchDirectXServices {
public:
    SystemFontBenchServices()
    {
        auto* const drive = new MemoryStorageEngine();
        std::string const script = "[Caption]\r\nClass = SystemFont\r\nName = Arial\r\nSize = 16\r\nColor = 20, 30, 120\r\n";
        drive->AddDrive("HD0", "C").AddFolder("Data").AddFile("Fonts.ini",
            std::vector<unsigned char>(script.begin(), script.end()));
        AddStorage({CreateStorageEngine(drive)});
    }
};

void SystemFontLine(benchmark::State& state)
{
    SystemFontBenchServices services;
    Path path;
    Script script;
    if (!path.Parse("HD0:/Data/Fonts.ini") || !script.Load(path, true)) {
        state.SkipWithError("the font's script could not be read");
        return;
    }
    std::unique_ptr<Messenger> object(MessengerFactory::CreateFromScript(String("Caption"), nullptr, &script));
    auto* const font = dynamic_cast<Win32SystemFont*>(object.get());
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    Graphic target;
    if (font == nullptr || !font->Load(&format, GraphicSystem::NoMemory)
        || !target.Create(640, 48, &format, GraphicSystem::Hardware, kRGBColourModel, DirectX6GraphicEngine::kId)) {
        state.SkipWithError("the font or the picture could not be made");
        return;
    }
    IDirectDrawSurface4* const surface = static_cast<DirectX6GraphicHandle*>(target.GetGraphicHandle())->GetSurface();

    // The direct call: a font of the same description, selected into the surface's context
    // with the same colour and mode, the line drawn into the same box with the same flags.
    LOGFONTA description{};
    description.lfHeight = LONG(font->GetSize());
    description.lfWeight = 400;
    description.lfQuality = 4;
    description.lfPitchAndFamily = 0x22;
    std::strncpy(description.lfFaceName, font->GetFaceName().CStr(), LF_FACESIZE - 1);
    HFONT const direct = CreateFontIndirectA(&description);
    if (direct == nullptr) {
        state.SkipWithError("the layer made no font");
        return;
    }
    Rect const box(4, 8, 636, 40);
    MeasureRatio(
        state, 16,
        [&] {
            HDC context = nullptr;
            if (surface->GetDC(&context) != DD_OK)
                std::abort();
            SetBkMode(context, TRANSPARENT);
            SetTextColor(context, font->GetColour());
            HGDIOBJ const previous = SelectObject(context, direct);
            RECT rect{box.left, box.top, box.right, box.bottom};
            benchmark::DoNotOptimize(DrawTextA(context, kLine.CStr(), int(kLine.Length()), &rect, DT_LEFT | DT_WORDBREAK));
            SelectObject(context, previous);
            surface->ReleaseDC(context);
        },
        [&] { benchmark::DoNotOptimize(font->DrawText(target, box, 0, 0, kLine, 0, MessengerFont::kToEnd)); });
    DeleteObject(direct);
}

}

BENCHMARK(BitmapFontLine);
BENCHMARK(SystemFontLine);
