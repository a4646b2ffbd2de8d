#pragma once
// The device of a drive ("\\.\X:"), opened by CreateFileA for the media controls
// of DeviceIoControl.

#include "core/HandleTable.h"

namespace plat::files {

class DriveDevice : public KernelObject {
public:
    explicit DriveDevice(char letter)
        : m_letter(letter)
    {
    }
    HandleKind Kind() const override { return HandleKind::Device; }
    char Letter() const { return m_letter; }

private:
    char m_letter;
};

// Whether a path names a device ("\\.\...").
bool IsDevicePath(char const* path);
// A handle on the device of a drive; INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND for
// anything else, the Windows 95 family's "\\.\vwin32" included.
HANDLE OpenDevice(char const* path);

}
