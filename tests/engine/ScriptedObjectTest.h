#pragma once

#include "engine/Fragment.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "tests/engine/ConfigFileTest.h"
#include "tests/engine/TestMessengerApplication.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Tests of objects made from scripts: script files in HD0:/Data, which the test application
// finds by their bare names and caches, so that one file is always one Script.
class ScriptedObjectTest : public ConfigFileTest {
protected:
    ScriptedObjectTest() { StartApplication(); }

    // A new application with an empty script cache; the old one goes with its objects.
    void StartApplication()
    {
        m_application.reset();
        m_application = std::make_unique<TestMessengerApplication>();
        m_application->SetFolder("", "HD0:/Data");
    }

    // Writes the file and returns its Script from the application, or null.
    Script* Load(char const* name, std::string const& text)
    {
        Put(name, text);
        return m_application->GetScript(Fragment(Ravo::Omk::String(name)), false);
    }

    // The context item of a script in HD0:/Data: its full path in double quotes.
    static std::string PathItem(char const* name) { return "\"HD0:/Data/" + std::string(name) + "\""; }

    std::unique_ptr<TestMessengerApplication> m_application;
};

// Registers a class for as long as it exists.
class ScopedClass {
public:
    ScopedClass(char const* name, MessengerCreator creator)
        : m_name(name)
    {
        EXPECT_TRUE(MessengerFactory::Register(m_name, creator)) << name;
    }
    ScopedClass(ScopedClass const&) = delete;
    ScopedClass& operator=(ScopedClass const&) = delete;
    ~ScopedClass() { EXPECT_TRUE(MessengerFactory::Unregister(m_name)) << m_name.CStr(); }

private:
    Ravo::Omk::String m_name;
};
