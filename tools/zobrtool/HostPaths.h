#pragma once

#include <filesystem>
#include <string>

namespace Ravo::Omk {
class Path;
}

namespace ZobrTool {

// Turns the host paths of the command line into paths of the storage system. They are taken
// on the platform's drive of the current folder: the drive's folder on the host is the current
// folder less the folders that the platform's current folder names below the drive's root.
// tools/zobr runs the tool with one drive on the host's root folder, so that every path is on it.
class HostPaths {
public:
    // Finds the current drive and its folder; false, with the reason in why, when the current
    // folder lies on no drive.
    bool Locate(std::string& why);

    // Parses the host path into path: every folder on the way opened, its last name pending.
    // False, with the reason in why, for a path outside the drive, the drive's root, a name
    // that the drive cannot hold or a folder on the way that does not open (reported).
    bool ToStoragePath(std::string const& hostPath, Ravo::Omk::Path& path, std::string& why) const;

    // The host path made absolute and normal, without a final separator.
    static std::filesystem::path Normal(std::string const& hostPath);

private:
    char m_letter = 0;
    std::string m_volume;
    std::filesystem::path m_folder;
};

}
