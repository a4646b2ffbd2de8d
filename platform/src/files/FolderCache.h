#pragma once
// What the layer keeps of Linux folders: listings with the ANSI form of each name,
// sorted as the layer lists names (by the case-folded ANSI name, then by its bytes),
// and the entries found in a folder by name.
//
// Where the system reports changes (inotify, on local file systems) a folder is watched
// from the first time it is used: what is kept of it stays until a change of the folder
// is reported, and is used without asking the disk. A file found in a watched folder is
// watched itself, since a change of its status may come through another link to it. The
// reports are taken in by Update, which every resolution of a path calls first. A watched
// folder's listing names every entry. Changes the layer makes itself are applied in place; any other change, or a
// lost report (the queue overflowed), drops what was kept, and the folder is read again
// at its next use. A folder is watched only below a watched folder or as the folder of a
// drive without removable media, so that a change anywhere on the way to it is reported
// (the system reports no media mounted over a watched folder).
//
// Elsewhere a listing is kept until the folder changes: the layer updates it for the
// changes that it makes itself, and outside changes show in the folder's modification
// time, checked at each use; entries found are not kept.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

namespace plat::files {

struct FolderEntry {
    std::string name; // as on disk (UTF-8)
    std::string ansi;
    std::string folded;
    // A symbolic link, or a name whose kind the listing did not tell.
    bool mayBeLink = false;
    // A folder, as the listing told (so no link).
    bool isFolder = false;
};

// The order of listings: by the folded name, then by the ANSI bytes. Entries are also
// found by a key of those two, (folded, ansi); an empty ansi finds the first entry of a
// folded name.
struct ListingOrder {
    using is_transparent = void;
    using Key = std::pair<std::string_view, std::string_view>;

    static Key KeyOf(FolderEntry const& entry) { return { entry.folded, entry.ansi }; }
    bool operator()(FolderEntry const& a, FolderEntry const& b) const { return KeyOf(a) < KeyOf(b); }
    bool operator()(FolderEntry const& a, Key const& b) const { return KeyOf(a) < b; }
    bool operator()(Key const& a, FolderEntry const& b) const { return a < KeyOf(b); }
};

// A folder's entries in listing order; a change is O(log n).
using FolderListing = std::set<FolderEntry, ListingOrder>;

// An entry as a lookup found it: its name on disk and its status.
struct KnownEntry {
    std::string name;
    struct stat status {};
    // A file's own watch, else -1.
    int watch = -1;
};

class FolderCache {
public:
    static FolderCache& Current();

    // Takes in the changes that the system reported since the last call.
    void Update();
    // Watches a folder unless it is watched already: the folder of a drive without removable
    // media, or a folder below a watched one. True when the folder is watched.
    bool Watch(std::string const& folder);
    // Whether the system reports changes of folders at all (a test may turn it off).
    void SetReporting(bool on);

    // The entries of a folder without "." and ".."; names that have no ANSI form or hold a
    // backslash are left out. Null (errno set) when the folder cannot be read.
    std::shared_ptr<FolderListing const> Entries(std::string const& folder);
    // The listing of a folder when one is kept and the folder has not changed since; null
    // otherwise. Never reads the folder.
    std::shared_ptr<FolderListing const> Kept(std::string const& folder);
    // The entry found before in a watched folder under that ANSI name, while no change of
    // its name or status was reported; null otherwise.
    KnownEntry const* Known(std::string const& folder, std::string_view ansi) const;
    // Keeps what a lookup found in a watched folder under an ANSI name: a folder or a file
    // (no link) of that name on disk and status. A file is kept only when it can be watched
    // itself; its status is then read again. Nothing is kept of an unwatched folder. True
    // when the entry is kept.
    bool Keep(std::string const& folder, std::string_view ansi, std::string const& name, struct stat const& status);
    // Counts the changes of what is kept: an answer made only of kept things holds while the
    // count stays.
    std::uint64_t Generation() const { return m_generation; }
    // The status of a watched folder itself, kept until a change of it is reported; null
    // when none is kept.
    struct stat const* KnownStatus(std::string const& folder) const;
    void KeepStatus(std::string const& folder, struct stat const& status);

