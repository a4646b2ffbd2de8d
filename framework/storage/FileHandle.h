#pragma once

#include "framework/core/BasicSet.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/String.h"
#include "framework/storage/AccessStyle.h"

#include <cstdint>

namespace Ravo::Omk {

class AccessStatus;
class DirectoryHandle;

// The handle base of an open file: its names, its directory (held with a reference), its
// access style, the position where the last transfer ended, and the transfers that are
// still pending. Read and Write register a transfer and hand it to the engine.
class FileHandle : public ResourceHandle {
public:
    // The kind of every file handle: the storage family (0x30000) and the class.
    static constexpr std::uint32_t kHandleKind = 0x30003;

    // A file of the engine (not owned) with the given names and style; every flag false.
    explicit FileHandle(ResourceEngine* engine, String const& name = String(),
                        String const& nativeName = String(), AccessStyle const& style = AccessStyle());
    // Leaves its directory and deletes every pending transfer.
    ~FileHandle() override;

    // The engine's transfer of a registered status: sets its byte count and state and
    // returns it. The base transfers nothing.
    virtual AccessStatus* PerformRead(AccessStatus* status);
    // Reads length bytes at offset into buffer, or into a buffer that the status allocates
    // and owns when buffer is null. Null after a report: StorageEngineError::kNotReadable
    // (not readable), StorageEngineError::kNoReadBuffer (no memory),
    // ResourceSystemError::kNotSupported (4 GiB or more), ResourceSystemError::kNoSystem
    // (no storage system). The status belongs to this handle until AccessStatus::Release.
    virtual AccessStatus* Read(std::uint64_t offset, std::uint64_t length, void* buffer);
    // The engine's transfer of a registered write, as PerformRead.
    virtual AccessStatus* PerformWrite(AccessStatus* status);
    // Writes length bytes of buffer at offset. Null after a report:
    // StorageEngineError::kNotWriteable (not writeable), StorageEngineError::kNoWriteBuffer
    // (no buffer), ResourceSystemError::kNotSupported (4 GiB or more),
    // ResourceSystemError::kNoSystem (no storage system).
    virtual AccessStatus* Write(std::uint64_t offset, std::uint64_t length, void const* buffer);
    // Makes the file size bytes long; false without a report in the base.
    virtual bool SetSize(std::uint64_t size);
    // The file's length in bytes; 0 in the base.
    virtual std::uint64_t Size();
    // The offset where the engine's last transfer ended.
    virtual std::uint64_t Position();
    // The flags that the engine set when it made the handle.
    virtual bool Readable();
    virtual bool Writeable();
    virtual bool Deletable();
    virtual bool Archived();
    virtual bool Hidden();
    // Replaces the name (the native name stays); true.
    virtual bool Name(String const& newName);
    // The file's name (native: its platform name); full: preceded by its directory's full
    // name and separator. Lives in the handle until the next such call.
    virtual String const& FullName(bool full, bool native);
    // The directory that holds the file, or null.
    virtual DirectoryHandle* Directory();
    // A value the engine keeps in the handle; 0 unless it sets one.
    virtual std::uint32_t EngineValue();
    // The style the file was opened with.
    virtual AccessStyle const& Style();
    // The directory's value; 0 without a directory.
    virtual std::uint64_t ReadThroughLimit();

    // Ends a transfer: takes the status out of the pending set and deletes it with its data
    // when it owns them. Reports StorageEngineError::kNullStatus (null) or
    // StorageEngineError::kForeignStatus (not pending here); false then.
    bool ReleaseStatus(AccessStatus* status);

    // Set by the storage system when it links the tree.
    void SetDirectory(DirectoryHandle* directory) { m_directory = directory; }

    // The number of transfers not yet released.
    std::size_t PendingCount() const { return m_pending.size(); }

protected:
    String m_name;
    String m_nativeName;
    std::uint32_t m_engineValue = 0;
    std::uint64_t m_position = 0;
    bool m_readable = false;
    bool m_writeable = false;
    bool m_deletable = false;
    bool m_archived = false;
    bool m_hidden = false;
    AccessStyle m_style;
    // The text that FullName returns.
    String m_resultText;

private:
    friend class DirectoryHandle;

    AccessStatus* Register(std::uint64_t offset, std::uint64_t length, void* data, bool ownsData);

    DirectoryHandle* m_directory = nullptr;
    BasicSet<AccessStatus*> m_pending;
};

}
