#pragma once

#include "app/display/Font.h"
#include "app/display/FontCache.h"
#include "engine/Fragment.h"
#include "engine/MessengerFactory.h"
#include "tests/app/display/BitmapFixture.h"

#include <memory>
#include <string>

// Tests of the script fonts: the bitmap fixture's systems and files, and a font cache made
// from the script "fonts.ini", installed as the application's.
class FontTest : public BitmapTest {
protected:
    FontTest() { m_display.SetFontCache(nullptr); }
    ~FontTest() override
    {
        m_display.SetFontCache(nullptr);
        m_fonts.reset();
    }

    // Writes "fonts.ini" (section "Fonts" of class FontCache first) and makes the cache of it.
    void MakeCache(std::string const& sections)
    {
        m_files.Put("fonts.ini", "[Fonts]\r\nClass = FontCache\r\n\r\n" + sections);
        Script* const script = m_display.GetScript(Fragment(Ravo::Omk::String("fonts.ini")), false);
        ASSERT_NE(script, nullptr);
        m_fonts.reset(dynamic_cast<FontCache*>(MessengerFactory::CreateFromScript("Fonts", nullptr, script)));
        ASSERT_NE(m_fonts, nullptr);
        m_display.SetFontCache(m_fonts.get());
    }

    std::unique_ptr<FontCache> m_fonts;
};
