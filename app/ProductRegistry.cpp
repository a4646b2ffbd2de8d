/*
 * Builds one backslash-separated path from product and value, splits it at the last backslash,
 * then opens that registry key, asks for the value's size and reads it. The out text is assigned
 * only after both queries succeed, so a failure leaves it untouched.
 */
#include "app/ProductRegistry.h"

#include <win32/registry.h>

#include <vector>

using Ravo::Omk::String;

bool ReadProductRegistryValue(String const& product, String const& value, String& out, bool currentUser)
{
    if (value.IsEmpty())
        return false;
    // Product "P" with value "System\GamePath" gives the key "...\P\System" and the name
    // "GamePath"; a plain "GamePath" splits at the backslash added here, leaving the product's own
    // key.
    String const text = "Software\\Ravo Software\\Products\\" + product + "\\" + value;
    std::uint32_t const slash = text.FindLastOf("\\", String::kToEnd, 1);
    String const keyName = text.Substr(0, slash);
    String const valueName = text.Substr(slash + 1);

    HKEY key = nullptr;
    if (RegOpenKeyExA(currentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, keyName.CStr(), 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    bool read = RegQueryValueExA(key, valueName.CStr(), nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
    std::vector<char> bytes(size + 1, '\0');
    read = read && RegQueryValueExA(key, valueName.CStr(), nullptr, nullptr, reinterpret_cast<LPBYTE>(bytes.data()),
                                    &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    if (!read)
        return false;
    // The buffer holds one zero byte more than the value, so the text always ends.
    out = String(bytes.data());
    return true;
}
