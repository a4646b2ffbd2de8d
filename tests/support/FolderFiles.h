#pragma once

#include <map>
#include <string>
#include <vector>

class Fragment;

namespace Ravo::Omk {
class Path;
}

// The file finder of test applications: a name fragment is looked up in the folder that the
// test names for its location argument (as «CD» in «Common.ini(CD)»; the folder of "" for a
// name without one). A missing file is reported as MessengerError::kGeneralFailure with the
// name.
class FolderFiles {
public:
    // The folder (a path text such as «HD0:/Scripts») for a location argument.
    void SetFolder(std::string const& location, std::string const& folder) { m_folders[location] = folder; }
    // The path of the file, its directory resolved and the name pending; false after the
    // report, the path unchanged, when the folder does not hold it.
    bool Find(Fragment const& name, Ravo::Omk::Path& path);

    // "name|location" for every Find, in order.
    std::vector<std::string> requests;

private:
    std::map<std::string, std::string> m_folders;
};
