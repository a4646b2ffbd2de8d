#pragma once
// The multimedia application of the fuzz targets that find files: the product's folders
// from the registry, its configuration script, and the search path, without a start; the
// user never inserts the CD.

#include "app/MultimediaApplication.h"
#include "tests/fuzz/FuzzStorage.h"

#include <win32/registry.h>

#include <cstring>

class FuzzApplication : public MultimediaApplication {
public:
    FuzzApplication()
        : MultimediaApplication(Ravo::Omk::String("FuzzApp"))
    {
        SetProductName(Ravo::Omk::String("Vorlund"));
    }

    Ravo::Omk::String const& GetConfigScriptName() const override
    {
        static Ravo::Omk::String const name("config.ini");
        return name;
    }
    Ravo::Omk::String const& GetTextLocaleName() const override
    {
        static Ravo::Omk::String const name("Vorlund.loc");
        return name;
    }
    bool MatchesProductIdent(Ravo::Omk::String const& text) const override { return text.Find("Art. 6152") == 0; }
    bool PromptForCD() override { return false; }

    bool Prepare() { return ReadProductPaths() && LoadConfiguration() && BuildSearchPath(); }

    // Writes the product's folders into the registry: the game folder C:\Data with the
    // shared and user folders inside it. A failure ends the run of the target.
    static void WriteProductPaths(char const* target)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Ravo Software\\Products\\Vorlund\\System", 0, nullptr, 0,
                KEY_WRITE, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            FuzzFault(target, "the registry key cannot be made");
        for (auto const& [name, value] : { std::pair { "GamePath", "C:\\Data" },
                 std::pair { "SharedPath", "C:\\Data\\Shared" }, std::pair { "UserPath", "C:\\Data\\User" } }) {
            if (RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<BYTE const*>(value), DWORD(std::strlen(value) + 1))
                != ERROR_SUCCESS)
                FuzzFault(target, "a registry value cannot be written");
        }
        RegCloseKey(key);
    }
};
