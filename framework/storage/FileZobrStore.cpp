#include "framework/storage/FileZobrStore.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/File.h"
#include "framework/storage/FileHandle.h"

#include <algorithm>

namespace Ravo::Omk {

namespace {

// A transfer records its length in 32 bits; longer runs go in pieces.
constexpr std::uint64_t kLongestTransfer = 0x40000000;

// True when the status came back complete with all asked bytes; releases it.
bool Completed(AccessStatus* status, std::uint64_t count)
{
    if (!status)
        return false;
    bool const complete = status->IsComplete() && status->m_length == count;
    status->Release();
    return complete;
}

// Runs transfer(done, count) over length bytes in pieces that a status can record; false as
// soon as one fails.
template <class Transfer>
bool InPieces(std::uint64_t length, Transfer&& transfer)
{
    for (std::uint64_t done = 0; done < length;) {
        std::uint64_t const count = std::min(length - done, kLongestTransfer);
        if (!transfer(done, count))
            return false;
        done += count;
    }
    return true;
}

}

FileZobrStore::FileZobrStore(std::unique_ptr<File> file) : m_file(std::move(file))
{
}

FileZobrStore::~FileZobrStore() = default;

std::uint64_t FileZobrStore::Size() const
{
    return m_file->Size();
}

bool FileZobrStore::SetSize(std::uint64_t size)
{
    return m_file->SetSize(size);
}

bool FileZobrStore::Writeable() const
{
    return Writes(*m_file);
}

bool FileZobrStore::Writes(File const& file)
{
    // A file that its folder lets write but that was opened for reading only takes no writes.
    FileHandle* const handle = file.TypedHandle();
    return file.Writeable() && handle && handle->Style().m_write;
}

bool FileZobrStore::Read(std::uint64_t offset, std::uint64_t length, void* buffer)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    return InPieces(length, [&](std::uint64_t done, std::uint64_t count) {
        return Completed(m_file->Read(offset + done, count, bytes + done), count);
    });
}

bool FileZobrStore::Write(std::uint64_t offset, std::uint64_t length, void const* buffer)
{
    auto const* bytes = static_cast<unsigned char const*>(buffer);
    return InPieces(length, [&](std::uint64_t done, std::uint64_t count) {
        return Completed(m_file->Write(offset + done, count, bytes + done), count);
    });
}

String FileZobrStore::Name() const
{
    String const* name = m_file->FullName(false, false);
    return name ? *name : String();
}

}
