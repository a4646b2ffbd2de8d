// The cost of GDI text as a ratio to FreeType doing the same work directly: a warm
// DrawTextA of a wrapped paragraph against blending the same cached glyph bitmaps in a
// plain loop, and drawing the 224 glyphs of a fresh font into an atlas against
// FreeType rendering them.

#include "bench/support/Ratio.h"

#include <plat/test.h>
#include <win32/gdi.h>

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr char kFace[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kEm = 16;
constexpr int kWidth = 320;
constexpr int kHeight = 240;

std::string const kParagraph = "Vorlund draws its text with the fonts of the system: each control that shows a "
                               "caption measures it, wraps it at the words and draws every line into the surface "
                               "of the screen, many times a second while a title runs.";

// A 32-bit DIB section in its own memory context.
struct Canvas {
    Canvas(int width, int height)
    {
        BITMAPINFO info {};
        // The negative height puts the top row first in memory.
        info.bmiHeader = BITMAPINFOHEADER { sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0 };
        context = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(context, bitmap);
        // Without this GDI would fill each character's cell with the background colour; Blend
        // likewise leaves pixels without coverage alone.
        SetBkMode(context, TRANSPARENT);
    }
    ~Canvas()
    {
        // The bitmap is still selected into the context, so the context has to go first.
        DeleteDC(context);
        DeleteObject(bitmap);
    }
    HDC context = nullptr;
    HBITMAP bitmap = nullptr;
    void* bits = nullptr;
};

struct FreeType {
    FreeType()
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFace, 0, &face);
        // A width of 0 means the same as the height.
        FT_Set_Pixel_Sizes(face, 0, kEm);
    }
    ~FreeType()
    {
        // The face belongs to the library and must be released before it.
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// A rendered glyph copied out of FreeType. left and top lead from the pen on the baseline to the
// bitmap's top left corner, with top counted upwards, and coverage holds rows of exactly width
// bytes.
struct CachedGlyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    int advance = 0;
    std::vector<std::uint8_t> coverage;
};

void Blend(std::uint32_t* pixels, CachedGlyph const& glyph, int x, int y, std::uint32_t colour)
{
    for (int row = 0; row < glyph.rows; ++row) {
        std::uint32_t* target = pixels + (y - glyph.top + row) * kWidth + x + glyph.left;
        std::uint8_t const* coverage = glyph.coverage.data() + row * glyph.width;
        for (int column = 0; column < glyph.width; ++column) {
            unsigned const c = coverage[column];
            if (c == 0)
                continue;
            std::uint32_t const under = target[column];
            std::uint32_t mixed = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                unsigned const a = (under >> shift) & 0xFF;
                unsigned const b = (colour >> shift) & 0xFF;
                // Adding 127 rounds the division to the nearest value, and coverage 255 gives
                // exactly the text colour. Coverage 128 of 0x20 over 0xFF gives (255 * 127 + 32 *
                // 128 + 127) / 255 = 143.
                mixed |= ((a * (255 - c) + b * c + 127) / 255) << shift;
            }
            target[column] = mixed;
        }
    }
}

