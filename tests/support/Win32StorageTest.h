#pragma once

#include "framework/storage/StorageSystem.h"
#include "framework/storage/Win32StorageEngine.h"
#include "tests/support/TemporaryDrives.h"
#include "tests/support/TestServices.h"

#include <filesystem>
#include <string>
#include <vector>

namespace Ravo::Omk {

class Path;

// A fixture whose tests run with a real storage system and the Win32 storage engine over a
// drive table of fresh temporary folders, with the recording error engine:
// C: (fixed, HD0, folder m_c), D: (CD-ROM, CD0, m_d) and E: (fixed, HD1, m_e). The Win32
// engine hook is installed, so the engine takes the Windows NT ways. A test that needs
// another machine changes m_drives and calls ApplyDrives before it opens anything. The
// storage system is destroyed after the test's own objects, closing what is left.
class Win32StorageTest : public ReportingTest {
protected:
    Win32StorageTest();
    ~Win32StorageTest() override;

    // Loads m_drives into the platform layer and installs the hook again, which then reads
    // the Windows version of the new settings.
    void ApplyDrives();
    // A path parsed from the text; the test fails when it does not parse.
    Path ParsedPath(char const* text);

    // Success when the first report is expected (the cause of a chain); forgets the reports.
    ::testing::AssertionResult TakeCause(RecordedReport const& expected);
    // Success when no report was made.
    ::testing::AssertionResult NoReports() const;

    TemporaryDrives m_drives;
    std::filesystem::path m_c;
    std::filesystem::path m_d;
    std::filesystem::path m_e;
    StorageSystem* m_system = nullptr;
    Win32StorageEngine* m_engine = nullptr;
};

}
