#include "files/FolderCache.h"

#include "core/CodePage.h"
#include "core/Settings.h"
#include "files/DriveTable.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <type_traits>
#include <unistd.h>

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

constexpr std::uint32_t kNameEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
// The folder itself is gone from its place, or its watch ended.
constexpr std::uint32_t kGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;
constexpr std::uint32_t kWatchedEvents = kNameEvents | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
// A file's status changes with IN_ATTRIB (its mode, owner, times and links).
constexpr std::uint32_t kWatchedFileEvents = IN_ATTRIB | IN_DELETE_SELF;
constexpr std::size_t kMostFiles = 1024;

// File systems whose every change passes through this kernel, so that it reports them
// all. Network, FUSE and layered file systems can change without a report.
bool ReportsEveryChange(std::string const& folder)
{
    struct statfs status {};
    if (statfs(folder.c_str(), &status) != 0)
        return false;
    switch (static_cast<std::uint32_t>(status.f_type)) {
    case 0xEF53: // ext2, ext3, ext4
    case 0x01021994: // tmpfs
    case 0x858458F6: // ramfs
    case 0x58465342: // xfs
    case 0x9123683E: // btrfs
    case 0xF2F52010: // f2fs
        return true;
    default:
        return false;
    }
}

// The folder of a drive whose media stay put: the system says nothing when media are
// mounted over a watched folder, so the folders of removable media are checked instead.
bool IsFixedDriveFolder(std::string const& folder)
{
    auto const& drives = DriveTable::Current().Drives();
    return std::any_of(drives.begin(), drives.end(),
        [&](Drive const& drive) { return drive.folder == folder && !drive.HasRemovableMedia(); });
}

std::string ParentOf(std::string const& folder)
{
    return folder.substr(0, folder.rfind('/'));
}

}

struct FolderCache::Cached {
    // Unwatched folders: the folder that was listed, and when.
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified {};
    bool trusted = false;
    // The watch of a watched folder, else -1.
    int watch = -1;
    // Null while not read (a watched folder's listing once a change from outside dropped it).
    std::shared_ptr<FolderListing> entries;
    // Watched folders: the entries found by lookups, by the folded form of the ANSI name
    // looked up and then by that name, so that a change of a name reaches them at once.
    std::unordered_map<std::string, std::unordered_map<std::string, KnownEntry>> known;
    bool hasStatus = false;
    struct stat status {};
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

FolderCache::~FolderCache()
{
    StopWatching();
}

FolderCache& FolderCache::Current()
{
    // Never destroyed (core/Process.h).
    static FolderCache& cache = *new FolderCache;
    return cache;
}

void FolderCache::Clear()
{
    StopWatching();
    m_cached.clear();
    m_scans = 0;
    m_reporting = true;
    m_onMade = nullptr;
}

void FolderCache::StopWatching()
{
    ++m_generation;
    // Closing the notifier ends every watch and drops the reports not yet read.
    if (m_poller >= 0)
        close(m_poller);
    if (m_notifier >= 0)
        close(m_notifier);
    m_poller = -1;
    m_notifier = -1;
    m_watched.clear();
    m_watchedFiles.clear();
    m_ownChanges.clear();
    std::erase_if(m_cached, [](auto const& cached) { return cached.second->watch >= 0; });
}

void FolderCache::SetReporting(bool on)
{
    if (!on)
        StopWatching();
    m_reporting = on;
}

void FolderCache::MakeRoom()
{
    StopWatching();
    m_cached.clear();
}

FolderCache::Cached* FolderCache::Find(std::string const& folder) const
{
    auto const found = m_cached.find(folder);
    return found != m_cached.end() ? found->second.get() : nullptr;
}

bool FolderCache::Watch(std::string const& folder)
{
    Cached* cached = Find(folder);
    if (cached != nullptr && cached->watch >= 0)
        return true;
    if (!m_reporting || m_unavailable)
        return false;
    Cached const* const parent = Find(ParentOf(folder));
    bool const top = parent == nullptr || parent->watch < 0;
    if (top && !IsFixedDriveFolder(folder))
        return false;
    if (!ReportsEveryChange(folder))
        return false;
    if (m_notifier < 0) {
        m_notifier = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_notifier < 0) {
            m_unavailable = true;
            return false;
        }
        // Without the poller every update reads the notifier.
        m_poller = epoll_create1(EPOLL_CLOEXEC);
        epoll_event interest {};
        interest.events = EPOLLIN;
        if (m_poller >= 0 && epoll_ctl(m_poller, EPOLL_CTL_ADD, m_notifier, &interest) != 0) {
            close(m_poller);
            m_poller = -1;
        }
    }
    if (m_cached.size() >= kMostFolders) {
        MakeRoom();
        cached = nullptr;
        if (!top)
            return false;
    }
    int const watch = inotify_add_watch(m_notifier, folder.c_str(), kWatchedEvents | IN_ONLYDIR | IN_DONT_FOLLOW);
    if (watch < 0)
        return false;
    // One folder reached by two paths has one watch: its reports could not tell which path
    // changed, so the second path is not watched.
    if (auto const other = m_watched.find(watch); other != m_watched.end())
        return false;
    m_watched.emplace(watch, folder);
    if (cached == nullptr)
        cached = m_cached.emplace(folder, std::make_unique<Cached>()).first->second.get();
    // A listing kept the unwatched way may be out of date: it is read again once watched.
    cached->entries.reset();
    cached->watch = watch;
    return true;
}

