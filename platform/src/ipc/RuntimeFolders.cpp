#include "ipc/RuntimeFolders.h"

#include "core/Settings.h"

#include <cstdio>
#include <set>

namespace plat::ipc {

namespace {

// The folders found private since the last Reset. Once this user alone may write a
// folder, no one else can change that, so each is checked once.
std::set<std::string>& CheckedFolders()
{
    static std::set<std::string> folders;
    static bool const registered = (RegisterReset([] { CheckedFolders().clear(); }), true);
    (void)registered;
    return folders;
}

}

std::optional<std::string> PrivateRuntimeFolder(char const* name)
{
    std::string const folder = RuntimeFolder() + "/" + name;
    auto& checked = CheckedFolders();
    if (checked.contains(folder))
        return folder;
    if (MakeRuntimeFolder() && MakePrivateFolder(folder)) {
        checked.insert(folder);
        return folder;
    }
    std::fprintf(stderr, "platform: the runtime folder %s is not private to this user; nothing is shared through it\n",
        folder.c_str());
    return std::nullopt;
}

}
