#pragma once

#include "engine/MessengerApplication.h"
#include "engine/MessengerError.h"
#include "framework/core/Error.h"
#include "framework/storage/Directory.h"
#include "framework/storage/Path.h"

#include <map>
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
    void SetFolder(std::string const& location, std::string const& folder) { m_folders[location] = folder; }

    bool FindFile(Fragment const& name, Ravo::Omk::Path& path) override
    {
        std::string const text(name.Text().Data(), name.Text().Length());
        std::string location;
        if (!name.Children().empty())
            location.assign(name.Children().front().Text().Data(), name.Children().front().Text().Length());
        requests.push_back(text + "|" + location);
        auto const folder = m_folders.find(location);
        if (folder != m_folders.end() && path.Parse(Ravo::Omk::String((folder->second + "/" + text).c_str()))
            && path.m_directory != nullptr && path.m_directory->HasFile(path.m_name))
            return true;
        return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure, Ravo::Omk::String(text.c_str()));
    }

    // "name|location" for every FindFile call.
    std::vector<std::string> requests;

private:
    std::map<std::string, std::string> m_folders;
};
