// Named mutexes between processes: a name is a lock file in <runtime>/mutex/ that the
// creating process locks (flock). While any process holds the lock the name exists;
// the system lets go of it when the holder dies, so a crashed program leaves nothing
// behind that would stop the next start.

#include "core/Fail.h"
#include "core/HandleTable.h"
#include "core/Settings.h"
#include "ipc/RuntimeFolders.h"

#include <win32/kernel.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

class Mutex : public plat::KernelObject {
public:
    explicit Mutex(int lockFile)
        : m_lockFile(lockFile)
    {
    }
    ~Mutex() override
    {
        if (m_lockFile >= 0)
            close(m_lockFile);
    }
    Mutex(Mutex const&) = delete;
    Mutex& operator=(Mutex const&) = delete;

    plat::HandleKind Kind() const override { return plat::HandleKind::Mutex; }

private:
    // Open and locked while this process made the name; -1 for a name another
    // process holds, and for a mutex without a name.
    int m_lockFile;
};

// The named mutexes that handles of this process stand for, by name.
std::map<std::string, std::weak_ptr<Mutex>>& NamedMutexes()
{
    static std::map<std::string, std::weak_ptr<Mutex>> mutexes;
    static bool const registered = (plat::RegisterReset([] { NamedMutexes().clear(); }), true);
    (void)registered;
    return mutexes;
}

// The lock file's name: letters, digits, '_', '-' and blanks as they are, every other
// byte as %XX, so that no name reaches outside the folder.
std::string FileNameOf(std::string const& name)
{
    static char const kHex[] = "0123456789ABCDEF";
    std::string file;
    for (unsigned char const c : name) {
        bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
            || c == '-' || c == ' ';
        if (plain) {
            file += static_cast<char>(c);
        } else {
            file += '%';
            file += kHex[c >> 4];
            file += kHex[c & 15];
        }
    }
    return file;
}

HANDLE AddHandle(std::shared_ptr<Mutex> mutex, DWORD lastError)
{
    SetLastError(lastError);
    return plat::HandleTable::Current().Add(std::move(mutex));
}

}

HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL, LPCSTR name)
{
    if (name == nullptr)
        return AddHandle(std::make_shared<Mutex>(-1), ERROR_SUCCESS);
    std::string const key = name;
    if (key.size() >= MAX_PATH)
        return plat::Fail(ERROR_FILENAME_EXCED_RANGE, HANDLE(nullptr));
    auto& named = NamedMutexes();
    if (auto existing = named[key].lock())
        return AddHandle(std::move(existing), ERROR_ALREADY_EXISTS);

    auto const folder = plat::ipc::PrivateRuntimeFolder("mutex");
    if (!folder)
        return plat::Fail(ERROR_ACCESS_DENIED, HANDLE(nullptr));
    std::string const path = *folder + "/" + FileNameOf(key);
    int const lockFile = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFile < 0) {
        std::fprintf(stderr, "platform: the mutex file %s cannot be opened: %s\n", path.c_str(), std::strerror(errno));
        return plat::Fail(ERROR_ACCESS_DENIED, HANDLE(nullptr));
    }
    int locked;
    do
        locked = flock(lockFile, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        bool const heldElsewhere = errno == EWOULDBLOCK;
        close(lockFile);
        if (!heldElsewhere)
            return plat::Fail(ERROR_ACCESS_DENIED, HANDLE(nullptr));
        auto const mutex = std::make_shared<Mutex>(-1);
        named[key] = mutex;
        return AddHandle(mutex, ERROR_ALREADY_EXISTS);
    }
    auto const mutex = std::make_shared<Mutex>(lockFile);
    named[key] = mutex;
    return AddHandle(mutex, ERROR_SUCCESS);
}
