#pragma once
// The folders of the runtime files that programs share: lock files of named mutexes,
// window entries and channel sockets. Each lies in the runtime folder and, like it,
// must be this user's alone, since other programs trust what they find there.

#include <optional>
#include <string>

namespace plat::ipc {

// "<runtime>/<name>", both made private (MakePrivateFolder); nothing, reported on
// stderr, when either is not this user's alone. A folder found private is not checked
// again until the next Reset: no other user can change that.
std::optional<std::string> PrivateRuntimeFolder(char const* name);

}