void FolderCache::Update()
{
    if (m_notifier < 0)
        return;
    // The kernel queues a report before the change that caused it returns, and marks the
    // notifier ready at once: a poller that finds it not ready means no report is waiting.
    if (epoll_event ready {}; m_poller >= 0 && epoll_wait(m_poller, &ready, 1, 0) == 0)
        return;
    alignas(inotify_event) char buffer[16 * 1024];
    constexpr std::size_t kLargestReport = sizeof(inotify_event) + NAME_MAX + 1;
    for (;;) {
        ssize_t const length = read(m_notifier, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            auto const* const report = reinterpret_cast<inotify_event const*>(buffer + at);
            std::string_view const name = report->len > 0 ? std::string_view(report->name) : std::string_view();
            if (!TakeIn(report->wd, report->mask, name))
                return;
            at += static_cast<ssize_t>(sizeof(inotify_event) + report->len);
        }
        // A read that left room for another report emptied the queue.
        if (sizeof buffer - static_cast<std::size_t>(length) >= kLargestReport)
            break;
    }
    // Every report of the layer's own changes is in by now.
    m_ownChanges.clear();
}

bool FolderCache::TakeIn(int watch, std::uint32_t events, std::string_view name)
{
    // Whatever the report, answers made of what was kept are made again.
    ++m_generation;
    if (events & IN_Q_OVERFLOW) {
        StopWatching();
        return false;
    }
    if (auto const file = m_watchedFiles.find(watch); file != m_watchedFiles.end()) {
        // The entries of one watch are found under the case forms of one name.
        auto const ansi = Utf8ToAnsi(file->second.name);
        if (Cached* const cached = Find(file->second.folder); cached != nullptr && ansi)
            ForgetKnown(*cached, FoldName(*ansi), [watch](KnownEntry const& known) { return known.watch == watch; });
        if (m_watchedFiles.erase(watch) > 0 && (events & IN_IGNORED) == 0)
            inotify_rm_watch(m_notifier, watch);
        return true;
    }
    auto const watched = m_watched.find(watch);
    if (watched == m_watched.end())
        return true;
    std::string const folder = watched->second;
    if (events & kGoneEvents) {
        ForgetTree(folder);
        return true;
    }
    Cached* const cached = Find(folder);
    if (cached == nullptr)
        return true;
    // A folder's changed status (its mode above all) may change what can be found below it.
    if (name.empty()) {
        if (events & IN_ATTRIB)
            ForgetTree(folder);
        return true;
    }
    if (events & kNameEvents) {
        auto const own = std::find_if(m_ownChanges.begin(), m_ownChanges.end(), [&](OwnChange const& change) {
            return change.watch == watch && (change.events & events) != 0 && change.name == name;
        });
        if (own != m_ownChanges.end()) {
            m_ownChanges.erase(own);
            return true;
        }
        cached->entries.reset();
    }
    ForgetName(*cached, folder, name, (events & (kNameEvents | IN_ISDIR)) == 0);
    return true;
}

void FolderCache::ForgetName(Cached& cached, std::string const& folder, std::string_view name, bool statusOnly)
{
    if (auto const ansi = Utf8ToAnsi(name))
        ForgetKnown(cached, FoldName(*ansi));
    if (!statusOnly)
        ForgetTree(folder + "/" + std::string(name));
}

void FolderCache::ForgetTree(std::string const& folder)
{
    ++m_generation;
    for (auto at = m_cached.begin(); at != m_cached.end();) {
        std::string const& path = at->first;
        bool const below = path.size() > folder.size() && path[folder.size()] == '/' && path.starts_with(folder);
        if (path != folder && !below) {
            ++at;
            continue;
        }
        ForgetAllKnown(*at->second);
        if (int const watch = at->second->watch; watch >= 0) {
            inotify_rm_watch(m_notifier, watch);
            m_watched.erase(watch);
        }
        at = m_cached.erase(at);
    }
}

