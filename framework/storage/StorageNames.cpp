/*
 * Tests names and paths byte by byte without keeping any state: exact equality, fitness as a
 * single entry name, and whether one path lies inside another.
 */
#include "framework/storage/StorageNames.h"

#include "framework/core/String.h"

#include <cstring>

namespace Ravo::Omk {

namespace {

unsigned char FoldLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}

bool SameName(String const& a, String const& b)
{
    return a.Length() == b.Length() && std::memcmp(a.CStr(), b.CStr(), a.Length()) == 0;
}

bool IsSafeComponent(String const& name)
{
    std::uint32_t const length = name.Length();
    if (length == 0)
        return false;
    char const* text = name.CStr();
    for (std::uint32_t i = 0; i < length; ++i) {
        // Unsigned, so that bytes of 0x80 and above don't turn negative and fail the control
        // character test below.
        unsigned char const c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':')
            return false;
    }
    char const last = text[length - 1];
    return last != '.' && last != ' ';
}

bool IsWithinFolder(String const& path, String const& folder)
{
    std::uint32_t const folderLength = folder.Length();
    if (path.Length() < folderLength)
        return false;
    char const* p = path.CStr();
    char const* f = folder.CStr();
    for (std::uint32_t i = 0; i < folderLength; ++i) {
        if (FoldLetter(static_cast<unsigned char>(p[i])) != FoldLetter(static_cast<unsigned char>(f[i])))
            return false;
    }
    // The byte after the prefix decides: for folder "a/b", path "A/B/c" has '/' at index 3 and
    // passes, while "a/bc" has 'c' there and fails.
    return path.Length() == folderLength || p[folderLength] == '/';
}

}
