/*
 * Turns paths into file specifications, and opens, creates, closes and deletes movie files.
 * NativePathNameToFSSpec splits a path into a folder, kept in a table, and a length-prefixed name;
 * PathOf joins the two again for the routines that take a specification. An open file takes a slot
 * in a second table, with a shared source for reading or a descriptor for writing, until
 * CloseMovieFile frees it. A reset empties both tables, so earlier specifications and reference
 * numbers no longer hold.
 */
#include "qt/MovieFiles.h"

#include "core/NewFile.h"
#include "core/Settings.h"
#include "files/NativePath.h"
#include "qt/Model.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace plat::qt {

namespace {

constexpr std::size_t kMaxName = 255;
// Reference numbers are 16-bit and 0 is never one.
constexpr std::size_t kMaxOpenFiles = 32767;

struct OpenFile {
    bool inUse = false;
    std::shared_ptr<FileSource> readable;
    int writable = -1;
};

struct State {
    // The folders of specifications; a spec's parID is an index from 1.
    std::vector<std::string> folders;
    std::vector<OpenFile> files;
};

State& Current()
{
    // Never destroyed (core/Process.h).
    static State& state = *new State;
    return state;
}

// The slot stays in the table and is only marked free, so the numbers of other files do not shift.
// A readable source is merely let go: media that share it keep it open.
void Release(OpenFile& file)
{
    if (file.writable >= 0)
        close(file.writable);
    file = OpenFile {};
}

void Reset()
{
    // An OpenFile does not close its descriptor when destroyed, so this must happen before the
    // table is replaced.
    for (auto& file : Current().files)
        Release(file);
    Current() = State {};
}

bool const s_registered = (RegisterReset(Reset), true);

// A folder seen before gets its old index. Entries are not removed before a reset, so a parID
// stays valid however many specifications follow.
std::int32_t FolderIndex(std::string const& folder)
{
    auto& folders = Current().folders;
    for (std::size_t i = 0; i < folders.size(); ++i) {
        if (folders[i] == folder)
            return static_cast<std::int32_t>(i + 1);
    }
    folders.push_back(folder);
    return static_cast<std::int32_t>(folders.size());
}

// The pointer leads into the vector, so it must not be kept across AddFile, which may move the
// elements.
OpenFile* FileOf(short fileRef)
{
    auto& files = Current().files;
    if (fileRef <= 0 || static_cast<std::size_t>(fileRef) > files.size() || !files[fileRef - 1].inUse)
        return nullptr;
    return &files[fileRef - 1];
}

// A free reference number for a file, or 0 when the table is full.
short AddFile(OpenFile file)
{
    auto& files = Current().files;
    // The lowest free slot is reused: after file 2 of 3 is closed, the next file becomes 2.
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i].inUse) {
            files[i] = std::move(file);
            files[i].inUse = true;
            return static_cast<short>(i + 1);
        }
    }
    // On a full table a writable descriptor remains the caller's to close.
    if (files.size() >= kMaxOpenFiles)
        return 0;
    file.inUse = true;
    files.push_back(std::move(file));
    return static_cast<short>(files.size());
}

}

std::string PathOf(QT::FSSpec const& spec)
{
    auto const& folders = Current().folders;
    // Byte 0 of the name is its length, so an empty name is refused here along with a parID
    // outside the table.
    if (spec.parID <= 0 || static_cast<std::size_t>(spec.parID) > folders.size() || spec.name[0] == 0)
        return {};
    std::string name(reinterpret_cast<char const*>(spec.name + 1), spec.name[0]);
    // A separator or a dot name would lead out of the folder the specification names.
    if (name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    return folders[spec.parID - 1] + "/" + name;
}

std::shared_ptr<FileSource> ReadableFile(short fileRef)
{
    auto* file = FileOf(fileRef);
    return file ? file->readable : nullptr;
}

int WritableFile(short fileRef)
{
    auto* file = FileOf(fileRef);
    return file ? file->writable : -1;
}

}