    // The first entry whose name equals the ANSI name without regard to case, or null.
    static FolderEntry const* FindNoCase(FolderListing const& entries, std::string_view ansi);
    // The entry of exactly that ANSI name, or null.
    static FolderEntry const* FindExact(FolderListing const& entries, std::string_view ansi);
    // Drops all that is kept of a folder and the folders below it after a change made
    // through the layer.
    void Forget(std::string const& folder);
    // Updates the listing of a folder, when one is kept, after the layer made the name (as on
    // disk) in it, or removed it.
    void Added(std::string const& folder, std::string const& name);
    void Removed(std::string const& folder, std::string const& name);
    // Notes a folder that the layer has just made: an empty listing, or its watch.
    void Made(std::string const& folder);
    // Runs before each note of a folder made (for tests of the cache).
    void OnMade(std::function<void(std::string const&)> made) { m_onMade = std::move(made); }
    // Folder reads since the last reset (for tests of the cache).
    std::size_t ScanCount() const { return m_scans; }

private:
    struct Cached;
    // A change the layer made in a watched folder, whose report is not to drop the listing.
    struct OwnChange {
        int watch = -1;
        std::uint32_t events = 0;
        std::string name;
    };

    FolderCache();
    ~FolderCache();
    void Clear();
    // Stops every watch and drops all that is kept of watched folders.
    void StopWatching();
    // The kept listing still stands for the folder of that status (unwatched folders).
    static bool IsCurrent(Cached const& cached, struct stat const& status);
    // The kept listing of a folder after a change made through the layer; for an unwatched
    // folder it takes the folder's new modification time, and is null (and nothing kept)
    // when the folder is not the one listed. The listing is the caller's to change: a copy
    // when another user holds it.
    FolderListing* Changed(std::string const& folder);
    // Notes a change the layer made in a watched folder and drops what is kept of the name.
    void ExpectOwnChange(std::string const& folder, std::string const& name, std::uint32_t events);
    // Reads the listing of a folder (counted as a scan).
    std::shared_ptr<FolderListing> Read(std::string const& folder);
    // Reads the listing of an unwatched folder of that status and keeps it.
    Cached const* Scan(std::string const& folder, struct stat const& status, bool afterOwnChange);
    // Takes in one reported change; false when the reports were lost and all is dropped.
    bool TakeIn(int watch, std::uint32_t events, std::string_view name);
    // Drops what is kept of a name of a watched folder: the entry found under any ANSI
    // name of the same folded form, and, unless only a file's status changed, the folders
    // below.
    void ForgetName(Cached& cached, std::string const& folder, std::string_view name, bool statusOnly);
    // Drops the known entries of a folder under the ANSI names of one folded form that
    // match (all of them by default), ending file watches no longer used.
    template <class Match>
    void ForgetKnown(Cached& cached, std::string const& folded, Match const& match);
    void ForgetKnown(Cached& cached, std::string const& folded);
    // Drops a folder and every folder below it.
    void ForgetTree(std::string const& folder);
    // Drops every known entry of a folder, ending their file watches.
    void ForgetAllKnown(Cached& cached);
    // The cache is full: everything goes.
    void MakeRoom();
    Cached* Find(std::string const& folder) const;

    std::unordered_map<std::string, std::unique_ptr<Cached>> m_cached;
    // The watched folders by watch.
    std::unordered_map<int, std::string> m_watched;
    // The watched files by watch: the folder and the name on disk.
    struct WatchedFile {
        std::string folder;
        std::string name;
    };
    std::unordered_map<int, WatchedFile> m_watchedFiles;
    std::vector<OwnChange> m_ownChanges;
    int m_notifier = -1;
    // Tells whether the notifier holds reports: asking it costs less than a read that finds none.
    int m_poller = -1;
    bool m_reporting = true;
    // The notifier could not be made: nothing is watched.
    bool m_unavailable = false;
    std::size_t m_scans = 0;
    std::function<void(std::string const&)> m_onMade;
    std::uint64_t m_generation = 0;
};

// The last name of a Linux path.
std::string BaseName(std::string const& path);

// The case-folded form of an ANSI name.
std::string FoldName(std::string_view ansi);

}
