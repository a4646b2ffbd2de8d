#pragma once

#include "app/display/DisplayServices.h"
#include "framework/core/BasicMap.h"
#include "framework/core/NameLess.h"
#include "framework/core/String.h"
#include "tests/support/FolderFiles.h"

#include <memory>
#include <string>
#include <vector>

// The display services of a test, installed for the lifetime of the object: a file is looked
// up in the folder that the test names for the name's location argument (as «CD» in
// «Cursor.bmp(CD)»; the folder of "" without one), scripts and locale tables load from the
// files found and are kept by name, and the bitmap cache is the one the test sets. A missing
// file is reported as MessengerError::kGeneralFailure with the name.
class TestDisplayServices : public DisplayServices {
public:
    // Installs the services.
    TestDisplayServices();
    // Deletes the scripts and locale tables and reinstalls the services installed before.
    ~TestDisplayServices() override;

    // The folder (a path text such as «HD0:/Data») for a location argument.
    void SetFolder(std::string const& location, std::string const& folder) { m_files.SetFolder(location, folder); }
    // The cache that GetBitmapCache returns (not owned; null for none).
    void SetBitmapCache(BitmapCache* cache) { m_bitmapCache = cache; }

    bool FindFile(Fragment const& name, Ravo::Omk::Path& path) override;
    Script* GetScript(Fragment const& name, bool parseNow) override;
    TextLocale* GetTextLocale(Fragment const& name) override;
    BitmapCache* GetBitmapCache() override { return m_bitmapCache; }

private:
    DisplayServices* m_previous;
    FolderFiles m_files;
    BitmapCache* m_bitmapCache = nullptr;
    Ravo::Omk::BasicMap<Ravo::Omk::String, std::unique_ptr<Script>, Ravo::Omk::NameLess> m_scripts;
    Ravo::Omk::BasicMap<Ravo::Omk::String, std::unique_ptr<TextLocale>, Ravo::Omk::NameLess> m_locales;

public:
    // "name|location" for every FindFile call, in order.
    std::vector<std::string>& requests = m_files.requests;
};
