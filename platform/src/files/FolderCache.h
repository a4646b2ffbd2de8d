#pragma once
// Listings of Linux folders with the ANSI form of each name, sorted as the layer
// lists names (by the case-folded ANSI name, then by its bytes). A listing is
// kept until the folder changes: the layer updates it for the changes that it makes
// itself, and outside changes show in the folder's modification time, checked at each use.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

namespace plat::files {

struct FolderEntry {
    // The order of listings: by the folded name, then by the ANSI bytes.
    bool operator<(FolderEntry const& other) const
    {
        return folded != other.folded ? folded < other.folded : ansi < other.ansi;
    }

    std::string name; // as on disk (UTF-8)
    std::string ansi;
    std::string folded;
    // A symbolic link, or a name whose kind the listing did not tell.
    bool mayBeLink = false;
    // A folder, as the listing told (so no link).
    bool isFolder = false;
};

using FolderListing = std::vector<FolderEntry>;

class FolderCache {
public:
    static FolderCache& Current();

    // The entries of a folder without "." and ".."; names that have no ANSI form or hold a
    // backslash are left out. Null (errno set) when the folder cannot be read.
    std::shared_ptr<FolderListing const> Entries(std::string const& folder);
    // The listing of a folder when one is kept and the folder has not changed since; null
    // otherwise. Never reads the folder.
    std::shared_ptr<FolderListing const> Kept(std::string const& folder);
    // The first entry whose name equals the ANSI name without regard to case, or null.
    static FolderEntry const* FindNoCase(FolderListing const& entries, std::string_view ansi);
    // The entry of exactly that ANSI name, or null.
    static FolderEntry const* FindExact(FolderListing const& entries, std::string_view ansi);
    // Drops the listing of a folder after a change made through the layer.
    void Forget(std::string const& folder);
    // Updates the listing of a folder, when one is kept, after the layer made the name (as on
    // disk) in it, or removed it.
    void Added(std::string const& folder, std::string const& name);
    void Removed(std::string const& folder, std::string const& name);
    // Keeps an empty listing for a folder that the layer has just made.
    void Made(std::string const& folder);
    // Folder reads since the last reset (for tests of the cache).
    std::size_t ScanCount() const { return m_scans; }

private:
    struct Cached;
    FolderCache();
    ~FolderCache();
    void Clear();
    // The kept listing still stands for the folder of that status.
    static bool IsCurrent(Cached const& cached, struct stat const& status);
    // The kept listing of a folder after a change made through the layer, taking the
    // folder's new modification time; null (and nothing kept) when the folder is not the
    // one listed. The listing is the caller's to change: a copy when another user holds it.
    FolderListing* Changed(std::string const& folder);
    // Reads the listing of a folder of that status and keeps it.
    Cached const* Scan(std::string const& folder, struct stat const& status, bool afterOwnChange);

    std::unordered_map<std::string, std::unique_ptr<Cached>> m_cached;
    std::size_t m_scans = 0;
};

// The last name of a Linux path.
std::string BaseName(std::string const& path);

// The case-folded form of an ANSI name.
std::string FoldName(std::string_view ansi);

}
