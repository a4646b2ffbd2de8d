/*
 * Remembers which font a glyph picture serves, without owning it.
 */
#include "framework/graphics/fonts/FontContainerGraphic.h"

namespace Ravo::Omk {

FontContainerGraphic::FontContainerGraphic() = default;

FontContainerGraphic::~FontContainerGraphic() = default;

bool FontContainerGraphic::AttachFont(FontHandle* font)
{
    // DetachFont is virtual, so a derived class's override runs for the old font before the
    // pointer changes.
    if (m_font != nullptr)
        DetachFont();
    m_font = font;
    return true;
}

bool FontContainerGraphic::DetachFont()
{
    m_font = nullptr;
    return true;
}

FontHandle* FontContainerGraphic::GetFont()
{
    return m_font;
}

}