void FolderCache::Forget(std::string const& folder)
{
    ForgetTree(folder);
}

void FolderCache::ExpectOwnChange(std::string const& folder, std::string const& name, std::uint32_t events)
{
    Cached* const cached = Find(folder);
    if (cached == nullptr || cached->watch < 0)
        return;
    m_ownChanges.push_back({ cached->watch, events, name });
    ForgetName(*cached, folder, name, false);
}

FolderListing* FolderCache::Changed(std::string const& folder)
{
    auto const found = m_cached.find(folder);
    if (found == m_cached.end())
        return nullptr;
    auto& cached = *found->second;
    if (cached.watch < 0) {
        struct stat status {};
        if (stat(folder.c_str(), &status) != 0 || cached.device != status.st_dev || cached.inode != status.st_ino) {
            m_cached.erase(found);
            return nullptr;
        }
        // A listing that was read shortly after a change from outside is read again now,
        // once, and holds the layer's change with everything else.
        if (!cached.trusted) {
            m_cached.erase(found);
            Scan(folder, status, true);
            return nullptr;
        }
        cached.modified = status.st_mtim;
    }
    if (!cached.entries)
        return nullptr;
    if (cached.entries.use_count() > 1)
        cached.entries = std::make_shared<FolderListing>(*cached.entries);
    return cached.entries.get();
}

void FolderCache::Added(std::string const& folder, std::string const& name)
{
    ++m_generation;
    ExpectOwnChange(folder, name, IN_CREATE | IN_MOVED_TO);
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
    // A name made again replaces its entry (its kind may have changed).
    if (auto const made = entries->find(ListingOrder::KeyOf(entry)); made != entries->end())
        entries->erase(made);
    entries->insert(std::move(entry));
}

void FolderCache::Removed(std::string const& folder, std::string const& name)
{
    ++m_generation;
    ExpectOwnChange(folder, name, IN_DELETE | IN_MOVED_FROM);
    FolderListing* const entries = Changed(folder);
    auto const ansi = Utf8ToAnsi(name);
    if (entries == nullptr || !ansi)
        return;
    if (auto const removed = entries->find(ListingOrder::Key(FoldName(*ansi), *ansi)); removed != entries->end())
        entries->erase(removed);
}

void FolderCache::Made(std::string const& folder)
{
    ++m_generation;
    if (m_onMade)
        m_onMade(folder);
    // A watched folder is read at its first use: a name made from outside before its watch
    // began is in that listing. Else the layer has just made it, empty.
    if (Watch(folder))
        return;
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0)
        return;
    if (m_cached.size() >= kMostFolders)
        MakeRoom();
    auto cached = std::make_unique<Cached>();
    cached->device = status.st_dev;
    cached->inode = status.st_ino;
    cached->modified = status.st_mtim;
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
    Cached const* const cached = Find(folder);
    if (cached == nullptr)
        return nullptr;
    if (cached->watch >= 0)
        return cached->entries;
    struct stat status {};
    if (stat(folder.c_str(), &status) != 0 || !IsCurrent(*cached, status))
        return nullptr;
    return cached->entries;
}

