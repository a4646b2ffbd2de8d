/*
 * Looks up and deletes values under HKEY_LOCAL_MACHINE and parses numbers from text. Each registry
 * function opens its key afresh and closes it before returning, so no handle outlives a call.
 * Failures come back as false or nothing, without the error code.
 */
#include "launcher/LauncherRegistry.h"

#include <win32/registry.h>

#include <limits>

namespace {

constexpr DWORD kValueBuffer = 520;

}

bool KeyExists(CString const& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

std::optional<CString> ReadValue(CString const& key, LPCSTR value)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return std::nullopt;
    char buffer[kValueBuffer] = {};
    DWORD size = kValueBuffer;
    DWORD type = REG_NONE;
    LSTATUS const status = RegQueryValueExA(opened, value, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
    RegCloseKey(opened);
    // Only REG_SZ counts: a REG_EXPAND_SZ value gives nothing.
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    // The text ends at its first NUL, and within the buffer.
    buffer[kValueBuffer - 1] = '\0';
    return CString(buffer);
}

bool DeleteValueIfPresent(CString const& key, LPCSTR value)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &opened) != ERROR_SUCCESS)
        return false;
    char buffer[kValueBuffer] = {};
    DWORD size = kValueBuffer;
    bool deleted = false;
    // The type is not asked for, so a value that ReadValue turns down for its type can still be
    // deleted here.
    if (RegQueryValueExA(opened, value, nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer), &size) == ERROR_SUCCESS)
        deleted = RegDeleteValueA(opened, value) == ERROR_SUCCESS;
    RegCloseKey(opened);
    return deleted;
}

DWORD LeadingNumber(CString const& text)
{
    constexpr DWORD kMost = std::numeric_limits<DWORD>::max();
    DWORD number = 0;
    for (char const* at = text; *at >= '0' && *at <= '9'; ++at) {
        DWORD const digit = static_cast<DWORD>(*at - '0');
        // The test comes before the multiplication, which could wrap. At 429496729 a digit 5 still
        // gives 4294967295; a 6 lowers the limit to 429496728, so the result is kMost.
        number = number > (kMost - digit) / 10 ? kMost : number * 10 + digit;
    }
    return number;
}
