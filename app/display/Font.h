#pragma once

#include "app/display/MessengerFont.h"
#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/graphics/GraphicSystem.h"

#include <cstdint>

class FontCache;
class SubString;

namespace Ravo::Omk {
class Graphic;
class PixelFormat;
}

// A control's handle on a named script font of the application's font cache: closed until
// Open, then holding one reference on the cached font, which it gives back when it goes.
class Font {
public:
    // How a text is placed across its box; the values are the script's.
    enum class HorizontalAlignment : std::int32_t { Left = 0, Right = 1, Center = 2, Justified = 3 };
    // How a text is placed down its box.
    enum class VerticalAlignment : std::int32_t { Top = 0, Bottom = 1, Center = 2 };

    // A closed handle.
    Font();
    Font(Font const&) = delete;
    Font& operator=(Font const&) = delete;
    // Releases the font when open.
    virtual ~Font();

    // Opens the font of that name from the application's cache (see FontCache::Get), loading
    // it for the display format (null: the pictures' own) and memory kind. False after
    // MessengerError::kGeneralFailure when the handle is open already (the first font stays)
    // or there is no cache, and as FontCache::Get otherwise.
    virtual bool Open(Ravo::Omk::String const& name, Ravo::Omk::PixelFormat const* format,
        Ravo::Omk::GraphicSystem::Memory memory = Ravo::Omk::GraphicSystem::NoMemory);
    // Draws the range of the text into the box as the font places it. False after
    // MessengerError::kGeneralFailure when the handle is not open, else the font's result.
    bool DrawText(Ravo::Omk::Graphic& target, Ravo::Omk::Rect const& box, Ravo::Omk::String const& text,
        VerticalAlignment vertical, HorizontalAlignment horizontal, std::uint32_t start = 0,
        std::uint32_t count = MessengerFont::kToEnd);
    // The size of the range within the wrap size; (0, 0) after MessengerError::kGeneralFailure
    // when the handle is not open.
    Ravo::Omk::Point MeasureText(Ravo::Omk::String const& text, Ravo::Omk::Point const& wrap,
        std::uint32_t start = 0, std::uint32_t count = MessengerFont::kToEnd);

    // The font held, or null while closed.
    MessengerFont* GetFont() const { return m_font; }
    bool IsOpen() const { return m_font != nullptr; }

    // The alignment that the word names ("Left", "Right", "Center", "Justified"; "Top",
    // "Bottom", "Center"), compared without regard to case; false for another word, leaving
    // `alignment` as it was.
    static bool ParseHorizontal(SubString const& word, HorizontalAlignment& alignment);
    static bool ParseVertical(SubString const& word, VerticalAlignment& alignment);

private:
    friend class FontCache;

    MessengerFont* m_font = nullptr;
    FontCache* m_cache = nullptr;
};
