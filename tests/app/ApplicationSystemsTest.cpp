#include "app/ApplicationSystems.h"

#include "app/MultimediaApplicationError.h"
#include "framework/core/Application.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "tests/support/TemporaryDrives.h"
#include "tests/support/TestServices.h"

#include <win32/user.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using namespace Ravo::Omk;

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x400000);

// Drive C with or without its temporary folder, the Win32 hook and the main window's class,
// as the application has them when it makes the media systems.
class ApplicationSystemsTest : public ::testing::Test {
protected:
    void Start(bool temporaryFolder)
    {
        m_c = m_drives.Add('C', "fixed");
        if (temporaryFolder)
            fs::create_directories(m_c / "Temp");
        m_drives.Apply();
        ASSERT_TRUE(Win32EngineHook::Install(kInstance));
        ASSERT_TRUE(Win32EngineHook::RegisterWindowClass(String("Quiltrix Window Class"), CS_VREDRAW | CS_HREDRAW,
            nullptr, nullptr, nullptr, nullptr, String()));
    }

    // Media made on systems made: the movie hook fails, and what was made is taken down.
    void ExpectTheMovieHookToFail()
    {
        ApplicationSystems systems;
        ASSERT_TRUE(systems.CreateSystems());
        EXPECT_FALSE(systems.CreateMedia(kInstance, String("Showcase")));
        ASSERT_FALSE(m_services.Reports().empty());
        EXPECT_EQ(m_services.Reports().back().code, ApplicationError::kEngineHookFailed);
        EXPECT_EQ(m_services.Reports().back().context, "QuickTime Engine Hook");
        EXPECT_EQ(QuickTimeEngineHook::Instance(), nullptr);
        m_services.ClearReports();

        EXPECT_TRUE(systems.DestroyMedia());
        EXPECT_EQ(DirectXEngineHook::Installed(), nullptr);
        EXPECT_EQ(systems.GetMainWindow(), nullptr);
        EXPECT_TRUE(systems.DestroySystems());
        EXPECT_TRUE(m_services.ReportsAre({}));
    }

    void TearDown() override
    {
        if (Win32EngineHook::Installed())
            Win32EngineHook::Uninstall();
    }

    TemporaryDrives m_drives;
    fs::path m_c;
    TestServices m_services;
};

TEST_F(ApplicationSystemsTest, EverySystemEngineAndHookIsMadeAndTakenDownAgain)
{
    Start(true);
    ApplicationSystems systems;
    ASSERT_TRUE(systems.CreateSystems());
    EXPECT_NE(systems.GetFontSystem(), nullptr);
    EXPECT_NE(systems.GetGraphicSystem(), nullptr);
    EXPECT_NE(systems.GetImageSystem(), nullptr);
    EXPECT_NE(systems.GetInputDeviceSystem(), nullptr);
    EXPECT_NE(systems.GetMovieSystem(), nullptr);
    EXPECT_NE(systems.GetSoundSystem(), nullptr);
    EXPECT_NE(systems.GetStorageSystem(), nullptr);
    EXPECT_NE(systems.GetTimerSystem(), nullptr);
    ASSERT_TRUE(systems.CreateMedia(kInstance, String("Showcase")));

    // The hidden main window is the DirectX engine's, 640 by 480 inside its frame.
    DirectXWindow* window = systems.GetMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->Handle(), nullptr);
    EXPECT_FALSE(IsWindowVisible(window->Handle()));
    RECT client {};
    GetClientRect(window->Handle(), &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
    EXPECT_NE(DirectXEngineHook::Installed(), nullptr);
    EXPECT_NE(QuickTimeEngineHook::Instance(), nullptr);
    // The keep-alive movie lies in the temporary folder under the class name.
    EXPECT_TRUE(fs::exists(m_c / "Temp" / "Showcase.mov"));
    systems.UpdateTimers();
    systems.Update();

    EXPECT_TRUE(systems.DestroyMedia());
    EXPECT_FALSE(fs::exists(m_c / "Temp" / "Showcase.mov"));
    EXPECT_EQ(QuickTimeEngineHook::Instance(), nullptr);
    EXPECT_EQ(DirectXEngineHook::Installed(), nullptr);
    EXPECT_EQ(systems.GetMainWindow(), nullptr);
    EXPECT_TRUE(systems.DestroySystems());
    EXPECT_EQ(systems.GetGraphicSystem(), nullptr);
    EXPECT_EQ(systems.GetStorageSystem(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(ApplicationSystemsTest, AFailingMovieHookIsReportedAndWhatWasMadeIsTakenDown)
{
    // No temporary folder: the keep-alive movie cannot be written.
    Start(false);
    ExpectTheMovieHookToFail();
}

TEST_F(ApplicationSystemsTest, ATemporaryFolderNameTooLongForItsBufferFailsTheMovieHook)
{
    // The keep-alive movie goes nowhere else, such as the working folder.
    m_drives.AddSetting("[system]");
    m_drives.AddSetting("current_dir = C:\\");
    m_drives.AddSetting("temp_dir = C:\\" + std::string(300, 't'));
    Start(true);
    ExpectTheMovieHookToFail();
    EXPECT_FALSE(fs::exists(m_c / "Showcase.mov"));
}

TEST_F(ApplicationSystemsTest, MediaNeedTheWin32HookAndTheMainWindowsClass)
{
    m_drives.Add('C', "fixed");
    m_drives.Apply();
    ApplicationSystems systems;
    ASSERT_TRUE(systems.CreateSystems());
    // Without the Win32 hook the DirectX hook installs, but no window can be made.
    EXPECT_FALSE(systems.CreateMedia(kInstance, String("Showcase")));
    ASSERT_FALSE(m_services.Reports().empty());
    EXPECT_EQ(m_services.Reports().back().code, MultimediaApplicationError::kNoMainWindow);
    m_services.ClearReports();
    EXPECT_TRUE(systems.DestroyMedia());
    EXPECT_EQ(DirectXEngineHook::Installed(), nullptr);
    EXPECT_TRUE(systems.DestroySystems());
}

}
