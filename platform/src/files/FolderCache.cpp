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
    std::shared_ptr<FolderListing> entries;
};

std::string BaseName(std::string const& path)
{
    return path.substr(path.rfind('/') + 1);
}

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

FolderListing* FolderCache::Changed(std::string const& folder)
{
    auto const found = m_cached.find(folder);
    if (found == m_cached.end())
        return nullptr;
    auto& cached = *found->second;
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || cached.device != status.st_dev || cached.inode != status.st_ino) {
        m_cached.erase(found);
        return nullptr;
    }
    // A listing that was read shortly after a change from outside is read again now, once,
    // and holds the layer's change with everything else.
    if (!cached.trusted) {
        m_cached.erase(found);
        Scan(folder, status, true);
        return nullptr;
    }
    cached.modified = status.st_mtim;
    if (cached.entries.use_count() > 1)
        cached.entries = std::make_shared<FolderListing>(*cached.entries);
    return cached.entries.get();
}

void FolderCache::Added(std::string const& folder, std::string const& name)
{
    FolderListing* const entries = Changed(folder);
    if (entries == nullptr)
        return;
    auto ansi = Utf8ToAnsi(name);
    if (!ansi || ansi->find('\\') != std::string::npos)
        return;
    struct stat status {};
    if (lstat((folder + "/" + name).c_str(), &status) != 0) {
        Forget(folder);
        return;
    }
    FolderEntry entry { name, *ansi, FoldName(*ansi), S_ISLNK(status.st_mode), S_ISDIR(status.st_mode) };
    auto const at = std::lower_bound(entries->begin(), entries->end(), entry);
    if (at != entries->end() && at->name == name)
        *at = std::move(entry);
    else
        entries->insert(at, std::move(entry));
}

void FolderCache::Removed(std::string const& folder, std::string const& name)
{
    if (FolderListing* const entries = Changed(folder)) {
        auto const at = std::find_if(entries->begin(), entries->end(),
            [&name](FolderEntry const& entry) { return entry.name == name; });
        if (at != entries->end())
            entries->erase(at);
    }
}

void FolderCache::Made(std::string const& folder)
{
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return;
    if (m_cached.size() >= kMostFolders)
        m_cached.clear();
    auto cached = std::make_unique<Cached>();
    cached->device = status.st_dev;
    cached->inode = status.st_ino;
    cached->modified = status.st_mtim;
    // The layer has just made it, empty.
    cached->trusted = true;
    cached->entries = std::make_shared<FolderListing>();
    m_cached.insert_or_assign(folder, std::move(cached));
}

bool FolderCache::IsCurrent(Cached const& cached, struct stat const& status)
{
    return cached.trusted && cached.device == status.st_dev && cached.inode == status.st_ino
        && SameTime(cached.modified, status.st_mtim);
}

std::shared_ptr<FolderListing const> FolderCache::Kept(std::string const& folder)
{
    auto const found = m_cached.find(folder);
    struct stat status {};
    if (found == m_cached.end() || stat(folder.c_str(), &status) != 0 || !IsCurrent(*found->second, status))
        return nullptr;
    return found->second->entries;
}

std::shared_ptr<FolderListing const> FolderCache::Entries(std::string const& folder)
{
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return nullptr;
    if (auto const found = m_cached.find(folder); found != m_cached.end()) {
        if (IsCurrent(*found->second, status))
            return found->second->entries;
        m_cached.erase(found);
    }
    Cached const* const cached = Scan(folder, status, false);
    return cached != nullptr ? cached->entries : nullptr;
}

FolderCache::Cached const* FolderCache::Scan(std::string const& folder, struct stat const& status, bool afterOwnChange)
{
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
    std::sort(entries->begin(), entries->end());

    if (m_cached.size() >= kMostFolders)
        m_cached.clear();
    auto cached = std::make_unique<Cached>();
    cached->device = status.st_dev;
    cached->inode = status.st_ino;
    cached->modified = status.st_mtim;
    // A listing read right after the layer's own change holds that change: the recent time
    // is the layer's. (A change from outside within the same time step goes unseen.)
    auto const step = status.st_mtim.tv_nsec == 0 ? kCoarseTimeStep : kFineTimeStep;
    cached->trusted = afterOwnChange || Nanoseconds(now) - Nanoseconds(status.st_mtim) > step;
    cached->entries = std::move(entries);
    return m_cached.insert_or_assign(folder, std::move(cached)).first->second.get();
}

FolderEntry const* FolderCache::FindExact(FolderListing const& entries, std::string_view ansi)
{
    auto const folded = FoldName(ansi);
    auto const found = std::lower_bound(entries.begin(), entries.end(), std::pair(std::string_view(folded), ansi),
        [](FolderEntry const& entry, std::pair<std::string_view, std::string_view> const& key) {
            return entry.folded != key.first ? entry.folded < key.first : entry.ansi < key.second;
        });
    return (found != entries.end() && found->ansi == ansi) ? &*found : nullptr;
}

FolderEntry const* FolderCache::FindNoCase(FolderListing const& entries, std::string_view ansi)
{
    auto const folded = FoldName(ansi);
    auto const found = std::lower_bound(entries.begin(), entries.end(), folded,
        [](FolderEntry const& entry, std::string const& key) { return entry.folded < key; });
    return (found != entries.end() && found->folded == folded) ? &*found : nullptr;
}

}
