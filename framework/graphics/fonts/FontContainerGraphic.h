#pragma once
// A Graphic whose picture holds the glyphs of a font, which a font container copies
// glyph cells from.

#include "framework/graphics/Graphic.h"

namespace Ravo::Omk {

class FontHandle;

class FontContainerGraphic : public Graphic {
public:
    FontContainerGraphic();
    ~FontContainerGraphic() override;

    // Attaching detaches the font attached before; the base only keeps the pointer.
    virtual bool AttachFont(FontHandle* font);
    virtual bool DetachFont();
    virtual FontHandle* GetFont();

protected:
    FontHandle* m_font = nullptr;
};

}