namespace QT {

using plat::qt::Injected;
using plat::qt::SetError;

OSErr NativePathNameToFSSpec(char const* path, FSSpec* spec, long)
{
    if (Injected("NativePathNameToFSSpec"))
        return GetMoviesError();
    if (!path || !spec)
        return SetError(paramErr);
    plat::files::ResolvedPath resolved;
    auto error = plat::files::ResolvePath(path, resolved);
    if (error != ERROR_SUCCESS && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME) {
        // A name that cannot be used as it is (a link that leaves its drive) can still be
        // created anew in its folder.
        error = plat::files::ResolvePath(path, resolved, plat::files::LastName::Pattern);
        // This attempt resolves the last name as a pattern, so wildcards have to be turned away
        // separately.
        if (resolved.givenName.find_first_of("*?") != std::string::npos)
            return SetError(bdNamErr);
        // Makes the result fnfErr with the specification filled in, as for a new file.
        resolved.exists = false;
    }
    if (error == ERROR_INVALID_NAME || error == ERROR_FILENAME_EXCED_RANGE || error == ERROR_BAD_PATHNAME)
        return SetError(bdNamErr);
    if (error != ERROR_SUCCESS)
        return SetError(dirNFErr);
    if (resolved.isRoot)
        return SetError(bdNamErr);
    // For "/clip.mov" the folder is the empty string and the name "clip.mov"; PathOf puts the
    // slash back between them.
    auto const slash = resolved.path.rfind('/');
    auto const name = resolved.path.substr(slash + 1);
    if (name.empty() || name.size() > plat::qt::kMaxName)
        return SetError(bdNamErr);
    std::memset(spec, 0, sizeof(FSSpec));
    spec->vRefNum = -1;
    spec->parID = plat::qt::FolderIndex(resolved.path.substr(0, slash));
    spec->name[0] = static_cast<unsigned char>(name.size());
    std::memcpy(spec->name + 1, name.data(), name.size());
    // fnfErr still comes with a complete specification, which CreateMovieFile can use.
    return SetError(resolved.exists ? noErr : fnfErr);
}

OSErr OpenMovieFile(FSSpec const* spec, short* fileRef, std::int8_t)
{
    if (!spec || !fileRef)
        return SetError(paramErr);
    *fileRef = 0;
    plat::qt::ClearRefusal();
    if (Injected("OpenMovieFile"))
        return GetMoviesError();
    auto const path = plat::qt::PathOf(*spec);
    if (path.empty())
        return plat::qt::Refuse(fnfErr, "no such file");
    OSErr error = noErr;
    std::string why;
    auto source = plat::qt::FileSource::Open(path, error, why);
    if (!source)
        return plat::qt::Refuse(error, std::move(why));
    plat::qt::OpenFile file;
    file.readable = std::move(source);
    *fileRef = plat::qt::AddFile(std::move(file));
    // When the table is full the number is 0, and the source is released with the argument it was
    // moved into.
    return SetError(*fileRef ? noErr : ioErr);
}

OSErr CreateMovieFile(FSSpec const* spec, OSType, short, long flags, short* fileRef, Movie* movie)
{
    if (!spec || !fileRef || !movie)
        return SetError(paramErr);
    *fileRef = 0;
    *movie = nullptr;
    if (Injected("CreateMovieFile"))
        return GetMoviesError();
    auto const path = plat::qt::PathOf(*spec);
    if (path.empty())
        return SetError(dirNFErr);
    auto const existing = (flags & createMovieFileDeleteCurFile) ? plat::ExistingName::Replace : plat::ExistingName::Fail;
    int const fd = plat::CreateNewFile(path, existing);
    if (fd < 0)
        return SetError(errno == EEXIST ? dupFNErr : errno == EACCES || errno == EPERM ? permErr : ioErr);
    // The file already exists at this point, so a failure here closes and removes it before the
    // error of NewMovie is returned.
    Movie const created = NewMovie(0);
    if (!created) {
        close(fd);
        unlink(path.c_str());
        return GetMoviesError();
    }
    plat::qt::OpenFile file;
    file.writable = fd;
    *fileRef = plat::qt::AddFile(std::move(file));
    if (!*fileRef) {
        close(fd);
        DisposeMovie(created);
        return SetError(ioErr);
    }
    *movie = created;
    return SetError(noErr);
}

OSErr CloseMovieFile(short fileRef)
{
    if (Injected("CloseMovieFile"))
        return GetMoviesError();
    auto* file = plat::qt::FileOf(fileRef);
    if (!file)
        return SetError(paramErr);
    plat::qt::Release(*file);
    return SetError(noErr);
}

OSErr DeleteMovieFile(FSSpec const* spec)
{
    if (Injected("DeleteMovieFile"))
        return GetMoviesError();
    if (!spec)
        return SetError(paramErr);
    auto const path = plat::qt::PathOf(*spec);
    // An empty path skips unlink, so it is tested before errno, which would then be left from some
    // earlier call. Unlinking removes only the name; a file still open stays usable through its
    // descriptor.
    if (path.empty() || unlink(path.c_str()) != 0)
        return SetError(path.empty() || errno == ENOENT ? fnfErr : permErr);
    return SetError(noErr);
}

}
