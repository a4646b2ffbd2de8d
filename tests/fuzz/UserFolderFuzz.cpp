// Fuzz target of the user accounts. Each input is split at its NUL bytes: the first three
// parts are the files "0.ini", "2.ini" and "Notes.INI" of a user folder in memory, every
// further part one operation on the accounts, its first byte choosing it ('L' lists, 'S'
// logs in, 'G' reads the current name, anything else deletes) and the rest the name. It
// checks that every operation ends, that a deletion removes no file but one whose "User" is
// the name without its trailing blanks, and that a file that is no account (no "User", or
// not loadable) keeps its bytes throughout.

#include "engine/Config.h"
#include "engine/MessengerApplication.h"
#include "engine/Script.h"
#include "product/UserControl.h"
#include "tests/engine/TestMessengerApplication.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/product/FolderUserControl.h"
#include "tests/support/TestServices.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

using Ravo::Omk::Path;
using Ravo::Omk::String;

namespace {

[[noreturn]] void Fault(char const* what)
{
    FuzzFault("UserFolder", what);
}

using Files = std::map<std::string, std::string>;

Files FilesOf(FuzzStorage const& storage)
{
    Files files;
    for (auto const& entry : storage.folder->entries) {
        if (!entry->isDirectory)
            files[entry->name.CStr()] = std::string(entry->data.begin(), entry->data.end());
    }
    return files;
}

// The "User" of each file as the accounts read it; none for a file that is no account.
using Accounts = std::map<std::string, std::optional<std::string>>;

Accounts AccountsOf(FuzzStorage const& storage)
{
    Accounts accounts;
    for (auto const& [name, bytes] : FilesOf(storage)) {
        Config settings;
        String value;
        bool const account = bytes.size() <= UserControl::kMaxUserFileSize
            && settings.Load(storage.PathOf(name.c_str())) && settings.GetValue(String(), String("User"), value);
        accounts[name] = account ? std::optional<std::string>(value.CStr()) : std::nullopt;
    }
    return accounts;
}

std::vector<std::string> Parts(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    }
    return parts;
}

std::string WithoutTrailingBlanks(std::string name)
{
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 18)
        return 0;
    FuzzStorage& storage = FuzzStorage::Get("UserFolder");
    Ravo::Omk::TestServices services;
    services.SetStorageSystem(storage.system);
    std::vector<std::string> const parts = Parts(data, size);
    storage.folder->entries.clear();
    char const* const names[] = { "0.ini", "2.ini", "Notes.INI" };
    for (std::size_t i = 0; i < 3 && i < parts.size(); ++i)
        storage.folder->AddFile(names[i], std::vector<unsigned char>(parts[i].begin(), parts[i].end()));

    // The files that are no account, as they were at the start.
    Files const start = FilesOf(storage);
    Files others;
    for (auto const& [name, user] : AccountsOf(storage)) {
        if (!user)
            others[name] = start.at(name);
    }

    Path folder;
    if (!folder.Parse(String("HD0:/Data")))
        Fault("the user folder does not parse");
    {
        TestMessengerApplication application;
        Script script;
        auto* const users = new FolderUserControl(&application, &script, &folder);
        if (!users->Init())
            Fault("the control was refused");
        Config& variables = application.GetVariables();
        for (std::size_t i = 3; i < parts.size(); ++i) {
            std::string const& part = parts[i];
            char const operation = part.empty() ? 'D' : part[0];
            std::string const name = part.empty() ? std::string() : part.substr(1);
            if (!variables.SetValue(String("V"), String("Name"), String(name.c_str())))
                Fault("the variable store refused a value");
            Accounts const before = AccountsOf(storage);
            switch (operation) {
            case 'L':
                users->ListUsers(String("V"), String("Name"));
                break;
            case 'S':
                users->SetUser(String("V"), String("Name"));
                break;
            case 'G':
                users->GetUser(String("V"), String("Name"));
                break;
            default:
                users->DeleteUser(String("V"), String("Name"));
                break;
            }
            Files const after = FilesOf(storage);
            for (auto const& [file, user] : before) {
                if (after.count(file) != 0)
                    continue;
                if (operation == 'L' || operation == 'S' || operation == 'G')
                    Fault("a file went without a deletion");
                if (!user || *user != WithoutTrailingBlanks(name))
                    Fault("a deletion removed a file that was not the name's account");
            }
            for (auto const& [file, bytes] : others) {
                auto const now = after.find(file);
                if (now == after.end() || now->second != bytes)
                    Fault("a file that is no account was changed or removed");
            }
        }
        application.SaveUserSettings();
    }
    return 0;
}
