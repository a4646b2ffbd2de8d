/*
 * Turns native texts such as C:\Data\x.ini into Path objects and reads the result back. Folders
 * ahead of the last name are opened into m_directory, while the last name waits unopened in
 * m_name; a text without a drive starts at the current_dir setting. The fixture therefore
 * registers the drives and settings first and then fills the memory tree behind them.
 */
#include "framework/storage/Path.h"

#include "framework/storage/Directory.h"
#include "tests/support/MemoryStorageTest.h"
#include "tests/support/TemporaryDrives.h"

#include <gtest/gtest.h>

#include <string>

namespace Ravo::Omk {
namespace {

// The machine's drive C is its first fixed drive, so it is named HD0, the drive of the
// memory engine; D is a CD-ROM drive (CD0), which no engine serves.
class NativePathToPathTest : public MemoryStorageTest {
protected:
    NativePathToPathTest()
    {
        m_drives.Add('C', "fixed");
        m_drives.Add('D', "cdrom");
        m_drives.AddSetting("[system]");
        // Base for texts without a drive: save.dat becomes HD0:/Games/save.dat.
        m_drives.AddSetting("current_dir = C:\\Games");
        m_drives.Apply();
        m_hd0->AddFolder("Data").AddFolder("Sub").AddFile("x.ini");
        m_hd0->AddFolder("Games").AddFile("save.dat");
    }

    TemporaryDrives m_drives;
};

TEST_F(NativePathToPathTest, ResolvesTheFoldersAndLeavesTheLastNamePending)
{
    struct Row {
        char const* native;
        char const* fullText;
        char const* pendingName;
        bool hasDirectory;
    };
    // A component that cannot be opened ends the walk. In Missing\x.ini the name Missing stays
    // pending below Games, whereas a:b is not taken up at all, so Data remains the pending name. A
    // lone C gives an empty path; it is not read as a file in the current folder.
    Row const rows[] = {
        {"C:\\Data\\Sub\\x.ini", "HD0:/Data/Sub/x.ini", "x.ini", true},
        {"c:/Data/Sub/x.ini", "HD0:/Data/Sub/x.ini", "x.ini", true},
        {"C:\\Data\\\\Sub\\", "HD0:/Data/Sub", "Sub", true},
        {"C:\\", "HD0", "HD0", false},
        {"save.dat", "HD0:/Games/save.dat", "save.dat", true},
        {"Missing\\x.ini", "HD0:/Games/Missing", "Missing", true},
        {"C:\\Data\\a:b\\x.ini", "HD0:/Data", "Data", true},
        {"C", "", "", false},
        {"", "", "", false},
        {"Q:\\Data", "", "", false},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.native);
        Path path = NativePathToPath(row.native);
        EXPECT_EQ(std::string(path.FullText(true, false).CStr()), row.fullText);
        EXPECT_EQ(std::string(path.m_name.CStr()), row.pendingName);
        EXPECT_EQ(path.m_directory != nullptr, row.hasDirectory);
        m_services.ClearReports();
    }
}

TEST_F(NativePathToPathTest, AVolumeThatNoEngineServesStopsAtTheDrive)
{
    Path path = NativePathToPath("D:\\Data\\x.ini");
    EXPECT_EQ(std::string(path.m_name.CStr()), "CD0");
    EXPECT_EQ(path.m_directory, nullptr);
    // Reports run from the cause outwards: no engine takes CD0, so the open fails, and the volume
    // is named last. Data and x.ini are never reached.
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoEngine, "Storage System"},
                                        {ResourceSystemError::kOpenFailed},
                                        {StorageSystemError::kVolumeOpenFailed, "CD0"}}));
}

TEST(NativePathToPathNetworkTest, ARelativeTextNeedsACurrentDriveLetter)
{
    TemporaryDrives drives;
    drives.Add('C', "fixed");
    drives.AddSetting("[system]");
    // A share has no drive letter, so a relative text has nothing to start from and the path stays
    // without name and directory.
    drives.AddSetting("current_dir = \\\\server\\share");
    drives.Apply();
    Path path = NativePathToPath("Data\\x.ini");
    EXPECT_TRUE(path.m_name.IsEmpty());
    EXPECT_EQ(path.m_directory, nullptr);
}

}
}
