#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/BasicSet.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/String.h"

#include <cstdint>

namespace Ravo::Omk {

class FileHandle;
class VolumeHandle;
struct Descriptor;

// The handle base of a directory. It knows its parent (or, for a root, its volume) and
// holds references on its child volumes, child directories and open files, grouped by
// name; the storage system links and unlinks them. The generic Copy and Move work
// between any two directory handles, of any engines.
class DirectoryHandle : public ResourceHandle {
public:
    // The kind of every directory handle: the storage family (0x30000) and the class.
    static constexpr std::uint32_t kHandleKind = 0x30002;

    // A directory of the engine (not owned) with the given names; every flag false.
    explicit DirectoryHandle(ResourceEngine* engine, String const& name = String(),
                             String const& nativeName = String(), String const& separator = String());
    // Releases every child and open file, and its own links above.
    ~DirectoryHandle() override;

    // Deletes the entry; StorageEngineError::kDeleteRefused and false in the base.
    virtual bool Delete(String const& name);
    // Moves the entry name of source into this directory: the generic move (copy, then
    // delete in source); StorageEngineError::kTransferFailed and false when either step
    // fails.
    virtual bool Move(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite);
    // Copies the entry name of source into this directory through the storage system; a
    // directory with all it holds. False after a report when anything did not copy.
    virtual bool Copy(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite);
    // The directory holds no entry; true in the base.
    virtual bool IsEmpty();
    // The directory holds a sub-directory of that name; false in the base.
    virtual bool HasDirectory(String const& name);
    // The directory holds a file of that name; false in the base.
    virtual bool HasFile(String const& name);
    // Appends a new Descriptor (owned by the caller) per entry matching the pattern to
    // entries and returns their number; 0 in the base.
    virtual int Enumerate(String const& pattern, BasicList<Descriptor*>& entries);
    // The flags that the engine set when it made the handle.
    virtual bool Readable();
    virtual bool Writeable();
    virtual bool Deletable();
    virtual bool Archived();
    virtual bool Hidden();
    // Renames the directory; the base sets both names; true.
    virtual bool Name(String const& newName);
    // The directory's name (native: its platform name); full: preceded by the full name and
    // separator of its parent, or of its volume for a root. Lives in the handle until the
    // next such call. (A full name is made of the directories' own names, not of their
    // FullName.)
    virtual String const& FullName(bool full, bool native);
    // What follows the directory in a full name: "/" symbolic, the separator field native.
    virtual String const& Separator(bool native);
    // The parent directory, or null for a root.
    virtual DirectoryHandle* Parent();
    // The volume whose root this directory is, or null.
    virtual VolumeHandle* Volume();
    // The parent's value, else the volume's, else 0.
    virtual std::uint64_t ReadThroughLimit();
    // Takes a reference on the child and lists it; true.
    virtual bool AddVolume(VolumeHandle* volume);
    // Releases the listed child; not listed: StorageEngineError::kNotChildVolume (its
    // name), false.
    virtual bool RemoveVolume(VolumeHandle* volume);
    // Takes a reference on the child and lists it; true.
    virtual bool AddDirectory(DirectoryHandle* directory);
    // Not listed: StorageEngineError::kNotChildDirectory (its name), false.
    virtual bool RemoveDirectory(DirectoryHandle* directory);
    // Takes a reference on the file and lists it under its name; true.
    virtual bool AddFile(FileHandle* file);
    // Releases the listed file; StorageEngineError::kNoOpenFile (no open file of its name)
    // or StorageEngineError::kFileNotListed (not in that list), false.
    virtual bool RemoveFile(FileHandle* file);

    // Set by the storage system when it links the tree.
    void SetParent(DirectoryHandle* parent) { m_parent = parent; }
    void SetVolume(VolumeHandle* volume) { m_volume = volume; }

    // Appends the full name, as FullName(true, native) gives it, to text.
    void AppendFullName(String& text, bool native);

    // The child directories, each held with a reference.
    BasicList<DirectoryHandle*> const& ChildDirectories() const { return m_childDirectories; }
    BasicList<VolumeHandle*> const& ChildVolumes() const { return m_childVolumes; }
    // The open file handles of that name (exact), or null when none is open.
    BasicList<FileHandle*> const* OpenFilesNamed(String const& name) const;
    // The number of open file handles of every name.
    std::size_t OpenFileCount() const;

protected:
    String m_name;
    String m_nativeName;
    String m_separator;
    bool m_readable = false;
    bool m_writeable = false;
    bool m_deletable = false;
    bool m_archived = false;
    bool m_hidden = false;
    // The text that FullName returns.
    String m_resultText;

private:
    friend class FileHandle;
    friend class VolumeHandle;

    using FileList = BasicList<FileHandle*>;

    FileList* FindFileList(String const& name) const;
    // Takes a reference on the child through the storage system; false after a report.
    bool TakeReference(ResourceHandle* child);
    // Unlists the child (by id) and releases it; false when it is not listed.
    template <class Child>
    bool RemoveChild(BasicList<Child*>& children, Child* child);
    bool CopyDirectory(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite);
    bool CopyFile(String const& name, DirectoryHandle* source, bool overwrite);
    // Takes the child out of the lists without closing it (the child is being destroyed).
    void ForgetDirectory(DirectoryHandle* directory);
    void ForgetFile(FileHandle* file);

    DirectoryHandle* m_parent = nullptr;
    VolumeHandle* m_volume = nullptr;
    BasicList<VolumeHandle*> m_childVolumes;
    BasicList<DirectoryHandle*> m_childDirectories;
    BasicSet<FileList*> m_openFiles;
};

}
