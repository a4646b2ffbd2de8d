// A fresh glyph atlas through the GDI font engine as a ratio to FreeType rendering the
// same 224 glyphs directly (counter "ratio"): opening the font, which takes every glyph's
// metrics, making its container and attaching the font, which draws each glyph into its
// cell, against setting the size and rendering the characters of codes 0x20 to 0xFF in
// the ANSI code page.

#include "bench/support/BenchGraphicServices.h"
#include "bench/support/Ratio.h"
#include "framework/graphics/fonts/FontContainerHandle.h"
#include "framework/graphics/fonts/Win32FontEngine.h"

#include <plat/codepage.h>
#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

constexpr char kFaceFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr std::int32_t kSmallest = 16;
constexpr std::int32_t kLargest = 24;

struct FreeType {
    FreeType()
    {
        FT_Init_FreeType(&library);
        FT_New_Face(library, kFaceFile, 0, &face);
    }
    ~FreeType()
    {
        FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

// The character of each ANSI code of the font's range, as the font engine maps them.
std::vector<FT_ULong> AnsiCharacters()
{
    std::vector<FT_ULong> characters;
    for (unsigned code = 0x20; code <= 0xFF; ++code) {
        std::string const utf8 = plat::AnsiToUtf8(std::string(1, char(code)));
        auto const byte = [&](std::size_t i) { return FT_ULong(static_cast<unsigned char>(utf8[i])); };
        if (utf8.size() == 1)
            characters.push_back(byte(0));
        else if (utf8.size() == 2)
            characters.push_back((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F));
        else
            characters.push_back((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F));
    }
    return characters;
}

void FreshFontAtlas(benchmark::State& state)
{
    plat::test::Reset();
    BenchGraphicServices services;
    Win32FontEngine engine;
    FreeType freeType;
    String const face("DejaVu Sans");
    FontStyle style;
    style.antialiased = 1;
    Colour const text(0x202020);
    Colour const background(0xFF00FF);
    std::vector<FT_ULong> const characters = AnsiCharacters();
    // Each round another size; a closed font leaves no glyph behind.
    std::int32_t size = kSmallest;
    MeasureRatio(
        state,
        [&] {
            FT_Set_Pixel_Sizes(freeType.face, 0, FT_UInt(size));
            for (FT_ULong const character : characters) {
                FT_Load_Char(freeType.face, character, FT_LOAD_RENDER);
                benchmark::DoNotOptimize(freeType.face->glyph->bitmap.buffer);
            }
        },
        [&] {
            FontHandle* const font = engine.OpenFont(&face, size, 0, false, true, &style, &text, &background);
            Point const atlasSize = font->GetAtlasSize(0, 0);
            FontContainerHandle* const container = engine.OpenFontContainer(&atlasSize, font->GetAtlasDepth(), 0,
                font->GetAtlasColourModel());
            benchmark::DoNotOptimize(container->AttachFont(font));
            container->DetachFont();
            engine.CloseFontContainer(container);
            engine.CloseFont(font);
            size = size == kLargest ? kSmallest : size + 1;
        });
}

BENCHMARK(FreshFontAtlas);

}
