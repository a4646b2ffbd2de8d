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
// reports ResourceSystem 31 and returns false, 0 or null.
class Volume : public Resource {
public:
    Volume();
    ~Volume() override;

    // Stores the handle, and its typed view when it is a VolumeHandle.
    void Attach(ResourceHandle* handle) override;
    // A handle and a typed handle are attached.
    virtual bool IsOpen() const;

    // Every open reports and returns false when it fails: ResourceSystem 32 when this volume
    // is open already, 33 without a storage system, else the cause, ResourceSystem 17 and
    // StorageSystem 8 with the text of what was asked for.
    // Shares the other volume's handle; other unopened: ResourceSystem 31 "Volume".
    virtual bool Open(Volume const& other);
    // The volume named by the path's pending name; the path's directory, when it has one,
    // is the folder in which an archive of that name is looked for.
    virtual bool Open(Path const& path, bool mayCreate);
    // The archive volume held in an open file.
    virtual bool Open(File const& archive);
    // By name, with an optional folder that holds an archive (null for a drive).
    virtual bool Open(String const* name, Directory const* parent, bool mayCreate);

    virtual bool LockMedia() const;
    virtual bool UnlockMedia() const;
    virtual bool Insert() const;
    virtual bool Remove() const;
    virtual bool Readable() const;
    virtual bool Writeable() const;
    virtual bool Lockable() const;
    virtual bool Removable() const;
    virtual bool Verify() const;
    // The handle's text, valid until the handle's next FullName; null without a handle.
    virtual String const* FullName(bool full, bool native) const;
    virtual String const* Separator(bool native) const;
    // The file that holds an archive volume (owned by the handle), or null.
    virtual File* ArchiveFile() const;
    virtual std::uint64_t Size() const;
    virtual std::uint64_t Free() const;
    virtual std::uint32_t ClusterSize() const;
    virtual std::uint32_t ReadAhead() const;
    virtual bool SetLabel(String const& label) const;
    virtual String const* Label() const;
    virtual std::uint32_t Serial() const;
    // Not supported: ResourceSystem 255 "Volume::Changed", false.
    virtual bool Changed();

    // The attached handle as a VolumeHandle, or null.
    VolumeHandle* TypedHandle() const { return m_volumeHandle; }

private:
    VolumeHandle* m_volumeHandle = nullptr;
};

}
