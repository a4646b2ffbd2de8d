#include "ipc/RuntimeFolders.h"

#include "core/Settings.h"

#include <cstdio>

namespace plat::ipc {

std::optional<std::string> PrivateRuntimeFolder(char const* name)
{
    std::string const runtime = RuntimeFolder();
    std::string const folder = runtime + "/" + name;
    if (MakeRuntimeFolder() && MakePrivateFolder(folder))
        return folder;
    std::fprintf(stderr, "platform: the runtime folder %s is not private to this user; nothing is shared through it\n",
        folder.c_str());
    return std::nullopt;
}

}
