#pragma once

#include "framework/core/Resource.h"

#include <cstdint>

namespace Ravo::Omk {

class Directory;
class File;
class Path;
class String;
class VolumeHandle;

// A storage volume front object: a drive, or an archive seen as a volume. Volumes opened
// for the same thing share one handle. Every service needs an open volume; without one it
// reports ResourceSystemError::kNoHandle and returns false, 0 or null.
class Volume : public Resource {
public:
    Volume();
    ~Volume() override;

    // Stores the handle, and its typed view when it is a VolumeHandle.
    void Attach(ResourceHandle* handle) override;
    // A handle and a typed handle are attached.
    virtual bool IsOpen() const;

    // Every open reports and returns false when it fails: ResourceSystemError::kAlreadyOpen
    // when this volume is open already, ResourceSystemError::kNoSystem without a storage
    // system, else the cause, ResourceSystemError::kOpenFailed and
    // StorageSystemError::kVolumeOpenFailed with the text of what was asked for.
    // Shares the other volume's handle; other unopened: ResourceSystemError::kNoHandle
    // "Volume".
    virtual bool Open(Volume const& other);
    // The volume named by the path's pending name; the path's directory, when it has one,
    // is the folder in which an archive of that name is looked for.
    virtual bool Open(Path const& path, bool mayCreate);
    // The archive volume held in an open file.
    virtual bool Open(File const& archive);
    // By name, with an optional folder that holds an archive (null for a drive).
    virtual bool Open(String const* name, Directory const* parent, bool mayCreate);

    // The services forward to the handle (false, 0 or null after ResourceSystemError::kNoHandle
    // without one). Locks the media in the drive.
    virtual bool LockMedia() const;
    // Allows the media to be removed again.
    virtual bool UnlockMedia() const;
    // Loads the media.
    virtual bool Insert() const;
    // Ejects the media.
    virtual bool Remove() const;
    // The volume may be read.
    virtual bool Readable() const;
    // The volume may be written.
    virtual bool Writeable() const;
    // The media can be locked in the drive.
    virtual bool Lockable() const;
    // The media can be removed.
    virtual bool Removable() const;
    // Checks the volume's contents.
    virtual bool Verify() const;
    // The volume's name, or the archive file's full name; the handle's text, valid until the
    // handle's next FullName.
    virtual String const* FullName(bool full, bool native) const;
    // What follows the volume in a full name (":").
    virtual String const* Separator(bool native) const;
    // The file that holds an archive volume (owned by the handle), or null.
    virtual File* ArchiveFile() const;
    // The size of the volume in bytes.
    virtual std::uint64_t Size() const;
    // The free bytes of the volume.
    virtual std::uint64_t Free() const;
    // The bytes of one cluster.
    virtual std::uint32_t ClusterSize() const;
    // The bytes the volume reads ahead.
    virtual std::uint32_t ReadAhead() const;
    // Sets the volume's label.
    virtual bool SetLabel(String const& label) const;
    // The volume's label, kept by the handle.
    virtual String const* Label() const;
    // The volume's serial number.
    virtual std::uint32_t Serial() const;
    // Not supported: ResourceSystemError::kNotSupported "Volume::Changed", false.
    virtual bool Changed();

    // The attached handle as a VolumeHandle, or null.
    VolumeHandle* TypedHandle() const { return m_volumeHandle; }

private:
    VolumeHandle* m_volumeHandle = nullptr;
};

}
