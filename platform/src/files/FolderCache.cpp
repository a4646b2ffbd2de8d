#include "files/FolderCache.h"

#include "core/CodePage.h"
#include "core/Settings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

namespace plat::files {

namespace {

// A folder changed shortly before it was read may change again without getting a
// new modification time, since file systems keep coarse times: whole seconds (two
// on some), or the kernel's clock tick. Such a listing is read again at its next use.
constexpr std::int64_t kCoarseTimeStep = 2'000'000'000;
constexpr std::int64_t kFineTimeStep = 50'000'000;

std::int64_t Nanoseconds(timespec const& time)
{
    return std::int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
constexpr std::size_t kMostFolders = 256;

bool SameTime(timespec const& a, timespec const& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}

struct FolderCache::Cached {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified {};
    bool trusted = false;
    std::shared_ptr<FolderListing const> entries;
};

std::string FoldName(std::string_view ansi)
{
    std::string folded(ansi);
    for (auto& c : folded)
        c = static_cast<char>(FoldAnsi(static_cast<unsigned char>(c)));
    return folded;
}

FolderCache::FolderCache()
{
    RegisterReset([] { Current().Clear(); });
}

FolderCache::~FolderCache() = default;

FolderCache& FolderCache::Current()
{
    static FolderCache cache;
    return cache;
}

void FolderCache::Clear()
{
    m_cached.clear();
    m_scans = 0;
}

void FolderCache::Forget(std::string const& folder)
{
    m_cached.erase(folder);
}

std::shared_ptr<FolderListing const> FolderCache::Entries(std::string const& folder)
{
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return nullptr;
    if (auto const found = m_cached.find(folder); found != m_cached.end()) {
        auto const& cached = *found->second;
        if (cached.trusted && cached.device == status.st_dev && cached.inode == status.st_ino
            && SameTime(cached.modified, status.st_mtim))
            return cached.entries;
        m_cached.erase(found);
    }

    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    DIR* const directory = opendir(folder.c_str());
    if (directory == nullptr)
        return nullptr;
    ++m_scans;
    auto entries = std::make_shared<FolderListing>();
    while (dirent const* entry = readdir(directory)) {
        std::string_view const name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        auto ansi = Utf8ToAnsi(name);
        // A name with a backslash would read as a path of two names.
        if (!ansi || ansi->find('\\') != std::string::npos)
            continue;
        auto folded = FoldName(*ansi);
        entries->push_back({ std::string(name), std::move(*ansi), std::move(folded),
            entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN, entry->d_type == DT_DIR });
    }
    closedir(directory);
    std::sort(entries->begin(), entries->end(), [](FolderEntry const& a, FolderEntry const& b) {
        return a.folded != b.folded ? a.folded < b.folded : a.ansi < b.ansi;
    });

    if (m_cached.size() >= kMostFolders)
        m_cached.clear();
    auto cached = std::make_unique<Cached>();
    cached->device = status.st_dev;
    cached->inode = status.st_ino;
    cached->modified = status.st_mtim;
    auto const step = status.st_mtim.tv_nsec == 0 ? kCoarseTimeStep : kFineTimeStep;
    cached->trusted = Nanoseconds(now) - Nanoseconds(status.st_mtim) > step;
    cached->entries = std::move(entries);
    return m_cached.insert_or_assign(folder, std::move(cached)).first->second->entries;
}

FolderEntry const* FolderCache::FindNoCase(FolderListing const& entries, std::string_view ansi)
{
    auto const folded = FoldName(ansi);
    auto const found = std::lower_bound(entries.begin(), entries.end(), folded,
        [](FolderEntry const& entry, std::string const& key) { return entry.folded < key; });
    return (found != entries.end() && found->folded == folded) ? &*found : nullptr;
}

}
