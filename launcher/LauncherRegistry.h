#pragma once
// The launcher's registry reads, all under HKEY_LOCAL_MACHINE, each key opened for
// reading and each value read into a buffer of 520 bytes.

#include <mfc/afx.h>

#include <optional>

// Whether the key opens for reading.
bool KeyExists(CString const& key);
// A string value (the key's default value for a null or empty name); nothing when the
// key or the value cannot be read or the value does not fit the buffer.
std::optional<CString> ReadValue(CString const& key, LPCSTR value);
// Deletes the value when it can be read, opening the key with the rights to read and to
// set values; false when there was nothing to delete or it could not be deleted.
bool DeleteValueIfPresent(CString const& key, LPCSTR value);
// The leading decimal digits of a text as an unsigned 32-bit number (0 when there are none;
// digits beyond 4294967295 keep that value).
DWORD LeadingNumber(CString const& text);
