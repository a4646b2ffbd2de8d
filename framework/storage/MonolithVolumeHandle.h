#pragma once

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/ZobrVolumeHandle.h"

#include <memory>

namespace Ravo::Omk {

// A Monolith archive seen as a volume. It owns the archive's container and its root chunk,
// and with it the tree that the archive's directory and file handles point into; they are
// valid only while the volume exists. Operations that concern a physical drive are refused.
class MonolithVolumeHandle : public ZobrVolumeHandle {
public:
    using ZobrFile = ZobrStorageEngine::ZobrFile;
    using MonolithChunk = MonolithStorageEngine::MonolithChunk;

    // A volume of the engine (not owned) over the open container and its opened root chunk,
    // both owned. Its names and flags come from the container's file; without one, they stay
    // empty and false after StorageEngineError::kNoFileDirectory "ZobrFile::Readable" and
    // "ZobrFile::Writeable".
    MonolithVolumeHandle(ResourceEngine* engine, std::unique_ptr<ZobrFile> file, std::unique_ptr<MonolithChunk> root);
    // Deletes the container first (closing its file), then the root chunk with the tree.
    ~MonolithVolumeHandle() override;

    // Refused: ResourceSystemError::kNotSupported with "MonolithVolumeHandle::<operation>",
    // false or 0.
    bool Lock() override;
    bool Unlock() override;
    bool Insert() override;
    bool Remove() override;
    bool Lockable() override;
    bool Removable() override;
    // Checks every checksum of the archive's container; false without a container.
    bool Verify() override;
    // The open file that holds the archive (owned by the container), or null.
    File* ArchiveFile() override;
    // Refused: ResourceSystemError::kNotSupported, 0.
    std::uint64_t Size() override;
    std::uint64_t Free() override;
    std::uint32_t ClusterSize() override;
    std::uint32_t ReadAhead() override;
    // Refused: ResourceSystemError::kNotSupported "MonolithVolumeHandle::Label", false.
    bool SetLabel(String const& label) override;
    // Reports ResourceSystemError::kNotSupported "MonolithVolumeHandle::Label" and returns the
    // name all the same.
    String const& Label() override;
    // Refused: ResourceSystemError::kNotSupported, 0.
    std::uint32_t Serial() override;
    // True when the text, or the text with ".zob" appended, is the name exactly.
    bool IsNamed(String const& text) override;

    // The archive's root chunk (owned by the volume), or null.
    MonolithChunk* RootChunk() const { return m_rootChunk.get(); }

private:
    std::unique_ptr<ZobrFile> m_zobrFile;
    std::unique_ptr<MonolithChunk> m_rootChunk;
};

}
