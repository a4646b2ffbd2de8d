#pragma once

#include "app/display/Bitmap.h"
#include "app/display/MessengerFont.h"
#include "engine/Fragment.h"
#include "framework/core/BasicSet.h"
#include "framework/core/BasicVector.h"
#include "framework/core/Rect.h"

#include <cstdint>
#include <memory>

// A font whose glyphs are rectangles of one picture: the key "Bitmap" names the picture (a
// bitmap value: file name, then load parameters) and each "Char = code, left, top, right,
// bottom, advance" one character, the byte of the text, its rectangle and how far the pen
// moves after it. Rectangles count from the top-left of the picture's "Rect" when the value
// gives one, else of the whole picture. Text is one line; characters without a "Char" key
// are neither drawn nor measured; the box and the alignments of DrawText are not used (the
// text starts at the box's top-left and only the target's clip rectangle cuts it).
class MessengerBitmapFont : public MessengerFont {
public:
    // One character of the font.
    struct CharDescriptor {
        std::uint8_t code = 0;
        // The glyph as the script gives it, relative to the picture's source rectangle.
        Ravo::Omk::Rect rect;
        std::int32_t advance = 0;
        // The glyph in the whole picture's coordinates, while the picture is loaded.
        Ravo::Omk::Rect moved;
    };
    // Orders descriptors by code; also compares with a bare code.
    struct CharDescriptorLess {
        using is_transparent = void;
        bool operator()(CharDescriptor const& a, CharDescriptor const& b) const { return a.code < b.code; }
        bool operator()(CharDescriptor const& a, std::uint8_t b) const { return a.code < b; }
        bool operator()(std::uint8_t a, CharDescriptor const& b) const { return a < b.code; }
    };

    // No characters, no picture.
    MessengerBitmapFont(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~MessengerBitmapFont() override;

    // "BitmapFont".
    Ravo::Omk::String const& GetClassName() const override;
    // The Messenger's Init, then "Bitmap" (required) and every "Char". False after
    // MessengerError::kGeneralFailure for a missing "Bitmap", a negative code, an advance
    // below 1, or two codes with the same low byte.
    bool Init() override;

    Ravo::Omk::Point MeasureText(Ravo::Omk::Point const& wrap, Ravo::Omk::String const& text, std::uint32_t start,
        std::uint32_t count) override;
    bool DrawText(Ravo::Omk::Graphic& target, Ravo::Omk::Rect const& box, std::int32_t vertical,
        std::int32_t horizontal, Ravo::Omk::String const& text, std::uint32_t start, std::uint32_t count) override;
    // False after MessengerError::kGeneralFailure when the picture is not loaded (and there is
    // something to draw).
    bool DrawTextRange(Ravo::Omk::Graphic& target, Ravo::Omk::Point const& position, Ravo::Omk::String const& text,
        std::uint32_t start, std::uint32_t count) override;
    // Loads the picture unless loaded; false after MessengerError::kGeneralFailure when it
    // cannot be loaded.
    bool Load(Ravo::Omk::PixelFormat const* format, Ravo::Omk::GraphicSystem::Memory memory) override;
    void Unload() override;
    // Loads the picture again in the new format with the memory kind of the last Load, when
    // it is loaded.
    bool Reload(Ravo::Omk::PixelFormat const* format) override;

    // The glyph picture, or null while unloaded.
    Bitmap const* GetBitmap() const { return m_bitmap.get(); }

private:
    // Reads every "Char" key in section order.
    bool ReadChars();
    // Adds the character; false after a report when its code is there already.
    bool AddChar(CharDescriptor descriptor);
    // The glyph's rectangle in the whole picture.
    void Move(CharDescriptor& descriptor) const;

    Ravo::Omk::BasicSet<CharDescriptor, CharDescriptorLess> m_chars;
    Ravo::Omk::BasicVector<Fragment> m_bitmapValue;
    std::unique_ptr<Bitmap> m_bitmap;
    Ravo::Omk::GraphicSystem::Memory m_memory = Ravo::Omk::GraphicSystem::NoMemory;
};

// The creator of the class "BitmapFont".
Messenger* CreateMessengerBitmapFont(Ravo::Omk::String const& name, Messenger* parent, Script* script);
