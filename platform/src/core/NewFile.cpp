#include "core/NewFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

int CreateNewFile(std::string const& path, ExistingName existing)
{
    // Removing the name and then creating it exclusively means that a link put in its
    // place is replaced: O_EXCL with O_NOFOLLOW never opens through one.
    if (existing == ExistingName::Replace && unlink(path.c_str()) != 0 && errno != ENOENT)
        return -1;
    return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

}
