#pragma once

#include "app/display/MessengerFont.h"
#include "engine/Messenger.h"
#include "framework/core/BasicMap.h"
#include "framework/graphics/GraphicSystem.h"

#include <cstdint>
#include <memory>

class Font;

namespace Ravo::Omk {
class PixelFormat;
}

// The application's one cache of script fonts: it creates each font once, on its first use,
// from the section of its own script that bears the font's name, counts the Font handles that
// use it, loads it for the first and unloads it after the last. Names are compared exactly,
// byte for byte: two spellings of one section that differ in letter case make two font
// objects. Its script class "FontCache" has no keys.
class FontCache : public Messenger {
public:
    FontCache(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Deletes every cached font, in use or not.
    ~FontCache() override;

    // "FontCache".
    Ravo::Omk::String const& GetClassName() const override;

    // Creates the font of that name without loading it, so that its keys are read and
    // checked; false after MessengerError::kGeneralFailure when it cannot be created.
    virtual bool Preload(Ravo::Omk::String const& name);
    // Reloads every cached font for the display format, in name order, stopping with false at
    // the first that fails (the later ones keep their old resources).
    virtual bool ReloadAll(Ravo::Omk::PixelFormat const* format);
    // Opens the closed handle on the font of that name: created on first use (a section whose
    // class is no font kind is created, deleted again and refused), counted, and unless
    // `noLoad` loaded, whatever the load answers (each kind reports its own failures). False
    // after MessengerError::kGeneralFailure without a script or a font.
    virtual bool Get(Ravo::Omk::String const& name, Font& handle, Ravo::Omk::PixelFormat const* format,
        Ravo::Omk::GraphicSystem::Memory memory, bool noLoad);
    // Gives back one reference on the font; the last one unloads it (it stays cached).
    virtual void Release(MessengerFont* font);

    // The number of handles open on the font of that name; -1 when it is not cached.
    std::int32_t UseCount(Ravo::Omk::String const& name) const;

private:
    // Orders names by their bytes.
    struct ExactLess {
        bool operator()(Ravo::Omk::String const& a, Ravo::Omk::String const& b) const noexcept
        {
            return a.Compare(b) < 0;
        }
    };
    struct Record {
        std::unique_ptr<MessengerFont> font;
        std::int32_t count = 0;
    };

    Ravo::Omk::BasicMap<Ravo::Omk::String, Record, ExactLess> m_fonts;
};

// The creator of the class "FontCache".
Messenger* CreateFontCache(Ravo::Omk::String const& name, Messenger* parent, Script* script);
