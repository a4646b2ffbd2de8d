#pragma once

#include "framework/core/String.h"

namespace Ravo::Omk {

// The framework's volume name of a drive of the machine: "FD0" and "FD1" for the floppy
// drives A and B, and "HD", "CD" or "RD" with a number counted per kind in drive-letter
// order for fixed, CD-ROM and other drives. The letter is compared without regard to
// case; the empty name when it is not a drive of the machine.
String DriveLetterToVolumeName(char letter);

}
