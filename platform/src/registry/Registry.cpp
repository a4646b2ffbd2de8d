// The registry functions over the registry file: opened keys are handles of the layer's
// table that remember their path and access.

#include "core/HandleTable.h"
#include "core/Settings.h"
#include "registry/RegistryStore.h"

#include <win32/registry.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace plat::registry;

// The handle keeps the key's path as text, not a pointer into the document, because the document
// is replaced whenever the file is read again. The calls that read or change values look the path
// up afresh, so a key that has gone from the file since it was opened is noticed then.
class OpenKey : public plat::KernelObject {
public:
    OpenKey(std::string path, REGSAM access)
        : path(std::move(path))
        , access(access)
    {
    }
    plat::HandleKind Kind() const override { return plat::HandleKind::RegistryKey; }

    std::string const path;
    // The rights asked for at opening, kept as given; Resolve tests them when the handle is used.
    REGSAM const access;
};

struct KeyAccess {
    std::string path;
    REGSAM access = 0;
};

// The path and rights of a predefined or opened key; nothing for another handle.
std::optional<KeyAccess> AccessOf(HKEY key)
{
    // The predefined keys are fixed values and not entries of the handle table, so they are
    // compared before the lookup. The names given here must match the hives that Parse accepts, or
    // a path built from them could not be read back from the file.
    if (key == HKEY_CURRENT_USER)
        return KeyAccess { "HKEY_CURRENT_USER", KEY_ALL_ACCESS };
    if (key == HKEY_LOCAL_MACHINE)
        return KeyAccess { "HKEY_LOCAL_MACHINE", KEY_ALL_ACCESS };
    auto const open = plat::HandleTable::Current().FindAs<OpenKey>(reinterpret_cast<HANDLE>(key), plat::HandleKind::RegistryKey);
    if (!open)
        return std::nullopt;
    return KeyAccess { open->path, open->access };
}

// The path below a key: its sub keys, '\' between them, empty names left out.
std::string Below(std::string const& path, LPCSTR subKey)
{
    // Parse rejects a path with an empty name or a backslash at its end, so neither may arise
    // here. Below HKEY_CURRENT_USER, "\Software\\Game\" gives HKEY_CURRENT_USER\Software\Game; a
    // null or empty sub key gives the key itself.
    std::string result = path;
    for (std::string_view rest = subKey != nullptr ? subKey : ""; !rest.empty();) {
        auto const end = rest.find('\\');
        auto const name = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view {} : rest.substr(end + 1);
        if (!name.empty())
            result.append("\\").append(name);
    }
    return result;
}

HKEY AddOpenKey(std::string path, REGSAM access)
{
    return reinterpret_cast<HKEY>(plat::HandleTable::Current().Add(std::make_shared<OpenKey>(std::move(path), access)));
}

std::string NameOf(LPCSTR valueName)
{
    // A null name and an empty one both mean the key's default value, which is held under the
    // empty name and written as '@'.
    return valueName != nullptr ? valueName : "";
}

// The key of the handle with the right; its path, or the error.
LONG Resolve(HKEY key, REGSAM right, std::string& path)
{
    auto const access = AccessOf(key);
    if (!access)
        return ERROR_INVALID_HANDLE;
    // Every bit of the wanted right must have been granted; the path is left untouched on an
    // error.
    if ((access->access & right) != right)
        return ERROR_ACCESS_DENIED;
    path = access->path;
    return ERROR_SUCCESS;
}

// The path of the key that an open or a creation asks for; the result is null until it
// is opened.
LONG StartOpening(HKEY key, LPCSTR subKey, PHKEY result, std::string& path)
{
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string parent;
    // Right 0 tests only that the handle is known, whatever access it was opened with.
    if (LONG const error = Resolve(key, 0, parent); error != ERROR_SUCCESS)
        return error;
    path = Below(parent, subKey);
    return ERROR_SUCCESS;
}

}

LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    std::string path;
    if (LONG const error = StartOpening(key, subKey, result, path); error != ERROR_SUCCESS)
        return error;
    if (!Current().HasKey(path))
        return ERROR_FILE_NOT_FOUND;
    *result = AddOpenKey(std::move(path), desired);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM desired, LPSECURITY_ATTRIBUTES,
    PHKEY result, LPDWORD disposition)
{
    std::string path;
    if (LONG const error = StartOpening(key, subKey, result, path); error != ERROR_SUCCESS)
        return error;
    bool created = false;
    // A key that exists needs neither the lock nor a write.
    if (!Current().HasKey(path)) {
        LONG const error = Change([&](Document& document) -> LONG {
            // Asked again of the document read under the lock, since another process may have
            // created the key after the first check. created then stays false and the caller
            // learns that the key was opened.
            if (!document.HasKey(path)) {
                // Only the deepest key gets a section; HasKey finds its parents through it.
                document.keys.push_back(Key { path, {} });
                created = true;
            }
            return ERROR_SUCCESS;
        });
        if (error != ERROR_SUCCESS)
            return error;
    }
    if (disposition != nullptr)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = AddOpenKey(std::move(path), desired);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    std::string path;
    if (LONG const error = Resolve(key, KEY_QUERY_VALUE, path); error != ERROR_SUCCESS)
        return error;
    if (data != nullptr && size == nullptr)
        return ERROR_INVALID_PARAMETER;
    auto const& document = Current();
    if (!document.HasKey(path))
        return ERROR_KEY_DELETED;
    Key const* found = document.FindKey(path);
    // A hive, or a key known only as the parent of another, can exist without a section. It holds
    // no values then, so the value is reported missing and not the key.
    Value const* value = found != nullptr ? FindValue(*found, NameOf(valueName)) : nullptr;
    if (value == nullptr)
        return ERROR_FILE_NOT_FOUND;
    if (type != nullptr)
        *type = REG_SZ;
    // The size counts the closing NUL: "abc" needs 4 bytes. With no buffer the caller just gets
    // this size; with too small a buffer it gets the size and ERROR_MORE_DATA, and no part of the
    // data is copied.
    auto const needed = static_cast<DWORD>(value->data.size() + 1);
    if (size == nullptr)
        return ERROR_SUCCESS;
    if (data == nullptr) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, value->data.c_str(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::string path;
    if (LONG const error = Resolve(key, KEY_SET_VALUE, path); error != ERROR_SUCCESS)
        return error;
    if (type != REG_SZ)
        return ERROR_NOT_SUPPORTED;
    if (data == nullptr && size != 0)
        return ERROR_INVALID_PARAMETER;
    std::string text(reinterpret_cast<char const*>(data), data != nullptr ? size : 0);
    // Cuts the text at its first NUL, if it has one: "abc" passed as 4 bytes is stored as 3
    // characters, so that a query counts one NUL and not two.
    text.resize(std::strlen(text.c_str()));
    // The file holds one value a line.
    if (text.find_first_of("\r\n") != std::string::npos)
        return ERROR_INVALID_PARAMETER;
    return Change([&](Document& document) -> LONG {
        // The key may have gone since it was opened, so it is looked for in the document read
        // under the lock.
        if (!document.HasKey(path))
            return ERROR_KEY_DELETED;
        Key* found = document.FindKey(path);
        // The key exists through a deeper one or is a hive; it gets a section of its own to hold
        // the value.
        if (found == nullptr)
            found = &document.keys.emplace_back(Key { path, {} });
        if (Value* value = FindValue(*found, NameOf(valueName)))
            value->data = text;
        else
            found->values.push_back(Value { NameOf(valueName), text });
        return ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    std::string path;
    if (LONG const error = Resolve(key, KEY_SET_VALUE, path); error != ERROR_SUCCESS)
        return error;
    // Answers without taking the lock or creating the lock file; the same question is asked again
    // inside the change.
    if (!Current().HasKey(path))
        return ERROR_KEY_DELETED;
    return Change([&](Document& document) -> LONG {
        Key* found = document.FindKey(path);
        if (found == nullptr)
            return document.HasKey(path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        // An unchanged count means that the name was not there. Returning an error then also keeps
        // Change from writing the file.
        auto const before = found->values.size();
        std::erase_if(found->values, [&](Value const& value) { return plat::EqualNoCase(value.name, NameOf(valueName)); });
        return found->values.size() == before ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    });
}

LSTATUS WINAPI RegCloseKey(HKEY key)
{
    // Predefined keys are not in the handle table; closing one changes nothing, and it can be used
    // afterwards.
    if (key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    // The kind is checked first, so that a handle of another kind is refused and not removed from
    // the table.
    if (!plat::HandleTable::Current().FindAs<OpenKey>(reinterpret_cast<HANDLE>(key), plat::HandleKind::RegistryKey))
        return ERROR_INVALID_HANDLE;
    plat::HandleTable::Current().Remove(reinterpret_cast<HANDLE>(key));
    return ERROR_SUCCESS;
}