void WarmParagraph(benchmark::State& state)
{
    plat::test::Reset();
    FreeType freeType;
    std::vector<CachedGlyph> cache(256);
    for (unsigned char const c : kParagraph) {
        CachedGlyph& glyph = cache[c];
        // A nonzero advance marks a glyph as loaded. Coverage would not do, since a space has an
        // advance but no pixels.
        if (glyph.advance != 0)
            continue;
        FT_Load_Char(freeType.face, c, FT_LOAD_RENDER);
        FT_GlyphSlot const slot = freeType.face->glyph;
        // The slot is overwritten by the next load, so everything is copied. The advance comes in
        // 64ths of a pixel: 640 >> 6 is 10.
        glyph = CachedGlyph { slot->bitmap_left, slot->bitmap_top, static_cast<int>(slot->bitmap.width),
            static_cast<int>(slot->bitmap.rows), static_cast<int>(slot->advance.x >> 6), {} };
        // FreeType's rows may be longer than the glyph is wide, so the padding is dropped row by
        // row.
        for (int row = 0; row < glyph.rows; ++row)
            glyph.coverage.insert(glyph.coverage.end(), slot->bitmap.buffer + row * slot->bitmap.pitch,
                slot->bitmap.buffer + row * slot->bitmap.pitch + glyph.width);
    }
    // The anchor's layout: the words of the paragraph, wrapped at the same width.
    struct Placed {
        // Points into cache, which must not be resized while the placed glyphs are in use.
        CachedGlyph const* glyph;
        int x;
        int y;
    };
    std::vector<Placed> placed;
    int x = 0;
    int y = kEm;
    for (unsigned char const c : kParagraph) {
        // 300 pixels is the width of the box given to DrawTextA, from 10 to 310. At x 295 an
        // advance of 9 would reach 304, so the pen returns to 0 and the baseline moves from 16 to
        // 35.
        if (x + cache[c].advance > kWidth - 20) {
            x = 0;
            y += kEm + 3;
        }
        placed.push_back(Placed { &cache[c], x + 10, y });
        x += cache[c].advance;
    }
    std::vector<std::uint32_t> anchorPixels(kWidth * kHeight, 0xFFFFFF);

    Canvas canvas(kWidth, kHeight);
    HFONT const font = CreateFontA(-kEm, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "DejaVu Sans");
    SelectObject(canvas.context, font);
    RECT box { 10, 0, kWidth - 10, kHeight };
    // One call before the measurement, so that the work of a first draw is not counted.
    DrawTextA(canvas.context, kParagraph.c_str(), -1, &box, DT_WORDBREAK);
    MeasureRatio(
        state, 20,
        [&] {
            // The pixels are not cleared between rounds. The work stays the same, because Blend
            // skips by coverage and not by what lies underneath.
            for (Placed const& each : placed)
                Blend(anchorPixels.data(), *each.glyph, each.x, each.y, 0x202020);
            benchmark::DoNotOptimize(anchorPixels.data());
        },
        [&] {
            // DrawTextA takes a writable rectangle, so each call gets its own copy and box stays
            // as it was.
            RECT rect = box;
            benchmark::DoNotOptimize(DrawTextA(canvas.context, kParagraph.c_str(), -1, &rect, DT_WORDBREAK));
        });
    DeleteObject(font);
}

void FreshAtlas(benchmark::State& state)
{
    plat::test::Reset();
    FreeType freeType;
    Canvas atlas(512, 256);
    HBRUSH const background = CreateSolidBrush(RGB(255, 0, 255));
    RECT const all { 0, 0, 512, 256 };
    // Each round another size, so that no glyph is cached yet.
    int size = kEm;
    MeasureRatio(
        state,
        [&] {
            FT_Set_Pixel_Sizes(freeType.face, 0, static_cast<FT_UInt>(size));
            // 0x20 to 0xFF are 224 codes, the same range the GDI side draws.
            for (FT_ULong code = 0x20; code <= 0xFF; ++code) {
                FT_Load_Char(freeType.face, code, FT_LOAD_RENDER);
                benchmark::DoNotOptimize(freeType.face->glyph->bitmap.buffer);
            }
        },
        [&] {
            HFONT const font = CreateFontA(-size, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0,
                "DejaVu Sans");
            HGDIOBJ const previous = SelectObject(atlas.context, font);
            FillRect(atlas.context, &all, background);
            int x = 0;
            int y = 0;
            for (int code = 0x20; code <= 0xFF; ++code) {
                char const text = static_cast<char>(code);
                // Starts a new row while there is still room for two ems. At size 16 the limit is
                // 480, so a row takes 31 glyphs, at x 0 to 480.
                if (x > 512 - 2 * size) {
                    x = 0;
                    y += size + 4;
                }
                TextOutA(atlas.context, x, y, &text, 1);
                x += size;
            }
            // The font must be out of the context before it can be deleted.
            SelectObject(atlas.context, previous);
            DeleteObject(font);
            // Runs through 16, 17 and so on up to 24, then starts again at 16. The anchor reads
            // the same variable but does not change it.
            size = size == 24 ? kEm : size + 1;
        });
    DeleteObject(background);
}

BENCHMARK(WarmParagraph);
BENCHMARK(FreshAtlas);

}
