#pragma once

#include "app/display/MessengerFont.h"
#include "framework/graphics/Colour.h"

#include <win32/gdi.h>

#include <cstdint>

// A font of the system: a GDI font made from the keys "Name" (the face, required), "Size"
// (the cell height in pixels, 12 by default), "Italic", "Bold" and "Color" (red, green, blue;
// black by default), drawn in one colour with a transparent background straight onto the
// surface of a graphic of the DirectX 6 engine. Text breaks at word boundaries inside the
// box, and the measured block is placed by the alignments (Justified centres as Center
// does). "&x" draws x underlined and "&&" draws "&", as the system's text drawing does.
class Win32SystemFont : public MessengerFont {
public:
    // Without a GDI font: 12 pixels, upright, normal weight, black.
    Win32SystemFont(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Deletes the GDI font.
    ~Win32SystemFont() override;

    // "SystemFont".
    Ravo::Omk::String const& GetClassName() const override;
    // Reads the keys (the Messenger's own Init is not run). False after
    // MessengerError::kGeneralFailure without a script or "Name", or for a key with too
    // many values.
    bool Init() override;

    // The size of the range as the system lays it out, wrapped at the wrap width when it is
    // not 0.
    Ravo::Omk::Point MeasureText(Ravo::Omk::Point const& wrap, Ravo::Omk::String const& text, std::uint32_t start,
        std::uint32_t count) override;
    // False after MessengerError::kGeneralFailure without a GDI font; false without a report
    // when the target is no surface of the DirectX 6 engine, or it is lost.
    bool DrawText(Ravo::Omk::Graphic& target, Ravo::Omk::Rect const& box, std::int32_t vertical,
        std::int32_t horizontal, Ravo::Omk::String const& text, std::uint32_t start, std::uint32_t count) override;
    // Draws the range left-aligned with its top-left at the position; every failure is
    // reported with MessengerError::kGeneralFailure.
    bool DrawTextRange(Ravo::Omk::Graphic& target, Ravo::Omk::Point const& position, Ravo::Omk::String const& text,
        std::uint32_t start, std::uint32_t count) override;
    // Makes the GDI font unless made; false after MessengerError::kGeneralFailure when the
    // system makes none.
    bool Load(Ravo::Omk::PixelFormat const* format, Ravo::Omk::GraphicSystem::Memory memory) override;
    void Unload() override;
    // The GDI font does not depend on the display's format: true.
    bool Reload(Ravo::Omk::PixelFormat const* format) override;

    // The keys as read.
    Ravo::Omk::String const& GetFaceName() const { return m_faceName; }
    std::uint32_t GetSize() const { return m_size; }
    bool IsItalic() const { return m_italic; }
    bool IsBold() const { return m_bold; }
    std::uint32_t GetColour() const { return m_colour; }

private:
    // The size of the range as the font selected into the context lays it out, wrapped at the
    // wrap width when it is not 0.
    static Ravo::Omk::Point Measured(HDC context, Ravo::Omk::Point const& wrap, Ravo::Omk::String const& text,
        std::uint32_t start, std::uint32_t count);
    // The rectangle of a block of the size placed in the box by the alignments, and the
    // format that aligns its lines alike.
    static RECT Placed(Ravo::Omk::Rect const& box, Ravo::Omk::Point const& size, std::int32_t vertical,
        std::int32_t horizontal, UINT& format);
    // Measures the range wrapped at the box's width on the target's surface, places the block
    // by the alignments and draws it there, clipped to the target's clip rectangle; false
    // when the target is no usable surface.
    bool DrawOnSurface(Ravo::Omk::Graphic& target, Ravo::Omk::Rect const& box, std::int32_t vertical,
        std::int32_t horizontal, Ravo::Omk::String const& text, std::uint32_t start, std::uint32_t count);

    HFONT m_font = nullptr;
    Ravo::Omk::String m_faceName;
    std::uint32_t m_size = 12;
    bool m_italic = false;
    bool m_bold = false;
    // 0x00BBGGRR.
    std::uint32_t m_colour = 0;
};

// The creator of the class "SystemFont".
Messenger* CreateWin32SystemFont(Ravo::Omk::String const& name, Messenger* parent, Script* script);
