#pragma once
// Files the layer writes for itself: a new file is never reached through a symbolic link.

#include <string>

namespace plat {

enum class ExistingName {
    // An existing name fails with EEXIST.
    Fail,
    // A file or symbolic link of the name is removed first, never followed.
    Replace,
};

// Creates a regular file for reading and writing, mode 0666 less the umask. Returns the
// descriptor (closed on exec), or -1 with errno set.
int CreateNewFile(std::string const& path, ExistingName existing);

}
