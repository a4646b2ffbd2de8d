/*
 * Maps host paths to storage paths by comparing two views of the current folder, the platform's
 * and the host's. Locate must succeed first: it sets the drive letter, the volume name and the
 * host folder that stands for the drive's root. ToStoragePath then normalises a path, takes it
 * relative to that folder, checks each name and puts the volume in front. The comparison goes by
 * names alone, so links are not resolved.
 */
#include "tools/zobrtool/HostPaths.h"

#include "framework/core/DriveLetterToVolumeName.h"
#include "framework/core/String.h"
#include "framework/storage/Path.h"

#include <win32/kernel.h>

#include <string_view>
#include <vector>

namespace ZobrTool {

using namespace Ravo::Omk;
namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// A name that the platform's file calls refuse, or that a storage path would read as a volume.
bool IsStorableName(std::string const& name)
{
    for (char const c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"|?*\\").find(c) != std::string_view::npos)
            return false;
    }
    return true;
}

bool IsAscii(std::string const& text)
{
    for (char const c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

}

bool HostPaths::Locate(std::string& why)
{
    char current[MAX_PATH] = {};
    DWORD const length = GetCurrentDirectoryA(MAX_PATH, current);
    // The call returns 0 on failure and the size it needs when the buffer is too small, so both
    // ends of the range are refused before current is read.
    if (length < 2 || length >= MAX_PATH || current[1] != ':') {
        why = "the current folder lies on no drive of the platform's drive table "
              "(run the tool through tools/zobr, or name a settings file with such a drive in VORLUND_PLATFORM)";
        return false;
    }
    m_letter = current[0];
    m_volume = DriveLetterToVolumeName(m_letter).CStr();
    if (m_volume.empty()) {
        why = std::string("the current drive ") + m_letter + ": has no volume name";
        return false;
    }

    // The platform's current folder is the host's, less the drive's folder; so the drive's
    // folder is the host's current folder less as many folders as the platform's names.
    std::size_t below = 0;
    std::string_view rest(current + 2, length - 2);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (!IsSeparator(rest[i]) && (i == 0 || IsSeparator(rest[i - 1])))
            ++below;
    }
    std::error_code error;
    fs::path folder = fs::current_path(error);
    if (error) {
        why = "the current folder cannot be read: " + error.message();
        return false;
    }
    std::vector<fs::path> names(folder.begin(), folder.end());
    // The host's root counts as one of the names, and at least one must remain. With /home/u/a/b
    // (five names) and 2 below, the drive's folder becomes /home/u.
    if (names.size() <= below) {
        why = "the current folder does not match the platform's current folder";
        return false;
    }
    m_folder.clear();
    for (std::size_t i = 0; i + below < names.size(); ++i)
        m_folder /= names[i];
    return true;
}

fs::path HostPaths::Normal(std::string const& hostPath)
{
    std::error_code error;
    fs::path path = fs::absolute(fs::path(hostPath), error).lexically_normal();
    // A trailing separator leaves an empty last name: /a/b/ becomes /a/b. The root has no filename
    // either and must stay as it is.
    if (!path.has_filename() && path.has_parent_path() && path != path.root_path())
        path = path.parent_path();
    return path;
}

bool HostPaths::ToStoragePath(std::string const& hostPath, Path& path, std::string& why) const
{
    if (hostPath.empty()) {
        why = "an empty path";
        return false;
    }
    fs::path const relative = Normal(hostPath).lexically_relative(m_folder);
    // The result is empty when the roots differ, and starts with .. when the path leaves the
    // drive's folder: /home/x seen from /home/u is ../x.
    if (relative.empty() || *relative.begin() == "..") {
        why = "lies outside the drive " + std::string(1, m_letter) + ": (the host folder " + m_folder.string() + ")";
        return false;
    }
    if (relative == ".") {
        why = "is the root folder of the drive";
        return false;
    }
    std::string text = m_volume + ":";
    for (fs::path const& name : relative) {
        std::string const part = name.string();
        if (!IsAscii(part)) {
            why = "holds characters outside ASCII, which the tool does not pass to the drive";
            return false;
        }
        // Checked name by name, before joining, because the colon and slashes added here have a
        // meaning of their own in the storage path.
        if (!IsStorableName(part)) {
            why = "holds a name that files on the drive cannot have (\"" + part + "\")";
            return false;
        }
        text += "/" + part;
    }
    if (!path.Parse(String(text.c_str()))) {
        why = "lies in a folder that does not open";
        return false;
    }
    return true;
}

}
