/*
 * Translates a Windows path text into a Path. The drive letter is exchanged for a volume name,
 * then the folders are fed one by one to Path::Parse, which opens the pending name and leaves the
 * new one pending. The walk stops at the first component that fails and returns what was reached.
 */
#include "framework/storage/Path.h"

#include "framework/core/DriveLetterToVolumeName.h"

#include <win32/kernel.h>

namespace Ravo::Omk {

namespace {

char const kNativeSeparators[] = "\\/";

bool EndsInSeparator(String const& text)
{
    // The search starts at the last character, so only that one is tested; the empty check keeps
    // Length() - 1 from wrapping.
    return !text.IsEmpty() && text.FindFirstOf(kNativeSeparators, text.Length() - 1) != String::kNotFound;
}

}

Path NativePathToPath(String const& native)
{
    if (native.Length() < 2)
        return Path();
    String text;
    if (native.At(1) == ':') {
        text = native;
    } else {
        // Relative to the current directory, which must name a drive (not a network path).
        char current[MAX_PATH] = {};
        DWORD const length = GetCurrentDirectoryA(MAX_PATH, current);
        // GetCurrentDirectoryA returns 0 on failure and the needed size when the buffer is too
        // small, so both bounds are tested.
        if (length < 2 || length >= MAX_PATH || current[1] != ':')
            return Path();
        text.AssignBounded(current, length);
        // A drive's root, such as "C:\", already ends in a separator; other folders do not.
        if (!EndsInSeparator(text))
            text += '\\';
        text += native;
    }

    String const volume = DriveLetterToVolumeName(text.At(0));
    if (volume.IsEmpty())
        return Path();
    Path path;
    path.Parse(volume);

    std::uint32_t const first = text.FindFirstOf(kNativeSeparators);
    text = first < text.Length() ? text.Substr(first + 1) : String();
    while (!text.IsEmpty()) {
        std::uint32_t const end = text.FindFirstOf(kNativeSeparators);
        String const component = text.Substr(0, end);
        // A ':' would make Parse read the component as a volume and drop the folders so far.
        if (component.Find(":") != String::kNotFound)
            break;
        // An empty component, as in "a\\\\b", does no harm: Parse leaves the path as it is for an
        // empty text.
        if (!path.Parse(component) || end >= text.Length())
            break;
        text = text.Substr(end + 1);
    }
    return path;
}

}
