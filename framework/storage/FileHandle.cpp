/*
 * Carries the part of an open file that does not depend on the engine: checks on transfers,
 * ownership of their statuses, names and flags. Read and Write test the flags and the length,
 * register a status in the pending set and pass it to PerformRead or PerformWrite, which a derived
 * handle overrides to move the bytes. The status stays in that set until ReleaseStatus or the
 * destructor deletes it. The position, the flags and the engine value are only kept here, so the
 * derived handle has to set them.
 */
#include "framework/storage/FileHandle.h"

#include "framework/core/Error.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/StorageSystem.h"

#include <new>

namespace Ravo::Omk {

namespace {

// A status records the length of its transfer in 32 bits.
constexpr std::uint64_t kLongestTransfer = 0xFFFFFFFF;

}

// All flags start false, so Read and Write refuse until a derived handle sets them.
FileHandle::FileHandle(ResourceEngine* engine, String const& name, String const& nativeName,
                       AccessStyle const& style)
    : ResourceHandle(engine, kHandleKind), m_name(name), m_nativeName(nativeName), m_style(style)
{
}

FileHandle::~FileHandle()
{
    // The directory's list holds this handle, which is going now: it is taken out without
    // the close that RemoveFile would make on it.
    if (m_directory) {
        DirectoryHandle* directory = m_directory;
        // Cleared before the calls below, so that nothing they reach finds this handle still
        // linked to the directory.
        m_directory = nullptr;
        directory->ForgetFile(this);
        if (StorageSystem* system = StorageSystemOf(this))
            system->Close(directory, nullptr);
    }
    // ReleaseStatus erases the element from the set, so the first one is fetched anew each round.
    while (!m_pending.empty())
        ReleaseStatus(*m_pending.begin());
}

AccessStatus* FileHandle::PerformRead(AccessStatus* status)
{
    return status;
}

AccessStatus* FileHandle::Read(std::uint64_t offset, std::uint64_t length, void* buffer)
{
    if (!Readable())
        return ReportFailureNull(StorageEngineError::kNotReadable);
    // A longer request would be cut to its low 32 bits and could then report complete.
    if (length > kLongestTransfer)
        return ReportFailureNull(ResourceSystemError::kNotSupported, "FileHandle::Read");
    std::uint64_t const limit = ReadThroughLimit();
    // A short forward jump is read through and thrown away instead of skipped. With the position
    // at 100 and a limit of 64, offset 160 reads the 60 bytes between first, while offset 164 goes
    // there directly. The inner call starts at m_position, so it does not recurse again, and its
    // failure does not stop the read that was asked for.
    if (offset > m_position && offset - m_position < limit) {
        if (AccessStatus* gap = Read(m_position, offset - m_position, nullptr))
            ReleaseStatus(gap);
    }
    bool ownsData = false;
    if (!buffer) {
        // Even a length of 0 yields a non-null pointer, so null here means that memory ran out.
        buffer = new (std::nothrow) unsigned char[length];
        if (!buffer)
            return ReportFailureNull(StorageEngineError::kNoReadBuffer);
        ownsData = true;
    }
    AccessStatus* status = Register(offset, length, buffer, ownsData);
    if (!StorageSystemOf(this))
        return ReportFailureNull(ResourceSystemError::kNoSystem);
    return PerformRead(status);
}

AccessStatus* FileHandle::PerformWrite(AccessStatus* status)
{
    return status;
}

AccessStatus* FileHandle::Write(std::uint64_t offset, std::uint64_t length, void const* buffer)
{
    if (!Writeable())
        return ReportFailureNull(StorageEngineError::kNotWriteable);
    if (!buffer)
        return ReportFailureNull(StorageEngineError::kNoWriteBuffer);
    if (length > kLongestTransfer)
        return ReportFailureNull(ResourceSystemError::kNotSupported, "FileHandle::Write");
    // The status has one data pointer for both directions, hence the cast. It does not own the
    // buffer, so releasing it leaves the caller's bytes alone.
    AccessStatus* status = Register(offset, length, const_cast<void*>(buffer), false);
    if (!StorageSystemOf(this))
        return ReportFailureNull(ResourceSystemError::kNoSystem);
    return PerformWrite(status);
}

bool FileHandle::SetSize(std::uint64_t size)
{
    return false;
}

std::uint64_t FileHandle::Size()
{
    return 0;
}

std::uint64_t FileHandle::Position()
{
    return m_position;
}

bool FileHandle::Readable()
{
    return m_readable;
}

bool FileHandle::Writeable()
{
    return m_writeable;
}

bool FileHandle::Deletable()
{
    return m_deletable;
}

bool FileHandle::Archived()
{
    return m_archived;
}

bool FileHandle::Hidden()
{
    return m_hidden;
}

bool FileHandle::Name(String const& newName)
{
    m_name = newName;
    return true;
}

String const& FileHandle::FullName(bool full, bool native)
{
    String text;
    if (full && m_directory) {
        text = m_directory->FullName(true, native);
        text += m_directory->Separator(native);
    }
    text += native ? m_nativeName : m_name;
    m_resultText = text;
    return m_resultText;
}

DirectoryHandle* FileHandle::Directory()
{
    return m_directory;
}

std::uint32_t FileHandle::EngineValue()
{
    return m_engineValue;
}

AccessStyle const& FileHandle::Style()
{
    return m_style;
}

std::uint64_t FileHandle::ReadThroughLimit()
{
    // With 0 no gap is below the limit, so a file without a directory never reads through.
    return m_directory ? m_directory->ReadThroughLimit() : 0;
}

bool FileHandle::ReleaseStatus(AccessStatus* status)
{
    if (!status)
        return ReportFailure(StorageEngineError::kNullStatus);
    // The pointer is looked up before it is dereferenced, so a status of another handle is turned
    // down untouched.
    auto found = m_pending.find(status);
    if (found == m_pending.end())
        return ReportFailure(StorageEngineError::kForeignStatus);
    m_pending.erase(found);
    if (status->m_ownsData)
        delete[] static_cast<unsigned char*>(status->m_data);
    delete status;
    return true;
}

AccessStatus* FileHandle::Register(std::uint64_t offset, std::uint64_t length, void* data, bool ownsData)
{
    auto* status = new AccessStatus;
    status->m_data = data;
    status->m_offset = offset;
    // The cast loses nothing, because both callers refuse lengths above 0xFFFFFFFF.
    status->m_length = static_cast<std::uint32_t>(length);
    status->m_state = AccessStatus::kIncomplete;
    status->m_ownsData = ownsData;
    status->m_owner = this;
    m_pending.insert(status);
    return status;
}

}
