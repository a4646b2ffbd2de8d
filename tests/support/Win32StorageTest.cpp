/*
 * Sets up three temporary drives, a storage system with the Win32 engine and the engine hook for
 * each test, and takes them down again. ApplyDrives joins the drive table to the hook, and the
 * report helpers check what the services recorded.
 */
#include "tests/support/Win32StorageTest.h"

#include "framework/core/Win32EngineHook.h"
#include "framework/storage/Path.h"

#include <sstream>

namespace Ravo::Omk {

Win32StorageTest::Win32StorageTest()
{
    m_c = m_drives.Add('C', "fixed");
    m_d = m_drives.Add('D', "cdrom");
    m_e = m_drives.Add('E', "fixed");
    // The drives and the hook are in place before the engine is created, so it starts on the
    // machine that the test describes.
    ApplyDrives();
    m_system = CreateStorageSystem(nullptr);
    m_engine = CreateWin32StorageEngine(nullptr);
    if (!m_system || !m_engine || !m_system->AddEngine(m_engine))
        ADD_FAILURE() << "the test's storage system could not be made";
    m_services.SetStorageSystem(m_system);
}

Win32StorageTest::~Win32StorageTest()
{
    if (m_system)
        DestroyResourceSystem(m_system);
    m_services.SetStorageSystem(nullptr);
    if (Win32EngineHook::Installed())
        Win32EngineHook::Uninstall();
}

void Win32StorageTest::ApplyDrives()
{
    m_drives.Apply();
    // A hook from an earlier call is removed first, because this method runs again whenever a test
    // changes its drives.
    if (Win32EngineHook::Installed())
        Win32EngineHook::Uninstall();
    if (!Win32EngineHook::Install(reinterpret_cast<HINSTANCE>(0x400000)))
        ADD_FAILURE() << "the Win32 engine hook could not be installed";
}

Path Win32StorageTest::ParsedPath(char const* text)
{
    Path path;
    EXPECT_TRUE(path.Parse(text)) << text;
    return path;
}

::testing::AssertionResult Win32StorageTest::TakeCause(RecordedReport const& expected)
{
    // This is a copy, so the reports can still be compared and printed after the services forget
    // them, which happens on failure too.
    std::vector<RecordedReport> const reports = m_services.Reports();
    m_services.ClearReports();
    if (!reports.empty() && reports.front() == expected)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "expected the cause ";
    PrintTo(expected, &out);
    out << ", reported:";
    for (RecordedReport const& report : reports) {
        out << "\n  ";
        PrintTo(report, &out);
    }
    return ::testing::AssertionFailure() << out.str();
}

::testing::AssertionResult Win32StorageTest::NoReports() const
{
    return m_services.ReportsAre({});
}

}
