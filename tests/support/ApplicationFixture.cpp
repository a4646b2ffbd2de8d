/*
 * Puts an installed title on fresh drives and then creates the application that tests start and
 * stop. The order in the constructor matters: settings are applied first, because the registry
 * values written by Install go through them. Start and Stop act on the application object held
 * here, while Run hands control to the program's own entry function and returns its exit code.
 */
#include "tests/support/ApplicationFixture.h"

#include "framework/core/Application.h"
#include "framework/core/Win32Application.h"

namespace fs = std::filesystem;

ApplicationTest::ApplicationTest()
{
    m_c = m_drives.Add('C', "fixed");
    m_game = m_c / "Game";
    m_drives.AddSetting("[runtime]");
    m_drives.AddSetting("dir = " + (m_drives.Root() / "runtime").string());
    Apply();
    EXPECT_TRUE(InstalledTitle(m_c).Install());
    m_application = std::make_unique<TestApplication>();
}

ApplicationTest::~ApplicationTest()
{
    // The application goes while the drives and their settings are still in place.
    m_application.reset();
}

void ApplicationTest::Apply()
{
    m_drives.Apply();
}

void ApplicationTest::SetRegistryValue(char const* name, std::string const& value)
{
    EXPECT_TRUE(InstalledTitle::SetRegistryValue(name, value));
}

void ApplicationTest::DeleteRegistryValue(char const* name)
{
    EXPECT_TRUE(InstalledTitle::DeleteRegistryValue(name));
}

void ApplicationTest::WriteConfig(std::string const& appLines, std::string const& startLines,
                                  std::string const& viewportLines, std::string const& moreSections)
{
    InstalledTitle(m_c).WriteConfig(appLines, startLines, viewportLines, moreSections);
}

int ApplicationTest::Run()
{
    Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
    return Ravo::Omk::RunApplication({});
}

bool ApplicationTest::Start()
{
    Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
    if (m_application->Initialise({}))
        return true;
    // The result of this Shutdown is dropped, and the caller gets false; Stop is meant for a start
    // that gave true.
    m_application->Shutdown();
    return false;
}

bool ApplicationTest::Stop()
{
    return m_application->Shutdown();
}

std::vector<std::string> ApplicationTest::Boxes() const
{
    std::vector<std::string> boxes;
    for (plat::test::ShownMessageBox const& box : plat::test::MessageBoxes())
        boxes.push_back(box.title + "|" + box.text);
    return boxes;
}
