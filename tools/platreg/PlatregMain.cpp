// platreg <command> <key> [<name> [<text>]]: the layer's registry ("[registry] file" of
// the settings that VORLUND_PLATFORM names), seen through the registry functions.
//
//   get <key> [<name>]            prints the value's text (the default value without a name)
//   set <key> <name> <text>       stores the text, making the key when missing
//   delete <key> <name>           removes the value
//   create <key>                  makes the key
//
// A key is "HKEY_CURRENT_USER\..." or "HKEY_LOCAL_MACHINE\..." (or "HKCU\...",
// "HKLM\..."); the name "@" is the default value. Exit codes: 0 success, 1 failure
// (with the reason on stderr), 2 wrong usage.

#include "core/Process.h"

#include <win32/registry.h>

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kFailure = 1;
constexpr int kUsage = 2;

// The parsed key: the predefined root, and the path below it without a leading backslash, empty
// when the text names the root alone.
struct KeyName {
    HKEY hive = nullptr;
    std::string subKey;
};

// Folds ASCII letters only, so the result does not depend on the locale; bytes outside a to z must
// match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto const fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (fold(a[i]) != fold(b[i]))
            return false;
    }
    return true;
}

// Splits at the first backslash only: "HKCU\Software\X" gives HKEY_CURRENT_USER and "Software\X".
// Without a backslash, find returns npos, the whole text is compared as the root, and the sub-key
// is empty. An unknown root gives nullopt.
std::optional<KeyName> ParseKey(std::string const& text)
{
    auto const slash = text.find('\\');
    std::string_view const hive = std::string_view(text).substr(0, slash);
    KeyName key;
    if (EqualNoCase(hive, "HKEY_CURRENT_USER") || EqualNoCase(hive, "HKCU"))
        key.hive = HKEY_CURRENT_USER;
    else if (EqualNoCase(hive, "HKEY_LOCAL_MACHINE") || EqualNoCase(hive, "HKLM"))
        key.hive = HKEY_LOCAL_MACHINE;
    else
        return std::nullopt;
    key.subKey = slash == std::string::npos ? std::string() : text.substr(slash + 1);
    return key;
}

// The registry functions take a null name as the default value. Other results point into `name`,
// so the string must outlive the call that uses the pointer.
char const* ValueName(std::string const& name)
{
    return name == "@" ? nullptr : name.c_str();
}

std::string Reason(LONG error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return "not found";
    case ERROR_ACCESS_DENIED:
        return "the registry file cannot be written";
    case ERROR_REGISTRY_CORRUPT:
        return "the registry file holds lines that cannot be read";
    case ERROR_INVALID_PARAMETER:
        return "a value cannot hold a line break";
    default:
        return "error " + std::to_string(error);
    }
}

int Failed(std::string const& what, LONG error)
{
    std::cerr << "platreg: " << what << ": " << Reason(error) << "\n";
    return kFailure;
}

int Usage()
{
    std::cerr << "usage: platreg get <key> [<name>]\n"
                 "       platreg set <key> <name> <text>\n"
                 "       platreg delete <key> <name>\n"
                 "       platreg create <key>\n"
                 "A key begins with HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE (HKCU, HKLM); the name @ is the default value.\n";
    return kUsage;
}

// Each command is matched together with its exact argument count, so a known command with too few
// or too many arguments ends in the usage text like an unknown one. The registry calls form a
// chain through `error`: a step runs only while it is ERROR_SUCCESS, and the first failure is the
// one reported.
int Run(std::vector<std::string> const& arguments)
{
    if (arguments.size() < 2)
        return Usage();
    std::string const& command = arguments[0];
    auto const key = ParseKey(arguments[1]);
    if (!key) {
        std::cerr << "platreg: " << arguments[1] << ": not under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE\n";
        return kUsage;
    }
    // A missing name becomes "@", so "get <key>" reads the default value. `what` shows the name
    // only if it was given.
    std::string const name = arguments.size() > 2 ? arguments[2] : "@";
    std::string const what = arguments[1] + (arguments.size() > 2 ? " " + name : "");

    HKEY opened = nullptr;
    LONG error = ERROR_SUCCESS;
    if (command == "get" && arguments.size() <= 3) {
        error = RegOpenKeyExA(key->hive, key->subKey.c_str(), 0, KEY_QUERY_VALUE, &opened);
        // Stays 0 when the key does not open, which leaves the text below empty. Otherwise the
        // first query, without a buffer, fills in the byte count and the second fetches the data
        // into a buffer of that size.
        DWORD size = 0;
        if (error == ERROR_SUCCESS)
            error = RegQueryValueExA(opened, ValueName(name), nullptr, nullptr, nullptr, &size);
        std::string text(size, '\0');
        if (error == ERROR_SUCCESS)
            error = RegQueryValueExA(opened, ValueName(name), nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
        // Printing through c_str() stops at the first null, so the terminator stored with the
        // value does not reach the output.
        if (error == ERROR_SUCCESS)
            std::cout << text.c_str() << "\n";
    } else if (command == "set" && arguments.size() == 4) {
        error = RegCreateKeyExA(key->hive, key->subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
            nullptr, &opened, nullptr);
        std::string const& text = arguments[3];
        // The size of a REG_SZ value counts its terminator: "abc" is stored as 4 bytes, an empty
        // text as 1.
        if (error == ERROR_SUCCESS)
            error = RegSetValueExA(opened, ValueName(name), 0, REG_SZ, reinterpret_cast<BYTE const*>(text.c_str()),
                static_cast<DWORD>(text.size() + 1));
    } else if (command == "delete" && arguments.size() == 3) {
        // Opens rather than creates, so deleting from a missing key is an error and does not make
        // the key.
        error = RegOpenKeyExA(key->hive, key->subKey.c_str(), 0, KEY_SET_VALUE, &opened);
        if (error == ERROR_SUCCESS)
            error = RegDeleteValueA(opened, ValueName(name));
    } else if (command == "create" && arguments.size() == 2) {
        error = RegCreateKeyExA(key->hive, key->subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
            &opened, nullptr);
    } else {
        return Usage();
    }
    // Reached after success and failure alike: a key that opened is closed even when the query,
    // set or delete on it failed.
    if (opened != nullptr)
        RegCloseKey(opened);
    return error == ERROR_SUCCESS ? 0 : Failed(what, error);
}

}

int main(int argc, char** argv)
{
    // The registry calls in Run lie between Startup and Shutdown, so the status is kept until
    // Shutdown is done. Without arguments the vector is empty and Run returns the usage code.
    plat::Startup(argc, argv);
    int const status = Run(std::vector<std::string>(argv + 1, argv + argc));
    plat::Shutdown();
    return status;
}
