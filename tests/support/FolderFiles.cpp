/*
 * Turns a name fragment and its first child, the location, into a path in the folder set for that
 * location, and accepts it only if the directory has the file. An unknown location ends in the
 * same report as a missing file.
 */
#include "tests/support/FolderFiles.h"

#include "engine/Fragment.h"
#include "engine/MessengerError.h"
#include "framework/core/Error.h"
#include "framework/storage/Directory.h"
#include "framework/storage/Path.h"

bool FolderFiles::Find(Fragment const& name, Ravo::Omk::Path& path)
{
    std::string const text(name.Text().Data(), name.Text().Length());
    std::string location;
    if (!name.Children().empty())
        location.assign(name.Children().front().Text().Data(), name.Children().front().Text().Length());
    // Noted before the lookup, so failed requests are listed too: «Common.ini(CD)» gives
    // "Common.ini|CD".
    requests.push_back(text + "|" + location);
    auto const folder = m_folders.find(location);
    Ravo::Omk::Path found;
    if (folder != m_folders.end() && found.Parse(Ravo::Omk::String((folder->second + "/" + text).c_str()))
        && found.m_directory != nullptr && found.m_directory->HasFile(found.m_name)) {
        // The lookup works on a local path, which keeps the caller's unchanged on failure.
        path = found;
        return true;
    }
    return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure, Ravo::Omk::String(text.c_str()));
}