std::shared_ptr<FolderListing const> FolderCache::Entries(std::string const& folder)
{
    if (Cached* const cached = Find(folder); cached != nullptr && cached->watch >= 0) {
        if (!cached->entries)
            cached->entries = Read(folder);
        return cached->entries;
    }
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

KnownEntry const* FolderCache::Known(std::string const& folder, std::string_view ansi) const
{
    Cached const* const cached = Find(folder);
    if (cached == nullptr || cached->watch < 0)
        return nullptr;
    auto const forms = cached->known.find(FoldName(ansi));
    if (forms == cached->known.end())
        return nullptr;
    auto const found = forms->second.find(std::string(ansi));
    return found != forms->second.end() ? &found->second : nullptr;
}

bool FolderCache::Keep(std::string const& folder, std::string_view ansi, std::string const& name, struct stat const& status)
{
    Cached* const cached = Find(folder);
    if (cached == nullptr || cached->watch < 0)
        return false;
    auto const folded = FoldName(ansi);
    ForgetKnown(*cached, folded, [&](KnownEntry const&, std::string const& form) { return form == ansi; });
    KnownEntry entry { name, status, -1 };
    if (!S_ISDIR(status.st_mode)) {
        if (!S_ISREG(status.st_mode) || m_watchedFiles.size() >= kMostFiles)
            return false;
        auto const path = folder + "/" + name;
        int const watch = inotify_add_watch(m_notifier, path.c_str(), kWatchedFileEvents | IN_DONT_FOLLOW);
        if (watch < 0)
            return false;
        auto const [watched, added] = m_watchedFiles.try_emplace(watch, WatchedFile { folder, name });
        // Another name of the same file: its reports could not tell which name is meant.
        if (!added && (watched->second.folder != folder || watched->second.name != name))
            return false;
        // The status read after the watch began holds every change not reported.
        if (lstat(path.c_str(), &entry.status) != 0 || !S_ISREG(entry.status.st_mode)
            || entry.status.st_ino != status.st_ino || entry.status.st_dev != status.st_dev) {
            if (added) {
                inotify_rm_watch(m_notifier, watch);
                m_watchedFiles.erase(watch);
            }
            return false;
        }
        entry.watch = watch;
    }
    cached->known[folded].emplace(std::string(ansi), std::move(entry));
    return true;
}

template <class Match>
void FolderCache::ForgetKnown(Cached& cached, std::string const& folded, Match const& match)
{
    auto const forms = cached.known.find(folded);
    if (forms == cached.known.end())
        return;
    auto& entries = forms->second;
    std::vector<int> ended;
    std::erase_if(entries, [&](auto const& known) {
        bool matches = false;
        if constexpr (std::is_invocable_v<Match, KnownEntry const&, std::string const&>)
            matches = match(known.second, known.first);
        else
            matches = match(known.second);
        if (!matches)
            return false;
        if (known.second.watch >= 0)
            ended.push_back(known.second.watch);
        return true;
    });
    // A file's watch serves the case forms of its one name only.
    for (int const watch : ended) {
        bool const used = std::any_of(entries.begin(), entries.end(), [watch](auto const& known) { return known.second.watch == watch; });
        if (!used && m_watchedFiles.erase(watch) > 0)
            inotify_rm_watch(m_notifier, watch);
    }
    if (entries.empty())
        cached.known.erase(forms);
}

void FolderCache::ForgetKnown(Cached& cached, std::string const& folded)
{
    ForgetKnown(cached, folded, [](KnownEntry const&) { return true; });
}

void FolderCache::ForgetAllKnown(Cached& cached)
{
    for (auto const& [folded, forms] : cached.known) {
        for (auto const& [ansi, known] : forms) {
            if (known.watch >= 0 && m_watchedFiles.erase(known.watch) > 0)
                inotify_rm_watch(m_notifier, known.watch);
        }
    }
    cached.known.clear();
}

struct stat const* FolderCache::KnownStatus(std::string const& folder) const
{
    Cached const* const cached = Find(folder);
    return cached != nullptr && cached->watch >= 0 && cached->hasStatus ? &cached->status : nullptr;
}

void FolderCache::KeepStatus(std::string const& folder, struct stat const& status)
{
    if (Cached* const cached = Find(folder); cached != nullptr && cached->watch >= 0) {
        cached->status = status;
        cached->hasStatus = true;
    }
}

std::shared_ptr<FolderListing> FolderCache::Read(std::string const& folder)
{
    DIR* const directory = opendir(folder.c_str());
    if (directory == nullptr)
        return nullptr;
    ++m_scans;
    std::vector<FolderEntry> read;
    while (dirent const* entry = readdir(directory)) {
        std::string_view const name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        auto ansi = Utf8ToAnsi(name);
        // A name with a backslash would read as a path of two names.
        if (!ansi || ansi->find('\\') != std::string::npos)
            continue;
        auto folded = FoldName(*ansi);
        read.push_back({ std::string(name), std::move(*ansi), std::move(folded),
            entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN, entry->d_type == DT_DIR });
    }
    closedir(directory);
    return std::make_shared<FolderListing>(std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

FolderCache::Cached const* FolderCache::Scan(std::string const& folder, struct stat const& status, bool afterOwnChange)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    auto entries = Read(folder);
    if (!entries)
        return nullptr;
    if (m_cached.size() >= kMostFolders)
        MakeRoom();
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
    auto const found = entries.find(ListingOrder::Key(folded, ansi));
    return found != entries.end() ? &*found : nullptr;
}

FolderEntry const* FolderCache::FindNoCase(FolderListing const& entries, std::string_view ansi)
{
    auto const folded = FoldName(ansi);
    auto const found = entries.lower_bound(ListingOrder::Key(folded, std::string_view()));
    return (found != entries.end() && found->folded == folded) ? &*found : nullptr;
}

}
