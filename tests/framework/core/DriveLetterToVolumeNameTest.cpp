/*
 * Checks how drive letters become volume names such as HD0, and how two wrappers around Win32
 * drive calls hand back their results in strings. The tests describe a machine in a temporary
 * drive table, apply it and then query it, so the result does not depend on the drives of the real
 * machine. Apply has to come after the last entry and before the first query.
 */
#include "framework/core/DriveLetterToVolumeName.h"
#include "framework/core/Win32Calls.h"

#include "tests/support/TemporaryDrives.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

struct Drive {
    char letter;
    char const* type;
    // False for a drive that exists but has no medium in it.
    bool media;
};

// A letter and the name it must give; an empty name means that there is no such drive.
struct Expected {
    char letter;
    char const* name;
};

struct Machine {
    char const* name;
    std::vector<Drive> drives;
    std::vector<Expected> names;
};

}

// A and B are floppies whatever their type, and B becomes FD0 when A is missing. From C on the
// type decides: fixed drives count as HD, CD drives as CD, and remote, RAM and removable drives
// together as RD. In the last machine F is therefore RD0 and G RD1, while H is HD1 after C. The
// letter may be given in either case.
TEST(DriveLetterToVolumeNameTest, NamesDrivesFromTheDriveTable)
{
    std::vector<Machine> const machines = {
        { "floppy, fixed, CD, fixed and network",
            { { 'A', "removable", true }, { 'C', "fixed", true }, { 'D', "cdrom", true }, { 'E', "fixed", true }, { 'F', "remote", true } },
            { { 'A', "FD0" }, { 'B', "" }, { 'C', "HD0" }, { 'D', "CD0" }, { 'E', "HD1" }, { 'e', "HD1" }, { 'F', "RD0" }, { 'G', "" } } },
        { "B without A is the first floppy", { { 'B', "removable", true }, { 'C', "fixed", true } },
            { { 'B', "FD0" }, { 'b', "FD0" }, { 'A', "" }, { 'C', "HD0" } } },
        { "two floppies, whatever their type", { { 'A', "fixed", true }, { 'B', "cdrom", true }, { 'C', "fixed", true } },
            { { 'A', "FD0" }, { 'B', "FD1" }, { 'C', "HD0" } } },
        { "each kind counts on its own; an empty drive still counts",
            { { 'C', "fixed", true }, { 'D', "cdrom", false }, { 'E', "cdrom", true }, { 'F', "ramdisk", true }, { 'G', "removable", true },
                { 'H', "fixed", true } },
            { { 'D', "CD0" }, { 'E', "CD1" }, { 'F', "RD0" }, { 'G', "RD1" }, { 'H', "HD1" } } },
    };
    for (auto const& machine : machines) {
        SCOPED_TRACE(machine.name);
        // A new table for each machine, so no drive of the one before is counted.
        TemporaryDrives table;
        for (auto const& drive : machine.drives) {
            if (drive.media)
                table.Add(drive.letter, drive.type);
            else
                table.AddEmpty(drive.letter, drive.type);
        }
        table.Apply();
        for (auto const& expected : machine.names) {
            // The count of 1 makes a string of the single letter.
            SCOPED_TRACE(std::string(1, expected.letter));
            EXPECT_STREQ(DriveLetterToVolumeName(expected.letter).CStr(), expected.name);
        }
    }
}

TEST(Win32CallsTest, LogicalDriveStringsGiveTheLettersAndTheirCount)
{
    TemporaryDrives table;
    table.Add('A', "removable");
    table.Add('C', "fixed");
    table.AddEmpty('D', "cdrom");
    table.Apply();
    // Starts with text, so that a result merely appended to it would show.
    String drives("stale");
    EXPECT_EQ(Ravo::Win32::GetLogicalDriveStrings(drives), 3u);
    // Only the letters are returned, not root paths such as "C:\" with NULs between them, and the
    // empty drive is listed too.
    EXPECT_STREQ(drives.CStr(), "ACD");
}

TEST(Win32CallsTest, VolumeInformationComesBackInStringsAndEmptiesThemOnFailure)
{
    TemporaryDrives table;
    table.Add('C', "fixed");
    table.AddEmpty('D', "cdrom");
    // The lines that follow belong to this section, and they set a label and a serial number for
    // C.
    table.AddSetting("[drives]");
    table.AddSetting("C.label = GAMES");
    table.AddSetting("C.serial = 0x1234ABCD");
    table.Apply();
    String label;
    String fileSystem;
    DWORD serial = 0;
    // Null is passed for the two values that the test does not need.
    ASSERT_TRUE(Ravo::Win32::GetVolumeInformation(String("C:\\"), label, &serial, nullptr, nullptr, fileSystem));
    EXPECT_STREQ(label.CStr(), "GAMES");
    EXPECT_EQ(serial, 0x1234ABCDu);
    // The table sets no file system for C, so the test only asks for some name.
    EXPECT_FALSE(fileSystem.IsEmpty());
    // No media in the drive: the call fails and both strings are emptied.
    EXPECT_FALSE(Ravo::Win32::GetVolumeInformation(String("D:\\"), label, &serial, nullptr, nullptr, fileSystem));
    // Both strings still held the values of C, so their being empty shows that the failed call
    // cleared them.
    EXPECT_TRUE(label.IsEmpty());
    EXPECT_TRUE(fileSystem.IsEmpty());
}
