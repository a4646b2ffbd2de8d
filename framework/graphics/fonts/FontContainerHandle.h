#pragma once
// A font container: a font's glyphs in an atlas graphic, measured, fitted and drawn by
// copying cells into other graphics.

#include "framework/core/ResourceHandle.h"
#include "framework/graphics/fonts/FontTypes.h"

#include <memory>

namespace Ravo::Omk {

class FontContainerGraphic;
class FontHandle;
class Graphic;

class FontContainerHandle : public ResourceHandle {
public:
    // The container owns its graphic.
    FontContainerHandle(ResourceEngine* engine, std::unique_ptr<FontContainerGraphic> graphic);
    ~FontContainerHandle() override;

    // Characters are the String's bytes; an index at or past its end throws
    // RangeException. Without an attached font each reports FontEngineError::kNoFontAttached.

    // (width, line height) of the run; (0, 0) without a font.
    virtual Point MeasureText(String const& text, std::uint32_t start, std::uint32_t count, TextOptions const& options);
    virtual Point MeasureText(String const& text, TextOptions const& options);
    // The index of the last character from start that still fits the width (scanning to
    // the String's end); start - 1 when none does, and without a font.
    virtual std::int32_t FitText(String const& text, std::uint32_t start, std::uint32_t maximumWidth, TextOptions const& options);
    // Word-wraps the run into the box, clipped to it; every line holds at least one
    // character, so a box narrower than a glyph still ends. False only without a font.
    virtual bool DrawText(String const& text, std::uint32_t start, std::uint32_t count, Graphic* target, Rect const& box,
        TextAlignment const& alignment, TextOptions const& options);
    virtual bool DrawText(String const& text, Graphic* target, Rect const& box, TextAlignment const& alignment,
        TextOptions const& options);
    // One line at the position, aligned to it. False only without a font.
    virtual bool DrawTextLine(String const& text, std::uint32_t start, std::uint32_t count, Graphic* target,
        Point const& position, TextAlignment const& alignment, TextOptions const& options);
    virtual bool DrawTextLine(String const& text, Graphic* target, Point const& position, TextAlignment const& alignment,
        TextOptions const& options);
    // False, always.
    virtual bool ReservedOperation(void* first, void* second);
    // The font must come from the container's engine (else FontSystemError::kForeignFont);
    // the graphic renders it (else kFontRefused, and the container has no font).
    virtual bool AttachFont(FontHandle* font);
    virtual bool DetachFont();
    virtual FontHandle* GetFont();

    FontContainerGraphic* GetGraphic() const { return m_graphic.get(); }

private:
    // The font, or null after the report.
    FontHandle* Font();

    FontHandle* m_font = nullptr;
    std::unique_ptr<FontContainerGraphic> m_graphic;
};

}
