#pragma once
// The screen test kit for the product's controls: the application started with an empty
// start screen and the sections of the test in its configuration script, the controls made
// from those sections under a screen that records what they send ("Screen", a Messenger
// without a parent), attached to the viewport's root. Pictures are written into the game
// folder as 24-bit BMP files of one colour.

#include "app/display/GraphicalControl.h"
#include "engine/Fragment.h"
#include "engine/FragmentParser.h"
#include "engine/MessengerFactory.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/MessageWatcher.h"
#include "tests/support/ScreenFixture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ProductScreenTest : public ScreenTest {
protected:
    ~ProductScreenTest() override { m_made.clear(); }

    // A picture of the size in one colour (0xRRGGBB) as the game file.
    void WritePicture(char const* name, int width, int height, std::uint32_t rgb) const
    {
        std::vector<std::vector<std::uint32_t>> const rows(
            std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), rgb));
        WriteGameFile(name, Ravo::Omk::BmpFile::Stored(24, rows).Bytes());
    }

    // Starts the application with the sections (CRLF lines) beside an empty start screen.
    bool StartWith(std::string const& sections) { return StartScreen({}, sections) && m_screen.Init(); }

    // The control of the section made under the screen and attached to the root; null (with a
    // failure) when it cannot be made or attached. The test keeps it until Finish.
    template <class T>
    T* Make(char const* section)
    {
        Script* const script = m_application->GetScript(Fragment(Ravo::Omk::String("config.ini")), false);
        std::unique_ptr<Messenger> made(MessengerFactory::CreateFromScript(Ravo::Omk::String(section), &m_screen, script));
        auto* const control = dynamic_cast<T*>(made.get());
        if (control == nullptr) {
            ADD_FAILURE() << section << " is not made";
            return nullptr;
        }
        if (!control->Attach(Viewport().GetRootControl(), nullptr)) {
            ADD_FAILURE() << section << " is not attached";
            return nullptr;
        }
        m_made.push_back(std::move(made));
        return control;
    }

    // Handles the message as the script writes it, sent by the screen.
    bool Send(Messenger& control, char const* text)
    {
        Ravo::Omk::BasicVector<Fragment> messages;
        EXPECT_TRUE(ParseFragments(Ravo::Omk::String(text), messages)) << text;
        return control.HandleMessage(messages.front(), &m_screen);
    }

    // The variable's text in the section, empty when it is missing.
    std::string Variable(char const* section, char const* key)
    {
        Ravo::Omk::String value;
        m_screen.GetVar(Ravo::Omk::String(section), Ravo::Omk::String(key), value);
        return value.CStr();
    }

    // Deletes the controls made, then stops the application.
    bool Finish()
    {
        m_made.clear();
        return Stop();
    }

    Ravo::Omk::MessageWatcher m_screen;
    std::vector<std::unique_ptr<Messenger>> m_made;
};
