// The default drive lies in the layer's runtime folder, which must be this user's alone.

#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

namespace fs = std::filesystem;

// Puts a different thing at the path of the runtime folder for each row of a table, applies the
// settings and checks whether drive C: appears. The row's prepare step runs before Apply, so the
// folder is already in its state when the settings take effect. Where a drive is expected, the
// folder must end with mode 0700; otherwise no C folder may exist in it.
mode_t ModeOf(fs::path const& path)
{
    struct stat status {};
    EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 0777;
}

TEST(RuntimeFolderTest, TheDefaultDriveIsMadeOnlyInAPrivateFolderOfThisUser)
{
    struct Row {
        char const* name;
        std::function<void(fs::path const&)> prepare;
        bool drive;
    };
    Row const rows[] = {
        { "missing folder", [](fs::path const&) {}, true },
        { "own folder readable by others", [](fs::path const& folder) { fs::create_directory(folder), chmod(folder.c_str(), 0755); },
            true },
        { "own folder writable by others", [](fs::path const& folder) { fs::create_directory(folder), chmod(folder.c_str(), 0777); },
            false },
        { "own folder writable by its group", [](fs::path const& folder) { fs::create_directory(folder), chmod(folder.c_str(), 0770); },
            false },
        { "link to an own folder", [](fs::path const& folder) {
             // The target is a plain folder of this user, so it is the link itself that must cause
             // the refusal.
             fs::create_directory(folder.string() + "-real");
             fs::create_directory_symlink(folder.string() + "-real", folder);
         },
            false },
        { "plain file", [](fs::path const& folder) { WriteTestFile(folder, "x"); }, false },
        { "folder of another user", [](fs::path const& folder) {
             fs::create_directory(folder);
             chmod(folder.c_str(), 0700);
             // Only a privileged test run can give a folder away; others skip this row.
             if (geteuid() == 0) {
                 // A failed ASSERT here leaves only this lambda; the row goes on and is still
                 // marked as failed.
                 ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
             }
         },
            geteuid() != 0 },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryDrives drives;
        fs::path const folder = drives.Root() / "run";
        row.prepare(folder);
        drives.AddSetting("[runtime]");
        drives.AddSetting("dir = " + folder.string());
        drives.Apply();
        EXPECT_EQ(GetDriveTypeA("C:\\"), row.drive ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR);
        if (row.drive) {
            // The row that starts with mode 0755 passes only if the folder was narrowed to 0700,
            // not merely accepted.
            EXPECT_EQ(ModeOf(folder), 0700U);
            EXPECT_TRUE(fs::is_directory(folder / "C" / "Temp"));
        } else {
            EXPECT_FALSE(fs::exists(folder / "C")) << "nothing is made in a folder that is not private";
        }
    }
}

}
