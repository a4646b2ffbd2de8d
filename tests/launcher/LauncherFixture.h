#pragma once
// A launcher on a disc in drive D: (D:\LaunchVLD.exe with its background picture), a hard
// disc C:, a registry file and a runtime folder of its own, and the launcher run headless
// with a script of steps, one each time its dialog has nothing left to do.

#include "launcher/LauncherDialog.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class LauncherFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // Loads the layer's settings with the drives, the language (1031, 1033 or 1036) and
    // more lines; the registry starts empty unless values were set before.
    void Apply(LANGID language = 1033, std::vector<std::string> const& settings = {});
    // Sets a string value under HKEY_LOCAL_MACHINE (the default value for an empty name).
    void SetValue(std::string const& key, std::string const& name, std::string const& text);
    std::optional<std::string> Value(std::string const& key, std::string const& name);
    // Puts the recording stand-in (or another) at the Linux path, a file of a drive.
    void InstallStandIn(std::filesystem::path const& file, char const* standIn = VORLUND_STANDIN_RECORD);

    // Runs the launcher's InitInstance; each step runs when the dialog is idle, and the
    // dialog ends when the steps are used up. Returns how many steps ran.
    std::size_t RunLauncher(std::vector<std::function<void()>> steps);
    // The running launcher's dialog (inside a step).
    LauncherDialog& Dialog();
    HWND ButtonWindow(int id);
    // Presses and lets go of a button with the left mouse button over it.
    void Click(int id);

    TemporaryDrives drives;
    std::filesystem::path disc;
    std::filesystem::path hardDisc;
    std::filesystem::path registryFile;
};

// The installed product's registry entries: the uninstall key, the main program's
// App Paths entry with the base folder, the installed version.
inline constexpr char const* kUninstallKey
    = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{6F1C2A94-3B7E-4D85-A0C6-52E9B17D3F08}";
inline constexpr char const* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char const* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
inline constexpr char const* kUpdaterKey = "Software\\Ravo\\Ravo Kinetra\\Vorlund\\Updater";
inline constexpr char const* kVersionKey = "Software\\Ravo\\Ravo Kinetra\\Vorlund\\Version";
