#pragma once

#include "app/display/Cursor.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/FragmentParser.h"
#include "engine/MessengerFactory.h"
#include "tests/app/display/FontFixture.h"
#include "tests/engine/TestMessengerApplication.h"
#include "tests/support/MessageWatcher.h"
#include "tests/support/PixelsEqual.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Tests of the standard controls on a screen without the application's window: the bitmap
// and font fixture's systems and files, the application (for the variables), a screen that
// takes what its controls send, and a manager whose root covers a viewport of the size
// painted into a memory picture of the display format, with the software cursor (its sheet
// "Cursor.bmp" is written here).
class ControlScreenTest : public FontTest {
protected:
    ControlScreenTest()
    {
        m_files.Put("Cursor.bmp", Picture(Cursor::kCellSize * Cursor::kSheetColumns,
            Cursor::kCellSize * Cursor::kSheetRows, [](int, int) { return 0x00FF00u; }));
    }

    ~ControlScreenTest() override
    {
        m_screen.reset();
        m_manager.reset();
    }

    // Makes the viewport of the size in the display format (a format id of PixelFormat).
    void StartScreen(int width, int height, std::uint32_t formatId)
    {
        m_width = width;
        m_height = height;
        Ravo::Omk::PixelFormat const format = Format(formatId);
        ASSERT_TRUE(m_picture.Create(std::uint32_t(width), std::uint32_t(height), &format,
            Ravo::Omk::GraphicSystem::System, Ravo::Omk::kRGBColourModel, Ravo::Omk::MemoryGraphicEngine::kId));
        ASSERT_TRUE(m_back.Create(std::uint32_t(width), std::uint32_t(height), &format,
            Ravo::Omk::GraphicSystem::System, Ravo::Omk::kRGBColourModel, Ravo::Omk::MemoryGraphicEngine::kId));
        ASSERT_TRUE(m_manager->Init());
        m_manager->GetRootControl()->SetRectangle(Ravo::Omk::Rect(0, 0, width, height));
        ASSERT_TRUE(m_manager->DisplayChanged(format));
        auto cursor = std::make_unique<Cursor>(m_back);
        ASSERT_TRUE(cursor->Init(Fragment(Ravo::Omk::String("Cursor.bmp")), 40));
        cursor->SetCursor(Cursor::Clickable);
        m_manager->SetCursorObject(std::move(cursor));
        ASSERT_TRUE(m_screen->Init());
    }

    // Writes the screen's script with the sections given.
    void Screen(std::string const& sections)
    {
        m_files.Put("screen.ini", sections);
        m_script = m_display.GetScript(Fragment(Ravo::Omk::String("screen.ini")), false);
        ASSERT_NE(m_script, nullptr);
    }

    // The control of that section under the screen, attached to the parent (the root for
    // null); null when the creation or the attach fails or it is of another class.
    template <class Control>
    Control* Make(char const* name, GraphicalControl* parent = nullptr)
    {
        auto* const control =
            dynamic_cast<Control*>(MessengerFactory::CreateFromScript(name, m_screen.get(), m_script));
        if (control == nullptr
            || !control->Attach(parent != nullptr ? parent : m_manager->GetRootControl(), nullptr))
            return nullptr;
        return control;
    }

    // The control handles the message, written in the script's syntax, from the screen.
    bool Send(Messenger& control, char const* text)
    {
        Ravo::Omk::BasicVector<Fragment> messages;
        EXPECT_TRUE(ParseFragments(Ravo::Omk::String(text), messages)) << text;
        return control.HandleMessage(messages.front(), m_screen.get());
    }

    // Paints the whole viewport afresh over the background pixel.
    void Paint(std::uint32_t background)
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                Memory().SetPixelAt(x, y, background);
        m_manager->Invalidate(nullptr);
        Ravo::Omk::Rect bounds;
        m_manager->Paint(&m_picture, bounds);
    }

    // Whether anything waits to be repainted; paints it away.
    bool Dirty()
    {
        bool const dirty = !m_manager->GetDirtyRegion().IsEmpty();
        Ravo::Omk::Rect bounds;
        m_manager->Paint(&m_picture, bounds);
        return dirty;
    }

    // The painted picture equals the pixels of the expected one (row by row, 32-bit values).
    ::testing::AssertionResult PictureIs(std::vector<std::uint32_t> const& expected)
    {
        Ravo::Omk::PixelRows const actual{Memory().Row(0), m_width, m_height, 4, Memory().RowPitch()};
        Ravo::Omk::PixelRows const wanted{
            reinterpret_cast<std::uint8_t const*>(expected.data()), m_width, m_height, 4, m_width * 4};
        return Ravo::Omk::PixelsEqual(actual, wanted);
    }

    Ravo::Omk::MemoryGraphicHandle& Memory()
    {
        return *dynamic_cast<Ravo::Omk::MemoryGraphicHandle*>(m_picture.GetGraphicHandle());
    }

    TestMessengerApplication m_application;
    std::unique_ptr<Ravo::Omk::MessageWatcher> m_screen = std::make_unique<Ravo::Omk::MessageWatcher>("Screen");
    Ravo::Omk::Graphic m_picture;
    Ravo::Omk::Graphic m_back;
    std::unique_ptr<GraphicalControlManager> m_manager =
        std::make_unique<GraphicalControlManager>(Ravo::Omk::String("Viewport"), nullptr, nullptr);
    Script* m_script = nullptr;
    int m_width = 0;
    int m_height = 0;
};
