#pragma once

#include "framework/core/Resource.h"

#include <cstdint>

namespace Ravo::Omk {

class AccessStatus;
class AccessStyle;
class Directory;
class FileHandle;
class Path;
class String;

// A storage file front object. Every open gets a handle of its own; Attach is the only way
// to share one. Every service needs an open file; without one it reports
// ResourceSystemError::kNoHandle and returns false, 0 or null.
class File : public Resource {
public:
    File();
    ~File() override;

    // Stores the handle, and its typed view when it is a FileHandle.
    void Attach(ResourceHandle* handle) override;
    // A handle and a typed handle are attached.
    virtual bool IsOpen() const;

    // Every open and create reports and returns false when it fails:
    // ResourceSystemError::kAlreadyOpen when this file is open already,
    // ResourceSystemError::kNoHandle with "Path parent", "Parent" or "File" when what it is
    // given is not open, ResourceSystemError::kNoSystem without a storage system, else the
    // cause, ResourceSystemError::kOpenFailed and StorageSystemError::kFileOpenFailed with
    // the text of what was asked for. A path without a directory reports
    // StorageSystemError::kNoParent alone.
    // Creates the path's pending name in the path's directory.
    virtual bool Create(Path const& path, AccessStyle const& style, bool mayOpenExisting);
    // Creates the name in parent.
    virtual bool Create(String const& name, class Directory const& parent, AccessStyle const& style,
                        bool mayOpenExisting);
    // The other's file once more, with a handle of its own and this style.
    virtual bool Open(File const& other, AccessStyle const& style);
    // The path's pending name in the path's directory.
    virtual bool Open(Path const& path, AccessStyle const& style, bool mayCreate);
    // The name in parent.
    virtual bool Open(String const& name, class Directory const& parent, AccessStyle const& style, bool mayCreate);
    // Shares the other file's handle. Reports ResourceSystemError::kAlreadyOpen,
    // ResourceSystemError::kNoSystem, ResourceSystemError::kNoHandle "File" or
    // ResourceSystemError::kReopenFailed.
    virtual bool Attach(File const& other);

    // The transfers return a status owned by the handle (release it with
    // AccessStatus::Release), or null after a report. A null buffer makes the status
    // allocate and own one of length bytes.
    // Reads at Position().
    virtual AccessStatus* Read(std::uint64_t length, void* buffer);
    // Reads at the offset.
    virtual AccessStatus* Read(std::uint64_t offset, std::uint64_t length, void* buffer);
    // Writes at Position().
    virtual AccessStatus* Write(std::uint64_t length, void const* buffer);
    // Writes at the offset.
    virtual AccessStatus* Write(std::uint64_t offset, std::uint64_t length, void const* buffer);
    // Makes the file size bytes long.
    virtual bool SetSize(std::uint64_t size);
    // The file's length in bytes.
    virtual std::uint64_t Size() const;
    // The offset where the last transfer ended.
    virtual std::uint64_t Position() const;
    // The handle's flags: readable, writeable, deletable, archived, hidden.
    virtual bool Readable() const;
    virtual bool Writeable() const;
    virtual bool Deletable() const;
    virtual bool Archived() const;
    virtual bool Hidden() const;
    // Renames the file; a name that is not one entry of a folder:
    // StorageEngineError::kInvalidName.
    virtual bool Name(String const& name);
    // The handle's text, valid until the handle's next FullName; null without a handle.
    // FullName(false, false) is the file's own name.
    virtual String const* FullName(bool full, bool native) const;
    // Attaches directory to the directory that holds the file.
    // StorageSystemError::kNoParent when none.
    virtual bool Directory(class Directory& directory) const;
    // Not supported: ResourceSystemError::kNotSupported "File::Changed", false.
    virtual bool Changed();

    // True when neither file is open, or both are open on equal names (exactly) in the same
    // directory handle.
    bool SameFile(File const& other) const;

    // The attached handle as a FileHandle, or null.
    FileHandle* TypedHandle() const { return m_fileHandle; }

private:
    bool OpenIn(String const& name, class Directory const& parent, AccessStyle const& style, bool mayCreate,
                bool mayOpenExisting);
    bool OpenPath(Path const& path, AccessStyle const& style, bool mayCreate, bool mayOpenExisting);

    FileHandle* m_fileHandle = nullptr;
};

}
