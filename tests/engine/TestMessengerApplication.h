#pragma once

#include "engine/MessengerApplication.h"
#include "tests/support/FolderFiles.h"

#include <string>
#include <vector>

// A MessengerApplication whose file finder looks a name up in folders given by the test:
// the location argument (as «CD» in «Common.ini(CD)») picks a folder by its key, no argument
// picks the folder of the key "". A missing file is reported as
// MessengerError::kGeneralFailure with the name.
class TestMessengerApplication : public MessengerApplication {
public:
    explicit TestMessengerApplication(char const* name = "Title")
        : MessengerApplication(Ravo::Omk::String(name))
    {
    }

    // The folder (a path text such as «HD0:/Scripts») for a location argument.
    void SetFolder(std::string const& location, std::string const& folder) { m_files.SetFolder(location, folder); }

    bool FindFile(Fragment const& name, Ravo::Omk::Path& path) override { return m_files.Find(name, path); }

private:
    FolderFiles m_files;

public:
    // "name|location" for every FindFile call.
    std::vector<std::string>& requests = m_files.requests;
};
