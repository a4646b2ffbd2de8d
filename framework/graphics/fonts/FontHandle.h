#pragma once
// The engine side of a font: the file it came from, its descriptor (metrics, glyph set,
// kerning set) and the container it is attached to.

#include "framework/core/ResourceHandle.h"
#include "framework/graphics/fonts/FontTypes.h"
#include "framework/storage/Path.h"

namespace Ravo::Omk {

class FontHandle : public ResourceHandle {
public:
    // A font of no file (one made from a description or a descriptor).
    explicit FontHandle(ResourceEngine* engine);
    FontHandle(ResourceEngine* engine, Path const& path);
    ~FontHandle() override;

    // Does nothing.
    void Update() override;

    // The glyph of the code in the glyph set, or null.
    virtual GlyphDescriptor* FindGlyph(std::uint32_t code);
    virtual FontDescriptor& GetDescriptor();
    // The size of an atlas that holds every glyph in rows of cells, each as wide as the
    // glyph's ink and one line tall, in code order; a width or height of 0 leaves it
    // free. (0, 0) when the glyphs cannot fit.
    virtual Point GetAtlasSize(std::uint32_t width, std::uint32_t height);
    virtual std::int32_t GetLineHeight();
    virtual std::int32_t GetAscent();
    virtual std::int32_t GetDescent();
    virtual std::int32_t GetInternalLeading();
    virtual std::int32_t GetExternalLeading();
    // B of the code's glyph; 0 without one (as for the bearings, the rectangle and the increment).
    virtual std::uint32_t GetGlyphWidth(std::uint32_t code);
    virtual std::int32_t GetAverageWidth();
    virtual std::int32_t GetMaxWidth();
    virtual bool IsFixedPitch();
    virtual bool IsBold();
    virtual bool IsItalic();
    virtual bool IsUnderlined();
    virtual bool IsAntialiased();
    virtual FontStyle const* GetStyle();
    virtual bool GetName(String& name);
    virtual std::int32_t GetCharacterSet();
    virtual std::uint32_t GetFirstCharacter();
    virtual std::uint32_t GetLastCharacter();
    virtual std::int32_t GetAtlasColourModel();
    virtual std::int32_t GetAtlasDepth();
    virtual Colour const* GetTextColour();
    virtual Colour const* GetBackgroundColour();
    // The amount of the pair, 0 when there is none.
    virtual std::int32_t GetKerning(std::uint32_t first, std::uint32_t second);
    virtual std::int32_t GetLeadingBearing(std::uint32_t code);
    virtual std::int32_t GetTrailingBearing(std::uint32_t code);
    virtual Rect GetGlyphRect(std::uint32_t code);
    virtual Point GetGlyphIncrement(std::uint32_t code);
    // The file the font came from, empty for a font of no file; true.
    virtual bool GetPath(Path& path);
    // The container the font is attached to (not owned); setting clears the old one first.
    virtual bool SetContainer(void* container);
    virtual bool ClearContainer();
    virtual void* GetContainer();

    // Set by the engine that opens the font; never read by the font system.
    std::int32_t sourceValue = 0;
    void* sourceObject = nullptr;

protected:
    FontDescriptor m_descriptor;

private:
    Path m_path;
    void* m_container = nullptr;
};

}
