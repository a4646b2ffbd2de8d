#pragma once
// The multimedia application on fresh drives, with the installed title of the kit.

#include "tests/support/ApplicationKit.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ApplicationTest : public testing::Test {
protected:
    ApplicationTest();
    ~ApplicationTest() override;

    // Loads the drive table and the settings; the registry is written after.
    void Apply();
    // Sets a value of the product's "System" key.
    void SetRegistryValue(char const* name, std::string const& value);
    void DeleteRegistryValue(char const* name);
    // The configuration script with the lines added to its section "App" and to the start
    // screen's section (CRLF lines), the viewport's section (empty: the "SpyViewport") and more
    // sections at the end. The start screen stays until an "OpenAction" moves on to the end
    // screen with Progress(0).
    void WriteConfig(std::string const& appLines = {}, std::string const& startLines = {},
                     std::string const& viewportLines = {}, std::string const& moreSections = {});

    // Runs the application as the program entry does; its exit code.
    int Run();
    // Initialise as the entry does; Shutdown after. A start that fails is shut down at
    // once, as the entry does, and gives false.
    bool Start();
    bool Stop();

    // The boxes shown since Apply, as "title|text".
    std::vector<std::string> Boxes() const;

    TemporaryDrives m_drives;
    std::filesystem::path m_c;
    std::filesystem::path m_game;
    std::unique_ptr<TestApplication> m_application;
};
