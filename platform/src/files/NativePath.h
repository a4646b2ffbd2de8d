#pragma once
// Windows paths to Linux paths. "X:\a\b" (either separator) names the file b in
// the folder a of drive X, found inside the drive's folder name by name: the exact
// name first, else the first name that equals it without regard to case, in the
// order of the folder's listing. Paths without a drive are taken relative to the
// current folder. Names are refused ("." , "..", control characters and
// < > : " | ? *) so that no path can leave its drive's folder, and a symbolic
// link is followed only when it leads to a place inside the same drive's folder.

#include "core/Fail.h"
#include "files/DriveTable.h"

#include <string>
#include <string_view>
#include <sys/stat.h>

namespace plat::files {

enum class LastName {
    // The last name is looked up like the others.
    Find,
    // The last name is a search pattern: kept as given, wildcards allowed.
    Pattern,
};

struct ResolvedPath {
    Drive* drive = nullptr;
    // The Linux path of the folder that holds the name (the drive's folder for a root).
    std::string folder;
    // The Linux path of the name; for a missing name, the caller's name in UTF-8.
    std::string path;
    // The last name in ANSI: as on disk when it exists, else as given; empty for a root.
    std::string name;
    // The last name as the caller wrote it.
    std::string givenName;
    bool exists = false;
    bool isRoot = false;
    // The path ended in a separator.
    bool trailingSeparator = false;
    // The status of the name when it exists (symbolic links followed). A folder's size and
    // times may be those of its first lookup: what changes them inside it is not reported
    // as a change of the folder.
    struct stat status {};
};

// Resolves a Windows path. Every folder on the way must exist; the last name need
// not. Returns the Win32 error (ERROR_SUCCESS when resolved).
DWORD ResolvePath(char const* text, ResolvedPath& resolved, LastName last = LastName::Find);
// ResolvePath for a path that must name an existing file or folder: ERROR_FILE_NOT_FOUND
// when the last name does not exist.
DWORD ResolveExisting(char const* text, ResolvedPath& resolved);
// ResolveExisting for a caller that only reads the answer: it is resolved, or a kept answer
// of the same path, not copied. Valid until the next resolution.
DWORD ResolveExisting(char const* text, ResolvedPath& resolved, ResolvedPath const*& answer);

// The full Windows form of a path as the caller spelt it: made absolute from the current
// folder, with one '\\' between names and none at the end but after a root ("C:\\").
// Empty when the path has no drive and the current folder has none either.
std::string FullPathText(std::string_view text);

// Whether a Linux path of a drive may be used: it is not a symbolic link, or the link
// leads to a place inside the drive's folder.
bool StaysInDrive(std::string const& path, Drive const& drive);

// The FILE_ATTRIBUTE_* bits of a name of a drive: read-only without the owner's write
// permission or on a CD drive, hidden for names that begin with '.' (but "." and ".."),
// archive for files.
DWORD AttributesOf(mode_t mode, std::string const& ansiName, Drive const& drive);

// The Win32 error for an errno value.
DWORD ErrorOf(int errnoValue);

// True for both path separators, '\\' and '/'.
bool IsSeparator(char c);
// True when the drive or the file's owner write bit forbids changes.
bool IsReadOnly(ResolvedPath const& resolved);

}
