// The software cursor's pass of a frame (Restore, then Draw) on 32-bit and 5-6-5 back
// graphics, against the three 26 by 26 blits it stands for done directly (save the
// background, draw the keyed cell, put the background back), and a bitmap load that finds
// its picture in the cache, against one that decodes it. The pictures are memory graphics
// of the tests' engine, the files on a drive in memory.

#include "app/display/Bitmap.h"
#include "app/display/BitmapCache.h"
#include "app/display/Cursor.h"
#include "bench/support/Ratio.h"
#include "engine/Fragment.h"
#include "engine/FragmentStream.h"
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
#include <vector>

using namespace Ravo::Omk;

namespace {

// The systems of the application, a drive in memory holding the cursor sheet and a picture,
// and display services that find the files there; no error system.
class DisplayBenchServices : public TestSystems {
public:
    DisplayBenchServices()
    {
        auto* const drive = new MemoryStorageEngine();
        MemoryNode& data = drive->AddDrive("HD0", "C").AddFolder("Data");
        AddStorage({CreateStorageEngine(drive)});
        AddMemoryGraphics();
        AddImages();
        AddTimers();
        data.AddFile("Cursor.bmp", Picture(Cursor::kCellSize * Cursor::kSheetColumns,
            Cursor::kCellSize * Cursor::kSheetRows));
        data.AddFile("Picture.bmp", Picture(256, 256));
        display.SetFolder("", "HD0:/Data");
        display.SetBitmapCache(&cache);
        if (!cache.Init())
            std::abort();
    }

    static DisplayBenchServices& Get()
    {
        static DisplayBenchServices* const services = new DisplayBenchServices;
        return *services;
    }

    TestDisplayServices display;
    BitmapCache cache;

private:
    // A 24-bit picture with detail in every channel and a pure red corner in every cell.
    static std::vector<unsigned char> Picture(int width, int height)
    {
        std::vector<std::vector<std::uint32_t>> rows(std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), 0));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                rows[std::size_t(y)][std::size_t(x)] = x % Cursor::kCellSize > 18 && y % Cursor::kCellSize > 18
                    ? 0xFF0000
                    : std::uint32_t(x * 3 & 0xFF) << 16 | std::uint32_t(y * 5 & 0xFF) << 8 | std::uint32_t((x + y) & 0xFF);
        std::vector<std::uint8_t> const bytes = BmpFile::Stored(24, rows).Bytes();
        return {bytes.begin(), bytes.end()};
    }
};

bool LoadPicture(Bitmap& bitmap, char const* name, PixelFormat const* format)
{
    BasicVector<Fragment> description;
    description.push_back(Fragment(String(name)));
    return bitmap.Load(FragmentStream(description), format, GraphicSystem::NoMemory, nullptr, nullptr);
}

void CursorPass(benchmark::State& state, std::uint32_t formatId)
{
    DisplayBenchServices::Get();
    PixelFormat format;
    format.SetFormat(formatId);
    Graphic back;
    if (!back.Create(640, 480, &format, GraphicSystem::System, kRGBColourModel, MemoryGraphicEngine::kId))
        std::abort();
    Cursor cursor(back);
    if (!cursor.Init(Fragment(String("Cursor.bmp")), 40))
        std::abort();
    cursor.SetCursor(Cursor::Clickable);
    Point const position(320, 240);
    cursor.SetPosition(position);

    // The same blits by hand: the sheet shares the cursor's keyed picture.
    Bitmap sheet;
    Graphic save;
    if (!LoadPicture(sheet, "Cursor.bmp", &format)
        || !save.Create(&back, Cursor::kCellSize, Cursor::kCellSize, GraphicSystem::NoMemory, GraphicSystem::kId))
        std::abort();
    Point const topLeft(position.x - 4, position.y - 3);
    Rect const place(topLeft.x, topLeft.y, topLeft.x + Cursor::kCellSize, topLeft.y + Cursor::kCellSize);
    Rect const cell(Cursor::kCellSize, 0, 2 * Cursor::kCellSize, Cursor::kCellSize);
    Rect const whole(0, 0, Cursor::kCellSize, Cursor::kCellSize);
    Point const origin(0, 0);

    // The memory graphics keep a record of every drawing step unless told not to; the back
    // graphic is drawn on by both sides, and each side's small graphic keeps its own record.
    dynamic_cast<MemoryGraphicHandle&>(*back.GetGraphicHandle()).SetRecording(false);

    Rect drawn;
    cursor.Draw(drawn);
    MeasureRatio(
        state, 64,
        [&] {
            back.Blit(&topLeft, &save, &whole, kRasterOpCopy);
            save.Blit(&origin, &back, &place, kRasterOpCopy);
            back.Blit(&topLeft, &sheet, &cell, kRasterOpCopy);
        },
        [&] {
            cursor.Restore();
            cursor.Draw(drawn);
        });
    benchmark::DoNotOptimize(drawn);
}

void BitmapLoad(benchmark::State& state)
{
    DisplayBenchServices& services = DisplayBenchServices::Get();
    Bitmap holder;
    if (!LoadPicture(holder, "Picture.bmp", nullptr))
        std::abort();
    MeasureRatio(
        state,
        [&] {
            BitmapCache cold;
            services.display.SetBitmapCache(&cold);
            Bitmap bitmap;
            if (!LoadPicture(bitmap, "Picture.bmp", nullptr))
                std::abort();
            services.display.SetBitmapCache(&services.cache);
        },
        [&] {
            Bitmap bitmap;
            if (!LoadPicture(bitmap, "Picture.bmp", nullptr))
                std::abort();
        });
}

}

BENCHMARK_CAPTURE(CursorPass, XRGB8888, PixelFormat::kXRGB8888);
BENCHMARK_CAPTURE(CursorPass, RGB565, PixelFormat::kRGB565);
BENCHMARK(BitmapLoad);
