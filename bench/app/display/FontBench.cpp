// A 40-character line drawn with a bitmap font, against blitting the same glyph rectangles
// of the same picture in a plain loop. The pictures are memory graphics of the tests'
// engine, the files on a drive in memory.

#include "app/display/BitmapCache.h"
#include "app/display/MessengerBitmapFont.h"
#include "bench/support/Ratio.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "framework/storage/Path.h"
#include "framework/graphics/RasterOp.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/MemoryStorageEngine.h"
#include "tests/support/TestDisplayServices.h"
#include "tests/support/TestSystems.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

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
    String const line("The quick brown fox jumps over the lazy!");
    MeasureRatio(
        state, 16,
        [&] {
            Point pen(4, 8);
            for (std::uint32_t at = 0; at < line.Length(); ++at) {
                Rect const cell = FontBenchServices::Cell(line.CStr()[at]).rect;
                target.Blit(&pen, sheet, &cell, kRasterOpCopy);
                pen.x += kCellWidth;
            }
        },
        [&] { font->DrawTextRange(target, Point(4, 8), line, 0, MessengerFont::kToEnd); });
    (void)services;
}

}

BENCHMARK(BitmapFontLine);
