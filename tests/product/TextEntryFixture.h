#pragma once
// The text entries and lists on a control manager in memory: a 64 by 24 viewport painted
// into a 32-bit picture, the virtual clock's timers for the caret's blink, the application
// for the variables, the screen that takes what the controls send, and the bitmap font
// "Fixed": every character from 32 to 255 a yellow block of 3 by 6 pixels with an advance of
// 4, so that a text of n characters is 4n pixels wide and 6 high; and "Mixed", whose small
// letters are 4 pixels high and capitals 8.

#include "app/display/Cursor.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/FragmentParser.h"
#include "engine/MessengerFactory.h"
#include "tests/app/display/FontFixture.h"
#include "tests/engine/TestMessengerApplication.h"
#include "tests/support/MessageWatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class TextEntryTest : public FontTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 24;
    static constexpr std::uint32_t kBackground = 0x101010;
    static constexpr std::uint32_t kInk = 0xFFFF00;
    // The advance and the height of every character of "Fixed".
    static constexpr int kAdvance = 4;
    static constexpr int kLineHeight = 6;

    TextEntryTest()
    {
        m_files.Put("ink.bmp", Picture(8, 8, [](int, int) { return kInk; }));
        m_files.Put("Cursor.bmp", Picture(Cursor::kCellSize * Cursor::kSheetColumns,
            Cursor::kCellSize * Cursor::kSheetRows, [](int, int) { return 0x00FF00u; }));
        std::string fixed = "[Fixed]\r\nClass = BitmapFont\r\nBitmap = ink.bmp\r\n";
        for (int code = 32; code < 256; ++code)
            fixed += "Char = " + std::to_string(code) + ", 0, 0, 3, 6, 4\r\n";
        std::string mixed = "[Mixed]\r\nClass = BitmapFont\r\nBitmap = ink.bmp\r\n";
        for (int code = 'a'; code <= 'z'; ++code)
            mixed += "Char = " + std::to_string(code) + ", 0, 0, 3, 4, 4\r\n";
        for (int code = 'A'; code <= 'Z'; ++code)
            mixed += "Char = " + std::to_string(code) + ", 0, 0, 3, 8, 4\r\n";
        MakeCache(fixed + "\r\n" + mixed + "\r\n");
        Ravo::Omk::PixelFormat const format = Format(Ravo::Omk::PixelFormat::kXRGB8888);
        EXPECT_TRUE(m_picture.Create(kWidth, kHeight, &format, Ravo::Omk::GraphicSystem::System,
            Ravo::Omk::kRGBColourModel, Ravo::Omk::MemoryGraphicEngine::kId));
        EXPECT_TRUE(m_back.Create(kWidth, kHeight, &format, Ravo::Omk::GraphicSystem::System,
            Ravo::Omk::kRGBColourModel, Ravo::Omk::MemoryGraphicEngine::kId));
        EXPECT_TRUE(m_manager->Init());
        m_manager->GetRootControl()->SetRectangle(Ravo::Omk::Rect(0, 0, kWidth, kHeight));
        EXPECT_TRUE(m_manager->DisplayChanged(format));
        auto cursor = std::make_unique<Cursor>(m_back);
        EXPECT_TRUE(cursor->Init(Fragment(Ravo::Omk::String("Cursor.bmp")), 40));
        m_manager->SetCursorObject(std::move(cursor));
        EXPECT_TRUE(m_screen->Init());
    }

    ~TextEntryTest() override
    {
        m_screen.reset();
        m_manager.reset();
    }

    // Writes a new script of the screen with the sections given (scripts are loaded once
    // per file name, so each is a file of its own).
    void Screen(std::string const& sections)
    {
        std::string const name = "screen" + std::to_string(++m_scripts) + ".ini";
        m_files.Put(name.c_str(), sections);
        m_script = m_display.GetScript(Fragment(Ravo::Omk::String(name.c_str())), false);
        ASSERT_NE(m_script, nullptr);
    }

    // The control of that section under the screen, attached to the root; null when the
    // creation or the attach fails.
    template <class Control>
    Control* Make(char const* name)
    {
        Messenger* const made = MessengerFactory::CreateFromScript(name, m_screen.get(), m_script);
        auto* const control = dynamic_cast<Control*>(made);
        if (control == nullptr || !control->Attach(m_manager->GetRootControl(), nullptr)) {
            delete made;
            return nullptr;
        }
        return control;
    }

    bool Send(Messenger& control, std::string const& text)
    {
        Ravo::Omk::BasicVector<Fragment> messages;
        EXPECT_TRUE(ParseFragments(Ravo::Omk::String(text.c_str()), messages)) << text;
        return control.HandleMessage(messages.front(), m_screen.get());
    }

    // A press and release of the button at the viewport point.
    void Click(Ravo::Omk::Point const& point, std::uint32_t button = 0)
    {
        m_manager->MouseMoved(point);
        m_manager->MouseButton(point, button, true, false);
        m_manager->MouseButton(point, button, false, false);
    }

    // Paints the whole viewport afresh over the background.
    void Paint()
    {
        auto& memory = Memory();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                memory.SetPixelAt(x, y, kBackground);
        m_manager->Invalidate(nullptr);
        Ravo::Omk::Rect bounds;
        m_manager->Paint(&m_picture, bounds);
    }

    std::uint32_t PixelAt(int x, int y) { return Memory().PixelAt(x, y) & 0xFFFFFF; }

    void SetVariable(char const* section, char const* key, std::string const& value)
    {
        ASSERT_TRUE(m_application.GetVariables().SetValue(
            Ravo::Omk::String(section), Ravo::Omk::String(key), Ravo::Omk::String(value.c_str())));
    }

    std::string Variable(char const* section, char const* key)
    {
        Ravo::Omk::String value;
        if (!m_application.GetVariables().GetValue(Ravo::Omk::String(section), Ravo::Omk::String(key), value))
            return "(none)";
        return value.CStr();
    }

    Ravo::Omk::MemoryGraphicHandle& Memory()
    {
        return *dynamic_cast<Ravo::Omk::MemoryGraphicHandle*>(m_picture.GetGraphicHandle());
    }

    TestMessengerApplication m_application;
    std::unique_ptr<Ravo::Omk::MessageWatcher> m_screen = std::make_unique<Ravo::Omk::MessageWatcher>("Screen");
    Ravo::Omk::Graphic m_picture;
    Ravo::Omk::Graphic m_back;
    std::unique_ptr<GraphicalControlManager> m_manager
        = std::make_unique<GraphicalControlManager>(Ravo::Omk::String("Viewport"), nullptr, nullptr);
    Script* m_script = nullptr;
    int m_scripts = 0;
};
