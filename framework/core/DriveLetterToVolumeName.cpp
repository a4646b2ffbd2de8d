/*
 * Turns a drive letter into a volume name by walking the machine's drive letters in order and
 * counting the drives of each kind up to the wanted one. A and B are settled first by letter
 * alone, and the type of each later drive picks the counter that numbers it.
 */
#include "framework/core/DriveLetterToVolumeName.h"

#include "framework/core/Win32Calls.h"

#include <cctype>
#include <string>

namespace Ravo::Omk {

namespace {

String Numbered(char const* kind, unsigned number)
{
    String name(kind);
    name += std::to_string(number).c_str();
    return name;
}

}

String DriveLetterToVolumeName(char letter)
{
    String drives;
    Win32::GetLogicalDriveStrings(drives);
    if (drives.IsEmpty())
        return String();
    char const wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));

    // Floppy drives are known by their letters, not by their type; B is FD1 only
    // after an A.
    std::uint32_t next = 0;
    // Without an A drive this stays 0, so B becomes FD0; after an A it is 1 and B becomes FD1.
    unsigned floppies = 0;
    if (drives.At(0) == 'A') {
        if (wanted == 'A')
            return String("FD0");
        floppies = 1;
        next = 1;
    }
    if (next < drives.Length() && drives.At(next) == 'B') {
        if (wanted == 'B')
            return Numbered("FD", floppies);
        ++next;
    }

    unsigned fixed = 0;
    unsigned compactDiscs = 0;
    unsigned others = 0;
    // Each counter advances even for drives that are not wanted. With C and E fixed and D a
    // CD-ROM, asking for 'e' passes HD0 and CD0 and returns HD1.
    for (; next < drives.Length(); ++next) {
        char const drive = drives.At(next);
        char const root[] = { static_cast<char>(std::tolower(static_cast<unsigned char>(drive))), ':', '\\', '\0' };
        String name;
        switch (Win32::GetDriveType(String(root))) {
        case DRIVE_FIXED:
            name = Numbered("HD", fixed++);
            break;
        case DRIVE_CDROM:
            name = Numbered("CD", compactDiscs++);
            break;
        case DRIVE_REMOVABLE:
        case DRIVE_REMOTE:
        case DRIVE_RAMDISK:
            name = Numbered("RD", others++);
            break;
        default:
            // Drives of unknown type or without a root are not counted.
            continue;
        }
        if (drive == wanted)
            return name;
    }
    return String();
}

}
