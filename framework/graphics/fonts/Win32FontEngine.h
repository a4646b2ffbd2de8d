#pragma once
// The font engine on GDI: fonts are GDI fonts selected into a memory context of their
// own, and atlases are DIB sections that GDI draws the glyphs into.

#include "framework/core/ErrorFacilities.h"
#include "framework/graphics/fonts/FontContainerGraphic.h"
#include "framework/graphics/fonts/FontContainerHandle.h"
#include "framework/graphics/fonts/FontEngine.h"
#include "framework/graphics/fonts/FontHandle.h"

#include <win32/gdi.h>

namespace Ravo::Omk {

namespace Win32FontEngineError {
// The GDI call that failed; the atlas codes also name their cause.
inline constexpr ErrorId kCreateContext = MakeErrorId(kWin32FontEngineFacility, 1);
inline constexpr ErrorId kMapMode = MakeErrorId(kWin32FontEngineFacility, 2);
inline constexpr ErrorId kBackgroundColour = MakeErrorId(kWin32FontEngineFacility, 3);
inline constexpr ErrorId kBackgroundMode = MakeErrorId(kWin32FontEngineFacility, 4);
inline constexpr ErrorId kTextAlign = MakeErrorId(kWin32FontEngineFacility, 5);
inline constexpr ErrorId kTextColour = MakeErrorId(kWin32FontEngineFacility, 6);
inline constexpr ErrorId kCharacterExtra = MakeErrorId(kWin32FontEngineFacility, 7);
inline constexpr ErrorId kJustification = MakeErrorId(kWin32FontEngineFacility, 8);
inline constexpr ErrorId kCreateFont = MakeErrorId(kWin32FontEngineFacility, 9);
inline constexpr ErrorId kSelectObject = MakeErrorId(kWin32FontEngineFacility, 10);
inline constexpr ErrorId kTextMetrics = MakeErrorId(kWin32FontEngineFacility, 11);
inline constexpr ErrorId kGlyphMetrics = MakeErrorId(kWin32FontEngineFacility, 12);
inline constexpr ErrorId kCharacterWidths = MakeErrorId(kWin32FontEngineFacility, 13);
inline constexpr ErrorId kKerningPairs = MakeErrorId(kWin32FontEngineFacility, 14);
// The atlas graphic was not created.
inline constexpr ErrorId kAtlasNotCreated = MakeErrorId(kWin32FontEngineFacility, 15);
inline constexpr ErrorId kDeleteObject = MakeErrorId(kWin32FontEngineFacility, 16);
inline constexpr ErrorId kDeleteContext = MakeErrorId(kWin32FontEngineFacility, 17);
// An alpha channel was asked for.
inline constexpr ErrorId kAlphaAsked = MakeErrorId(kWin32FontEngineFacility, 18);
// A colour model other than 0 and 1.
inline constexpr ErrorId kBadColourModel = MakeErrorId(kWin32FontEngineFacility, 19);
// A depth code without a bitmap format (2, or above 7).
inline constexpr ErrorId kBadDepth = MakeErrorId(kWin32FontEngineFacility, 20);
inline constexpr ErrorId kCreateBitmap = MakeErrorId(kWin32FontEngineFacility, 21);
// The font was opened by another engine.
inline constexpr ErrorId kForeignFont = MakeErrorId(kWin32FontEngineFacility, 22);
// The font's glyphs do not fit the atlas.
inline constexpr ErrorId kGlyphsDoNotFit = MakeErrorId(kWin32FontEngineFacility, 23);
inline constexpr ErrorId kCreateBrush = MakeErrorId(kWin32FontEngineFacility, 24);
inline constexpr ErrorId kFillRect = MakeErrorId(kWin32FontEngineFacility, 25);
}

// A GDI font, selected for its life into a memory context, and the glyph rectangles
// and increments as GDI gave them.
class Win32FontHandle : public FontHandle {
public:
    explicit Win32FontHandle(ResourceEngine* engine);

    HDC context = nullptr;
    HFONT font = nullptr;
    HGDIOBJ previous = nullptr;
    GlyphSet glyphCopy;
};

// An atlas on a DIB section: attaching a font draws its glyphs into cells.
class Win32FontContainerGraphic : public FontContainerGraphic {
public:
    Win32FontContainerGraphic();
    ~Win32FontContainerGraphic() override;

    bool CreateAtlas(std::uint32_t width, std::uint32_t height, std::uint32_t depth, GraphicSystem::Memory memory,
        PixelFormat::AlphaInfo alphaInfo, std::uint32_t colourModel);
    bool AttachFont(FontHandle* font) override;
    bool DetachFont() override;

private:
    HDC m_context = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previousBitmap = nullptr;
    HGDIOBJ m_previousFont = nullptr;
};

class Win32FontEngine : public FontEngine {
public:
    static constexpr std::uint32_t kId = 0x2030001;

    // "Win32 Font Engine".
    Win32FontEngine();

    using FontEngine::OpenFont;
    // Fonts from paths (and so from files) and from descriptors are not supported.
    FontHandle* OpenFont(Path const* path) override;
    FontHandle* OpenFont(String const* face, std::int32_t size, std::int32_t width, bool cellHeight, bool sizeInPixels,
        FontStyle const* style, Colour const* textColour, Colour const* backgroundColour) override;
    FontHandle* OpenFont(FontDescriptor const* descriptor, void* sourceObject) override;
    FontHandle* OpenFont(FontDescriptor const* descriptor, std::int32_t sourceValue) override;
    FontContainerHandle* OpenFontContainer(Point const* size, std::int32_t depth, std::int32_t memory,
        std::int32_t colourModel) override;
    bool CloseFont(FontHandle* font) override;
    bool CloseFontContainer(FontContainerHandle* container) override;
};

// The engine's font container: every operation is the base one.
class Win32FontContainerHandle : public FontContainerHandle {
public:
    using FontContainerHandle::FontContainerHandle;
};

// The engine given, or a new Win32FontEngine, set up by CreateFontEngine; null on failure.
Win32FontEngine* CreateWin32FontEngine(Win32FontEngine* given);

// The font character set code of a GDI character set.
std::int32_t CharacterSetOf(BYTE gdiCharacterSet);

}
