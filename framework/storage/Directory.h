#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/Resource.h"

namespace Ravo::Omk {

class DirectoryHandle;
class Path;
class String;
class Volume;
struct Descriptor;

// A storage directory front object. Directories opened for the same folder share one
// handle. Every service needs an open directory; without one it reports
// ResourceSystemError::kNoHandle and returns false, 0 or null.
class Directory : public Resource {
public:
    Directory();
    ~Directory() override;

    // Stores the handle, and its typed view when it is a DirectoryHandle.
    void Attach(ResourceHandle* handle) override;
    // A handle and a typed handle are attached.
    virtual bool IsOpen() const;

    // Every open and create reports and returns false when it fails:
    // ResourceSystemError::kAlreadyOpen when this directory is open already,
    // ResourceSystemError::kNoHandle with "Path parent", "Parent", "Directory" or "Volume"
    // when what it is given is not open, ResourceSystemError::kNoSystem without a storage
    // system, else the cause, ResourceSystemError::kOpenFailed and
    // StorageSystemError::kDirectoryOpenFailed with the text of what was asked for. Creates
    // the path's pending name in the path's directory.
    virtual bool Create(Path const& path, bool mayOpenExisting);
    // Creates the name in parent.
    virtual bool Create(String const& name, Directory const& parent, bool mayOpenExisting);
    // Shares the other directory's handle.
    virtual bool Open(Directory const& other);
    // The volume's root directory.
    virtual bool Open(class Volume const& volume);
    // The path's pending name in the path's directory; for a path without a directory, the
    // root of the volume of that name (its failure adds ResourceSystemError::kNoHandle
    // "Volume").
    virtual bool Open(Path const& path, bool mayCreate);
    // The name in parent.
    virtual bool Open(String const& name, Directory const& parent, bool mayCreate);
    // The path's pending name in the path's directory, which HasDirectory has just found
    // there: the engine may take that answer for its own check.
    bool OpenFound(Path const& path);

    // The entry operations refuse a name that is not one entry of the folder
    // (StorageEngineError::kInvalidName). Deletes the entry.
    virtual bool Delete(String const& name) const;
    // Moves the path's pending name from the path's directory into this one; a directory
    // goes into an existing one only with mergeDirectories, a file replaces one only with
    // overwrite. StorageSystemError::kNoParent when the path has no directory,
    // ResourceSystemError::kNoHandle "Parent" when it is not open.
    virtual bool Move(Path const& source, bool mergeDirectories, bool overwrite) const;
    // Moves the entry name of source into this directory.
    virtual bool Move(String const& name, Directory const& source, bool mergeDirectories, bool overwrite) const;
    // Copies as Move moves.
    virtual bool Copy(Path const& source, bool mergeDirectories, bool overwrite) const;
    virtual bool Copy(String const& name, Directory const& source, bool mergeDirectories, bool overwrite) const;
    // The directory holds no entry.
    virtual bool IsEmpty() const;
    // The directory holds a sub-directory of that name.
    virtual bool HasDirectory(String const& name) const;
    // The directory holds a file of that name.
    virtual bool HasFile(String const& name) const;
    // HasFile, else HasDirectory.
    virtual bool Exists(String const& name) const;
    // Appends a Descriptor per matching entry; the caller owns and deletes each one.
    // Returns their number, 0 without a handle.
    virtual int Enumerate(String const& pattern, BasicList<Descriptor*>& entries) const;
    // Attaches root to the top directory of this directory's volume.
    // StorageSystemError::kNoTopDirectory when there is none.
    virtual bool Root(Directory& root) const;
    // Attaches volume to the volume this directory lies on.
    // StorageSystemError::kNotVolumeRoot when the top directory is no volume's root.
    virtual bool Volume(class Volume& volume) const;
    // The handle's flags: readable, writeable, deletable, archived, hidden.
    virtual bool Readable() const;
    virtual bool Writeable() const;
    virtual bool Deletable() const;
    virtual bool Archived() const;
    virtual bool Hidden() const;
    // Renames the directory.
    virtual bool Name(String const& name) const;
    // The handle's text, valid until the handle's next FullName; null without a handle.
    virtual String const* FullName(bool full, bool native) const;
    // What follows the directory in a full name ("/" symbolic).
    virtual String const* Separator(bool native) const;
    // The directory has a parent (it is no root).
    virtual bool HasParent() const;
    // Attaches parent to the parent directory. StorageSystemError::kNoParent for a root.
    virtual bool Parent(Directory& parent) const;
    // Not supported: ResourceSystemError::kNotSupported "Directory::Changed", false.
    virtual bool Changed();

    // The attached handle as a DirectoryHandle, or null.
    DirectoryHandle* TypedHandle() const { return m_directoryHandle; }

private:
    // The open steps for the path's pending name in the path's directory.
    bool OpenPath(Path const& path, bool mayCreate, bool mayOpenExisting, bool foundByCaller = false);
    // The open steps for the name in parent.
    bool OpenIn(String const& name, Directory const& parent, bool mayCreate, bool mayOpenExisting);
    // Reports and returns false unless this directory is open, out is not and there is a
    // storage system: the first steps of every navigation.
    bool MayNavigate(Resource const& out, char const* outClass) const;
    // Moves or copies the entry of source (null: a path without a directory) into this one.
    bool Transfer(bool move, String const& name, Directory const* source, bool mergeDirectories,
                  bool overwrite) const;

    DirectoryHandle* m_directoryHandle = nullptr;
};

}
