/*
 * Runs the whole launcher inside a test, on temporary drives, with a registry kept in a text file
 * and with simulated mouse input. SetUp makes the drives and the background picture, Apply then
 * puts the settings into effect, and only after that can registry values be written and the
 * launcher be run. RunLauncher feeds the test's steps to the dialog one at a time from its modal
 * idle handler. The helpers that reach the dialog go through the running application, so they work
 * only from inside such a step.
 */
#include "tests/launcher/LauncherFixture.h"

#include "launcher/LauncherApp.h"
#include "tests/support/BmpWriter.h"

#include <win32/registry.h>

#include <filesystem>

void LauncherFixture::SetUp()
{
    disc = drives.Add('D', "cdrom");
    hardDisc = drives.Add('C', "fixed");
    registryFile = drives.Root() / "registry.txt";
    // The background: 499 by 452 pixels of a gradient.
    std::vector<std::vector<std::uint32_t>> rows(452, std::vector<std::uint32_t>(499));
    for (int y = 0; y < 452; ++y) {
        // Halving keeps both parts within a byte, at most 249 and 225. The pixel at x 100, y 200
        // is 0x326440.
        for (int x = 0; x < 499; ++x)
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = static_cast<std::uint32_t>((x / 2) << 16 | (y / 2) << 8 | 0x40);
    }
    auto const bytes = Ravo::Omk::BmpFile::Stored(24, rows).Bytes();
    WriteTestFile(disc / "bitmap.bmp", std::string(bytes.begin(), bytes.end()));
}

void LauncherFixture::TearDown()
{
    afx::test::SetModalIdle({});
}

void LauncherFixture::Apply(LANGID language, std::vector<std::string> const& settings)
{
    // A line belongs to the section named last before it, so the caller's lines come at the end
    // and need a section of their own, or they would count as part of [runtime].
    drives.AddSetting("[system]");
    drives.AddSetting("module = D:\\LaunchVLD.exe");
    drives.AddSetting("current_dir = C:\\");
    drives.AddSetting("language = " + std::to_string(language));
    drives.AddSetting("[registry]");
    drives.AddSetting("file = " + registryFile.string());
    drives.AddSetting("[runtime]");
    drives.AddSetting("dir = " + (drives.Root() / "runtime").string());
    for (auto const& line : settings)
        drives.AddSetting(line);
    drives.ApplyForPrograms();
    plat::test::UseVirtualClock();
}

void LauncherFixture::SetValue(std::string const& key, std::string const& name, std::string const& text)
{
    // A failed ASSERT leaves only this function, and the calling test goes on.
    HKEY opened = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr), ERROR_SUCCESS);
    // An empty name means the default value of the key. The size includes the closing zero, as
    // REG_SZ data should.
    ASSERT_EQ(RegSetValueExA(opened, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                  reinterpret_cast<BYTE const*>(text.c_str()), static_cast<DWORD>(text.size() + 1)),
        ERROR_SUCCESS);
    RegCloseKey(opened);
}

std::optional<std::string> LauncherFixture::Value(std::string const& key, std::string const& name)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    // A value longer than 520 bytes makes the query fail and so counts as absent. The zero fill
    // ends a shorter text that was stored without its closing zero.
    char buffer[520] = {};
    DWORD size = sizeof buffer;
    LSTATUS const status = RegQueryValueExA(opened, name.empty() ? nullptr : name.c_str(), nullptr, nullptr,
        reinterpret_cast<LPBYTE>(buffer), &size);
    // Closed before the status is looked at, so the key is released on both ways out.
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return std::string(buffer);
}

void LauncherFixture::InstallStandIn(std::filesystem::path const& file, char const* standIn)
{
    std::filesystem::create_directories(file.parent_path());
    // A copy that still runs from an earlier start is unlinked, not written over.
    std::filesystem::remove(file);
    std::filesystem::copy_file(standIn, file);
}

std::size_t LauncherFixture::RunLauncher(std::vector<std::function<void()>> steps)
{
    std::size_t next = 0;
    afx::test::SetModalIdle([&] {
        if (next == steps.size())
            return false;
        // A step may run a second launcher, whose dialog takes the next steps.
        auto const& step = steps[next++];
        step();
        return true;
    });
    LauncherApp app;
    // The dialog runs to its end inside InitInstance, so all the steps are taken during this call,
    // and FALSE is the expected result even for a good run.
    EXPECT_FALSE(app.InitInstance());
    afx::test::SetModalIdle({});
    // Smaller than the number of steps when the launcher closed before all of them were taken.
    return next;
}

LauncherDialog& LauncherFixture::Dialog()
{
    // The cast is unchecked: the main window must exist and be the launcher's dialog.
    return *static_cast<LauncherDialog*>(AfxGetApp()->m_pMainWnd);
}

HWND LauncherFixture::ButtonWindow(int id)
{
    return GetDlgItem(Dialog().m_hWnd, id);
}

void LauncherFixture::Click(int id)
{
    // Aims 5 pixels inside the button's top left corner. The rectangle is in screen coordinates
    // and the input goes to the dialog window, so the point is converted first. The pointer moves
    // there before the press and release.
    RECT rect;
    GetWindowRect(ButtonWindow(id), &rect);
    POINT point { rect.left + 5, rect.top + 5 };
    ScreenToClient(Dialog().m_hWnd, &point);
    plat::test::MouseMove(Dialog().m_hWnd, point.x, point.y);
    plat::test::MouseButton(Dialog().m_hWnd, 1, true);
    plat::test::MouseButton(Dialog().m_hWnd, 1, false);
}
