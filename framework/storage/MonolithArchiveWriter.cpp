/*
 * Builds the archive as a stack of open chunks, each begun with a zeroed header that is
 * overwritten when the chunk ends. Begin opens the root chunk and the root folder, the folder and
 * file calls push and pop chunks above them, and Finish closes what is left, adds the tree and
 * fills in the two outermost headers. Bytes pass through a buffer, so a header may be patched
 * there or in the store. The in-memory tree grows alongside and receives each entry's size as its
 * chunk ends. A failure sets m_failed, which makes later calls fail as well.
 */
#include "framework/storage/MonolithArchiveWriter.h"

#include "framework/storage/MonolithChunk.h"
#include "framework/storage/MonolithTreeDirectory.h"
#include "framework/storage/MonolithTreeFile.h"
#include "framework/storage/Stream.h"
#include "framework/storage/ZobrChunkHeader.h"
#include "framework/storage/ZobrFileHeader.h"
#include "framework/storage/ZobrStore.h"

#include <cstring>

namespace Ravo::Omk {

using MonolithTreeEntry = MonolithStorageEngine::MonolithTreeEntry;
using MonolithTreeDirectory = MonolithStorageEngine::MonolithTreeDirectory;
using MonolithTreeFile = MonolithStorageEngine::MonolithTreeFile;

namespace {

// Every Monolith chunk has type 1; the id tells its kind.
constexpr std::uint16_t kMonolithType = 1;
constexpr std::uint16_t kRootId = 1;
constexpr std::uint16_t kDirectoryId = 3;
constexpr std::uint16_t kFileId = 4;
constexpr std::uint16_t kTreeId = 5;
// The descriptor chunk, complete, leads the new-archive template.
constexpr std::uint64_t kDescriptorChunkSize = 26;
// Appended bytes are stored in runs of about this many.
constexpr std::size_t kFlushSize = 1 << 20;

}

MonolithArchiveWriter::MonolithArchiveWriter(ZobrStore& store) : m_store(store)
{
}

MonolithArchiveWriter::~MonolithArchiveWriter() = default;

bool MonolithArchiveWriter::Begin()
{
    // Chunks stay open from here until Finish, so a second Begin in between fails.
    if (m_failed || !m_open.empty() || !m_store.SetSize(0)) {
        m_failed = true;
        return false;
    }
    m_pending.clear();
    m_pendingStart = 0;
    m_tree = std::make_unique<MonolithTreeDirectory>(String(), MonolithTreeEntry::kNewAttributes,
                                                    MonolithTreeEntry::kChunkHeaderSize, nullptr, nullptr);
    // Zeros hold the place of the file header, whose length and CRC are known only in Finish.
    std::uint8_t header[ZobrFileHeader::kSize] = {};
    if (!Append(header, sizeof header) || !BeginChunk(kRootId, 0, nullptr))
        return false;
    std::uint8_t const* descriptor = MonolithStorageEngine::MonolithChunk::kNewArchiveTemplate;
    if (!Append(descriptor, kDescriptorChunkSize))
        return false;
    // The descriptor comes with its header filled in, so it bypasses BeginChunk and EndChunk. Its
    // header must still count in the root chunk's checksum, and this has to happen while the root
    // is the innermost open chunk.
    m_open.back().crc.Update(descriptor, ZobrChunkHeader::kSize);
    return BeginChunk(kDirectoryId, 0, m_tree.get());
}

MonolithTreeDirectory* MonolithArchiveWriter::Folder() const
{
    if (m_failed || m_open.empty() || m_open.back().id != kDirectoryId)
        return nullptr;
    // The cast holds because chunks with kDirectoryId are begun only with a MonolithTreeDirectory
    // as their entry.
    return static_cast<MonolithTreeDirectory*>(m_open.back().entry);
}

bool MonolithArchiveWriter::BeginFolder(String const& name)
{
    MonolithTreeDirectory* folder = Folder();
    if (!folder || !folder->AddDirectory(name)) {
        m_failed = true;
        return false;
    }
    // Relies on the entry just added being the last child.
    return BeginChunk(kDirectoryId, 0, folder->Children().back());
}

bool MonolithArchiveWriter::EndFolder()
{
    // The root folder ends with Finish.
    if (m_failed || m_open.size() < 3 || m_open.back().id != kDirectoryId) {
        m_failed = true;
        return false;
    }
    return EndChunk();
}

bool MonolithArchiveWriter::BeginFile(String const& name)
{
    MonolithTreeDirectory* folder = Folder();
    if (!folder || !folder->AddFile(name)) {
        m_failed = true;
        return false;
    }
    return BeginChunk(kFileId, ZobrChunkHeader::kDataFlag, folder->Children().back());
}

bool MonolithArchiveWriter::WriteFileData(void const* bytes, std::uint64_t count)
{
    if (m_failed || m_open.empty() || m_open.back().id != kFileId) {
        m_failed = true;
        return false;
    }
    // A file's checksum covers its bytes alone, not its own header.
    m_open.back().crc.Update(bytes, count);
    return Append(bytes, count);
}

bool MonolithArchiveWriter::EndFile()
{
    if (m_failed || m_open.empty() || m_open.back().id != kFileId) {
        m_failed = true;
        return false;
    }
    return EndChunk();
}

bool MonolithArchiveWriter::Finish()
{
    // Fewer than two open chunks means that Begin has not run, and an open file has to be ended by
    // EndFile first.
    if (m_failed || m_open.size() < 2 || m_open.back().id == kFileId) {
        m_failed = true;
        return false;
    }
    // Goes from the innermost folder outwards, since each header feeds the checksum of the one
    // around it. The root chunk stays open to take the tree chunk.
    while (m_open.size() > 1) {
        if (!EndChunk())
            return false;
    }
    // The sizes of the folders were set as each one ended; the tree is stored big-endian,
    // as the descriptor of the template says.
    std::uint64_t const size = m_tree->SerializedSize();
    std::vector<std::uint8_t> tree(size);
    Stream stream(static_cast<void*>(tree.data()), size, true);
    if (!m_tree->Write(stream) || !BeginChunk(kTreeId, ZobrChunkHeader::kDataFlag, nullptr))
        return false;
    m_open.back().crc.Update(tree.data(), size);
    if (!Append(tree.data(), size) || !EndChunk())
        return false;

    // The root chunk, the only one at the top level: the file header's CRC is its header's.
    std::uint64_t const length = m_pendingStart + m_pending.size();
    // The root is closed by hand instead of by EndChunk, because its finished header bytes are
    // also needed for the CRC in the file header.
    Open const root = m_open.back();
    m_open.pop_back();
    ZobrChunkHeader rootHeader;
    rootHeader.type = kMonolithType;
    rootHeader.id = kRootId;
    rootHeader.size = length - root.position;
    rootHeader.crc = root.crc.Value();
    std::uint8_t rootBytes[ZobrChunkHeader::kSize];
    rootHeader.Build(rootBytes);
    CRC32 headerCrc;
    headerCrc.Update(rootBytes, sizeof rootBytes);
    ZobrFileHeader fileHeader;
    fileHeader.length = length;
    fileHeader.version = ZobrFileHeader::kVersion;
    fileHeader.crc = headerCrc.Value();
    std::uint8_t fileBytes[ZobrFileHeader::kSize];
    fileHeader.Build(fileBytes);
    // The patches come before the flush, so that those falling into the buffer reach the store
    // with it.
    if (!Patch(root.position, rootBytes, sizeof rootBytes) || !Patch(0, fileBytes, sizeof fileBytes) || !Flush())
        return false;
    // A store of another size than the archive counts as a failure; the comma expression sets the
    // flag and yields false.
    return m_store.Size() == length || (m_failed = true, false);
}

bool MonolithArchiveWriter::BeginChunk(std::uint16_t id, std::uint32_t flags, MonolithTreeEntry* entry)
{
    Open open;
    // Taken before the header is appended, so it is the offset of the header's first byte.
    open.position = m_pendingStart + m_pending.size();
    open.id = id;
    open.flags = flags;
    open.entry = entry;
    std::uint8_t header[ZobrChunkHeader::kSize] = {};
    if (!Append(header, sizeof header))
        return false;
    m_open.push_back(open);
    return true;
}

bool MonolithArchiveWriter::EndChunk()
{
    Open const open = m_open.back();
    m_open.pop_back();
    ZobrChunkHeader header;
    header.type = kMonolithType;
    header.id = open.id;
    // The size includes the header: a chunk begun at 100 when the archive now ends at 350 gets
    // 250.
    header.size = m_pendingStart + m_pending.size() - open.position;
    header.flags = open.flags;
    header.crc = open.crc.Value();
    if (open.entry)
        open.entry->SetSize(header.size);
    std::uint8_t bytes[ZobrChunkHeader::kSize];
    header.Build(bytes);
    // With this chunk popped, the last open one is its parent, whose checksum takes in the child's
    // header but not its contents. A change in a file's data still shows further up, since that
    // header holds the data's CRC.
    if (!m_open.empty())
        m_open.back().crc.Update(bytes, sizeof bytes);
    return Patch(open.position, bytes, sizeof bytes);
}

bool MonolithArchiveWriter::Append(void const* bytes, std::uint64_t count)
{
    if (m_failed)
        return false;
    auto const* from = static_cast<std::uint8_t const*>(bytes);
    m_pending.insert(m_pending.end(), from, from + count);
    // The whole run is buffered before the size is tested, so a header never straddles two
    // flushes. With 1048000 bytes held, adding 1000 passes the 1048576 mark and writes all
    // 1049000.
    return m_pending.size() < kFlushSize || Flush();
}

bool MonolithArchiveWriter::Patch(std::uint64_t position, void const* bytes, std::uint64_t count)
{
    if (m_failed)
        return false;
    // With m_pendingStart at 2000, position 2100 is byte 100 of the buffer, while position 1500
    // has already gone to the store and is rewritten there.
    if (position >= m_pendingStart) {
        std::memcpy(m_pending.data() + (position - m_pendingStart), bytes, count);
        return true;
    }
    // A header is never split by a flush: it was appended whole.
    if (!m_store.Write(position, count, bytes))
        m_failed = true;
    return !m_failed;
}

bool MonolithArchiveWriter::Flush()
{
    if (m_failed)
        return false;
    if (!m_pending.empty() && !m_store.Write(m_pendingStart, m_pending.size(), m_pending.data())) {
        m_failed = true;
        return false;
    }
    // Moves on by exactly what the buffer gives up, so m_pendingStart plus the buffer's size
    // remains the archive's end, from which chunk positions and sizes are computed.
    m_pendingStart += m_pending.size();
    m_pending.clear();
    return true;
}

}
