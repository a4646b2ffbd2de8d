#pragma once

#include "engine/Messenger.h"
#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/graphics/GraphicSystem.h"

#include <cstdint>

namespace Ravo::Omk {
class Graphic;
class PixelFormat;
}

// A script font, the abstract base of the font kinds that the font cache creates by name:
// it measures and draws a range of a text's characters (start and count, a count of
// kToEnd meaning up to the end of the text) and holds graphic resources only between Load
// and Unload. Its class name is "Font".
class MessengerFont : public Messenger {
public:
    // The count that means every character from the start to the end of the text.
    static constexpr std::uint32_t kToEnd = 0xFFFFFFFF;

    MessengerFont(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~MessengerFont() override;

    // "Font".
    Ravo::Omk::String const& GetClassName() const override;

    // The width and height in pixels of the characters of the range, laid out within the
    // wrap size where the kind wraps.
    virtual Ravo::Omk::Point MeasureText(Ravo::Omk::Point const& wrap, Ravo::Omk::String const& text,
        std::uint32_t start, std::uint32_t count) = 0;
    // Draws the range into the box of the target by the alignments (Font::VerticalAlignment,
    // Font::HorizontalAlignment) as the kind places text; false after a report when nothing
    // could be drawn.
    virtual bool DrawText(Ravo::Omk::Graphic& target, Ravo::Omk::Rect const& box, std::int32_t vertical,
        std::int32_t horizontal, Ravo::Omk::String const& text, std::uint32_t start, std::uint32_t count) = 0;
    // Draws the range with its top-left at the position.
    virtual bool DrawTextRange(Ravo::Omk::Graphic& target, Ravo::Omk::Point const& position,
        Ravo::Omk::String const& text, std::uint32_t start, std::uint32_t count) = 0;
    // Makes the graphic resources for the display format (null: the pictures' own) and memory
    // kind; the base has none to make and answers false.
    virtual bool Load(Ravo::Omk::PixelFormat const* format, Ravo::Omk::GraphicSystem::Memory memory);
    // Frees the graphic resources; the base has none.
    virtual void Unload();
    // Makes the graphic resources again for a new display format; the base answers true.
    virtual bool Reload(Ravo::Omk::PixelFormat const* format);

    // The range clamped to the text: its end index (start when start is at or past the end).
    static std::uint32_t RangeEnd(Ravo::Omk::String const& text, std::uint32_t start, std::uint32_t count);
};
