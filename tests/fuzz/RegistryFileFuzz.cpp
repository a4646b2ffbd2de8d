// Fuzz target of the registry file's reader. The bytes are the registry file: what the
// reader takes must be what the registry functions answer, each key opens and each value
// reads back whole (its size first, ERROR_MORE_DATA one byte short), and what the writer
// makes of the keys reads back to the same keys without a fault.

#include "core/Settings.h"
#include "registry/RegistryText.h"

#include <plat/test.h>
#include <win32/registry.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using namespace plat::registry;

[[noreturn]] void Fault(char const* what)
{
    std::fprintf(stderr, "RegistryFile fuzz fault: %s\n", what);
    std::abort();
}

bool SameKeys(Document const& a, Document const& b)
{
    if (a.keys.size() != b.keys.size())
        return false;
    for (std::size_t i = 0; i < a.keys.size(); ++i) {
        auto const& x = a.keys[i];
        auto const& y = b.keys[i];
        if (x.path != y.path || x.values.size() != y.values.size())
            return false;
        for (std::size_t j = 0; j < x.values.size(); ++j) {
            if (x.values[j].name != y.values[j].name || x.values[j].data != y.values[j].data)
                return false;
        }
    }
    return true;
}

std::filesystem::path const& RegistryPath()
{
    static std::filesystem::path const path = [] {
        auto pattern = (std::filesystem::temp_directory_path() / "vorlund-registry-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            Fault("no temporary folder");
        std::filesystem::path const file = std::filesystem::path(pattern) / "registry.txt";
        plat::test::Reset("[registry]\nfile = " + file.string() + "\n");
        return file;
    }();
    return path;
}

// A new file each time, so that the registry sees the change whatever the clock says.
void PutFile(std::string const& bytes)
{
    auto const temporary = RegistryPath().string() + ".new";
    std::ofstream(temporary, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::filesystem::rename(temporary, RegistryPath());
}

void CheckKey(Key const& key)
{
    // The reader takes the hive's name in any case.
    auto const slash = key.path.find('\\');
    HKEY const hive = plat::EqualNoCase(key.path.substr(0, slash), "HKEY_CURRENT_USER") ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    std::string const subKey = slash == std::string::npos ? std::string() : key.path.substr(slash + 1);
    HKEY opened = nullptr;
    if (RegOpenKeyExA(hive, subKey.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        Fault("a key the reader took does not open");
    for (std::size_t i = 0; i < key.values.size() && i < 16; ++i) {
        auto const& value = key.values[i];
        char const* name = value.name.empty() ? nullptr : value.name.c_str();
        DWORD size = 0;
        if (RegQueryValueExA(opened, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS || size != value.data.size() + 1)
            Fault("a value's size is not its text and the NUL");
        std::string buffer(size, '\x7F');
        DWORD shorter = size - 1;
        if (RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &shorter) != ERROR_MORE_DATA
            || shorter != size)
            Fault("a short buffer is not answered with ERROR_MORE_DATA");
        if (RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS
            || buffer != value.data + '\0')
            Fault("a value does not read back whole");
    }
    RegCloseKey(opened);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    std::string const bytes(reinterpret_cast<char const*>(data), size);
    Document const document = Parse(bytes);
    Document const again = Parse(Format(document));
    if (!again.faults.empty() || !SameKeys(document, again))
        Fault("the written keys do not read back the same");

    PutFile(bytes);
    if (plat::test::RegistryFaults() != document.faults)
        Fault("the registry reports other faults than the reader");
    for (std::size_t i = 0; i < document.keys.size() && i < 64; ++i)
        CheckKey(document.keys[i]);
    return 0;
}
