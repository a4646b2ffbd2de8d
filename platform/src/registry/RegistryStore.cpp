/*
 * Keeps one parsed copy of the registry file in memory and carries changes back to disk. Readers
 * go through Current, which compares the file's identity, size and time with those of the cached
 * copy and parses the file again when they differ or cannot be relied on. Writers go through
 * Change, which takes a lock, reads the file itself, lets the caller edit that private document
 * and replaces the file. Change does not touch the cache: the next Current notices the new file by
 * its version.
 */
#include "registry/RegistryStore.h"

#include "core/NewFile.h"
#include "core/Settings.h"

#include <plat/test.h>
#include <win32/registry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <ctime>
#include <unistd.h>

namespace plat::registry {

namespace {

// A larger file is not read: the registry of a title holds a few keys.
constexpr off_t kMaxFileBytes = 16 << 20;

// What tells one version of the file from another.
struct Version {
    // False for a missing file, with the other fields left at zero, so two looks at a missing file
    // compare equal.
    bool exists = false;
    dev_t device = 0;
    // Replace puts a new file under the old name, so the inode can show a change that size and
    // time do not.
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};

    bool operator==(Version const& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

Version VersionOf(struct stat const& status)
{
    return Version { true, status.st_dev, status.st_ino, status.st_size, status.st_mtim };
}

struct Cache {
    // Guards the fields below while they are compared and refilled.
    std::mutex lock;
    std::optional<Version> version;
    Document document;
    // When the file was read; a file changed in the same tick of the file times may
    // have changed again since without a new time.
    timespec readAt {};
};

// File times advance by the kernel's tick; a change this close to a read may not show.
constexpr long kTimeTickNanoseconds = 20'000'000;

bool ChangedAtRead(timespec const& modified, timespec const& readAt)
{
    // Both times become one count of nanoseconds, so the comparison holds across a change of
    // second. A file modified at 10.000 s and read at 10.015 s counts as possibly changed, since
    // 10.020 is not before 10.015; read at 10.030 s it does not.
    auto const nanoseconds = [](timespec const& time) { return static_cast<long long>(time.tv_sec) * 1'000'000'000LL + time.tv_nsec; };
    return nanoseconds(modified) + kTimeTickNanoseconds >= nanoseconds(readAt);
}

Cache& TheCache()
{
    static Cache cache;
    // The static's initialiser runs once, so the reset is registered on the first call and not on
    // later ones. Dropping the version makes the next Current read the file.
    static bool const registered = (RegisterReset([] {
        std::lock_guard guard(TheCache().lock);
        TheCache().version.reset();
        TheCache().document = {};
    }),
        true);
    (void)registered;
    return cache;
}

bool UsesDefaultFile()
{
    return Settings::Current().Get("registry", "file").empty();
}

struct Reading {
    Version version;
    Document document;
};

// Reads the file as it is now; a missing file holds no keys.
Reading ReadFile(std::string const& path)
{
    Reading reading;
    int const descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        // A missing file is no fault: the document stays empty, and Change can go on to create the
        // file. Any other failure is recorded, which makes Change refuse to write.
        if (errno != ENOENT)
            reading.document.faults.push_back(std::string("the file cannot be read: ") + std::strerror(errno));
        return reading;
    }
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        reading.document.faults.push_back("the file is not a regular file");
        return reading;
    }
    // Taken from the open descriptor and not from the path, so it belongs to the file being read
    // even if another one is renamed over the path meanwhile.
    reading.version = VersionOf(status);
    if (status.st_size > kMaxFileBytes) {
        close(descriptor);
        reading.document.faults.push_back("the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
        return reading;
    }
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t done = 0;
    // read may return less than was asked for, so it is repeated until the size is reached. A file
    // that has shrunk since ends the loop early, and the text is cut to what arrived.
    while (done < text.size()) {
        ssize_t const got = read(descriptor, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    close(descriptor);
    text.resize(done);
    reading.document = Parse(text);
    return reading;
}

void ReportFaults(std::string const& path, Document const& document)
{
    for (auto const& fault : document.faults)
        std::fprintf(stderr, "platform: registry file %s: %s\n", path.c_str(), fault.c_str());
}

bool WriteAll(int descriptor, std::string const& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text; the rest is offered again from where it stopped.
        ssize_t const wrote = write(descriptor, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

// Writes the text under a temporary name beside the file and renames it over the file.
bool Replace(std::string const& path, std::string const& text)
{
    // Being in the same folder keeps the rename within one file system, where it replaces the old
    // file in one step.
    std::string const temporary = path + "." + std::to_string(getpid()) + ".tmp";
    int const descriptor = CreateNewFile(temporary, ExistingName::Replace);
    if (descriptor < 0)
        return false;
    // The data is forced to disk before the rename, so that a crash does not leave the file's name
    // on contents that were never stored.
    bool const written = fchmod(descriptor, 0600) == 0 && WriteAll(descriptor, text) && fsync(descriptor) == 0;
    close(descriptor);
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

class FileLock {
public:
    explicit FileLock(std::string const& path)
        : m_descriptor(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600))
    {
        // A signal can interrupt the wait, which is then resumed. Any other error closes the
        // descriptor and sets it to -1, which ends the loop and makes Held false.
        while (m_descriptor >= 0 && flock(m_descriptor, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(m_descriptor);
                m_descriptor = -1;
            }
        }
    }
    ~FileLock()
    {
        // Closing the descriptor releases the lock; the lock file itself stays.
        if (m_descriptor >= 0)
            close(m_descriptor);
    }
    FileLock(FileLock const&) = delete;
    FileLock& operator=(FileLock const&) = delete;

    bool Held() const { return m_descriptor >= 0; }

private:
    int m_descriptor;
};

}

std::string RegistryFile()
{
    auto const file = Settings::Current().Get("registry", "file");
    return file.empty() ? RuntimeFolder() + "/registry.txt" : file;
}

Document const& Current()
{
    auto& cache = TheCache();
    std::lock_guard guard(cache.lock);
    std::string const path = RegistryFile();
    struct stat status {};
    Version const now = stat(path.c_str(), &status) == 0 ? VersionOf(status) : Version {};
    // The cached version looks current but was modified so shortly before the read that a later
    // change could carry the same time.
    bool const unsure = cache.version && cache.version->exists && ChangedAtRead(cache.version->modified, cache.readAt);
    if (!cache.version || !(*cache.version == now) || unsure) {
        // Noted before the read, so that a change made while reading counts as close to it.
        clock_gettime(CLOCK_REALTIME, &cache.readAt);
        auto reading = ReadFile(path);
        // Faults are told once for each version of the file.
        if (!cache.version || !(*cache.version == reading.version))
            ReportFaults(path, reading.document);
        // The version that was read is kept, not the one found by stat above, as the file may have
        // been replaced between the two.
        cache.version = reading.version;
        cache.document = std::move(reading.document);
    }
    return cache.document;
}

LONG Change(std::function<LONG(Document&)> const& change)
{
    std::string const path = RegistryFile();
    if (UsesDefaultFile() && !MakeRuntimeFolder()) {
        std::fprintf(stderr, "platform: the runtime folder %s is not private to this user; the registry is not written\n",
            RuntimeFolder().c_str());
        return ERROR_ACCESS_DENIED;
    }
    // The lock is on a separate file because Replace puts a new file in place of the registry
    // file, and a lock on the old one would not hold back those who open the new one.
    FileLock const lock(path + ".lock");
    if (!lock.Held())
        return ERROR_ACCESS_DENIED;
    // Read anew under the lock and not taken from Current, so that changes other processes have
    // just written are not lost.
    auto reading = ReadFile(path);
    // Format writes only what Parse understood; writing now would drop the faulty lines from the
    // file.
    if (!reading.document.faults.empty()) {
        ReportFaults(path, reading.document);
        return ERROR_REGISTRY_CORRUPT;
    }
    // The change works on a private copy, so an error here discards its edits and leaves the file
    // alone.
    LONG const result = change(reading.document);
    if (result != ERROR_SUCCESS)
        return result;
    if (!Replace(path, Format(reading.document))) {
        std::fprintf(stderr, "platform: registry file %s cannot be written: %s\n", path.c_str(), std::strerror(errno));
        return ERROR_ACCESS_DENIED;
    }
    return ERROR_SUCCESS;
}

}

namespace plat::test {

std::vector<std::string> RegistryFaults()
{
    return registry::Current().faults;
}

}
