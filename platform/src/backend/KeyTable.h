#pragma once
// The keyboard table: for each key the Windows virtual-key code and the DirectInput key
// number, which is also the scan code of the key messages (bit 7 marks an extended key).

#include <win32/user.h>

#include <cstddef>
#include <optional>

namespace plat::backend {

struct KeyCode {
    UINT virtualKey;
    UINT scanCode;
};

// The key with a scan code, or none for a key the table does not know.
std::optional<KeyCode> KeyForScanCode(UINT scanCode);
// How many keys the table knows.
std::size_t KeyCount();
// The scan code of the first key with the virtual-key code; 0 when none has it.
UINT ScanCodeForVirtualKey(UINT virtualKey);

}
