/*
 * Manages the top level of a container: opens or creates it behind a ZobrStore, finds, adds and
 * resizes its top-level chunks, and renews or verifies its checksums. The Open overloads for a
 * name and for a File both end in the one that takes a store. m_members holds the objects that
 * stand for top-level chunks, with absolute positions and current sizes; FindChunk and CreateChunk
 * add to it, and ResizeChunk keeps it in step with the file. A resize leaves the stored size
 * fields stale, so the chunk's own header has to be written before UpdateHeader sums the headers.
 */
#include "framework/storage/ZobrFile.h"

#include "framework/core/Error.h"
#include "framework/core/TextHelpers.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/CRC32.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/FileZobrStore.h"
#include "framework/storage/Stream.h"
#include "framework/storage/ZobrChunk.h"
#include "framework/storage/ZobrChunkHeader.h"
#include "framework/storage/ZobrFileHeader.h"
#include "framework/storage/ZobrSupport.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Ravo::Omk {

using namespace ZobrStorageEngineError;
using namespace ZobrSupport;
using ZobrFile = ZobrStorageEngine::ZobrFile;
using ZobrChunk = ZobrStorageEngine::ZobrChunk;

// The chunk objects are not owned and may outlive the file. Clearing their m_file leaves them
// without an owner instead of pointing at a destroyed one.
ZobrFile::~ZobrFile()
{
    for (ZobrChunk* chunk : m_members)
        chunk->m_file = nullptr;
    m_members.clear();
}

bool ZobrFile::Open(std::unique_ptr<ZobrStore> store, bool create)
{
    if (m_store)
        return ReportFailure(kAlreadyOpen, m_store->Name());
    if (!store)
        return ReportFailure(kFileOpenFailed);
    // The name is copied before the move empties store, and it is still needed for the report
    // after m_store has been reset.
    String const name = store->Name();
    m_store = std::move(store);
    // A store with content must hold an acceptable header, whatever create says. An empty one gets
    // a new header when create is set and is refused otherwise.
    bool const opened = m_store->Size() != 0 ? ReadHeader() : create && WriteHeader(ZobrFileHeader::kVersion);
    if (!opened) {
        // Letting go of the store and clearing the header values puts the object back to closed,
        // so a later Open is not turned away with kAlreadyOpen.
        m_store.reset();
        m_version = 0;
        m_headerCrc = 0;
        return ReportFailure(kNotAContainer, name);
    }
    return true;
}

bool ZobrFile::Open(String const& name, Directory const* parent, bool create)
{
    if (m_store)
        return ReportFailure(kAlreadyOpen, m_store->Name());
    String const fileName =
        ZobrStorageEngine::HasContainerExtension(name) ? name : name + ZobrStorageEngine::kExtension;
    if (!parent)
        return ReportFailure(kFileOpenFailed, fileName);
    // The folder tells whether the file may be written. Only the entry of the file's own
    // name counts: a name holding wildcards lists other entries as well.
    AccessStyle style(true, false, true, false);
    BasicList<Descriptor*> entries;
    parent->Enumerate(fileName, entries);
    bool listed = false;
    // The loop runs on after a match because the entries belong to this method and each has to be
    // deleted. The listed flag makes the first matching file decide the access.
    for (Descriptor* entry : entries) {
        if (!listed && !entry->m_isDirectory && CompareNoCase(entry->m_name.CStr(), fileName.CStr()) == 0) {
            listed = true;
            style.m_write = entry->m_writeable;
        }
        delete entry;
    }
    if (!listed) {
        // A file that is not listed has no entry to take write access from, so one about to be
        // created is given it here.
        if (!create)
            return ReportFailure(StorageEngineError::kNoSuchFile, fileName);
        style.m_write = true;
    }
    auto file = std::make_unique<File>();
    bool opened = file->Open(fileName, *parent, style, create);
    // The listing cannot tell every refusal (another user's file): an existing archive that
    // cannot be written is read.
    if (!opened && listed && style.m_write) {
        style.m_write = false;
        opened = file->Open(fileName, *parent, style, false);
    }
    if (!opened)
        return ReportFailure(kFileOpenFailed, fileName);
    return Open(std::make_unique<FileZobrStore>(std::move(file)), create);
}

// Gives the container a File of its own, opened from source, with write access only if source
// writes. The last step passes create as false, so an empty file is refused, not turned into a
// container.
bool ZobrFile::Open(File const& source)
{
    String const* sourceName = source.FullName(false, false);
    String const name = sourceName ? *sourceName : String();
    if (m_store)
        return ReportFailure(kAlreadyOpen, m_store->Name());
    if (!ZobrStorageEngine::HasContainerExtension(name))
        return ReportFailure(kNotAContainer, name);
    auto file = std::make_unique<File>();
    if (!file->Open(source, AccessStyle(true, FileZobrStore::Writes(source), true, false)))
        return ReportFailure(kFileOpenFailed, name);
    return Open(std::make_unique<FileZobrStore>(std::move(file)), false);
}

File* ZobrFile::StorageFile() const
{
    // The cast gives null both when no store is open and when the store is of another kind. The
    // File returned still belongs to the store.
    auto* store = dynamic_cast<FileZobrStore*>(m_store.get());
    return store ? &store->StorageFile() : nullptr;
}

bool ZobrFile::ReadHeader()
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    std::uint8_t bytes[ZobrFileHeader::kSize];
    if (!m_store->Read(0, sizeof bytes, bytes))
        return ReportFailure(kNotAContainer, m_store->Name());
    ZobrFileHeader const header = ZobrFileHeader::Parse(bytes);
    // Both values are kept before the header is judged; when it is refused, Open clears them
    // again. The stored CRC is what Verify later compares with.
    m_version = header.version;
    m_headerCrc = header.crc;
    if (!header.Accepts(m_store->Size()))
        return ReportFailure(kNotAContainer, m_store->Name());
    return true;
}

bool ZobrFile::WriteHeader(std::uint16_t version)
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    // Cutting the store to nothing first drops whatever it held, so the length written below, the
    // header alone, is true.
    if (!m_store->SetSize(0))
        return ReportTransferFailure();
    m_version = version;
    ZobrFileHeader header;
    header.length = ZobrFileHeader::kSize;
    header.version = version;
    std::uint8_t bytes[ZobrFileHeader::kSize];
    header.Build(bytes);
    return m_store->Write(0, sizeof bytes, bytes) || ReportTransferFailure();
}

// Feeds the raw 20-byte header of each top-level chunk to one CRC and skips the bodies: chunks of
// 50 and 30 bytes contribute 40 bytes. It succeeds only if the chunks end exactly at the end of
// the file, and crc is set only then. The callers check m_store beforehand.
bool ZobrFile::WalkTopLevel(std::uint32_t& crc)
{
    std::uint64_t const length = m_store->Size();
    CRC32 running;
    for (std::uint64_t offset = ZobrFileHeader::kSize; offset < length;) {
        std::uint8_t bytes[ZobrChunkHeader::kSize];
        if (length - offset < sizeof bytes)
            return ReportFailure(kBadLayout);
        if (!m_store->Read(offset, sizeof bytes, bytes))
            return ReportTransferFailure();
        // A chunk resized but not yet brought up to date has a stale size field; its object
        // knows where it ends.
        ZobrChunk const* open = MemberAt(offset);
        std::uint64_t const size = open ? open->m_size : ZobrChunkHeader::Parse(bytes).size;
        // The lower bound also keeps the walk moving, as a size of 0 would repeat the same offset
        // for ever. The upper bound means offset can reach length but not pass it.
        if (size < ZobrChunkHeader::kSize || size > length - offset)
            return ReportFailure(kBadLayout);
        // The bytes count as they stand in the file, even where the size came from the object. A
        // stale size or CRC field therefore gives a checksum that is out of date as soon as that
        // field is rewritten.
        running.Update(bytes, sizeof bytes);
        offset += size;
    }
    crc = running.Value();
    return true;
}

ZobrChunk* ZobrFile::MemberAt(std::uint64_t position) const
{
    // Several objects may stand for one chunk. The first found will do for its size, because
    // FollowResize gives them all the same one.
    for (ZobrChunk* member : m_members)
        if (member->m_position == position)
            return member;
    return nullptr;
}

bool ZobrFile::UpdateHeader()
{
    if (!m_store)
        return ReportFailure(kNoOwner, String("ZobrFile::Writeable"));
    std::uint64_t const length = m_store->Size();
    std::uint32_t crc = 0;
    if (!WalkTopLevel(crc))
        return false;
    // A file that cannot be written keeps the checksum that it stores, so that its
    // verification still finds a damaged one.
    if (!m_store->Writeable())
        return true;
    m_headerCrc = crc;
    // Fields that hold their values already are not written again, so that an unchanged
    // file stays as it was.
    std::uint8_t stored[ZobrFileHeader::kSize];
    // A header that cannot be read back counts as out of date, so both fields are then written.
    bool const known = m_store->Read(0, sizeof stored, stored);
    ZobrFileHeader const header = ZobrFileHeader::Parse(stored);
    std::uint8_t field[8];
    if (!known || header.length != length) {
        Stream(static_cast<void*>(field), 8, true).WriteU64(length);
        if (!m_store->Write(ZobrFileHeader::kLengthOffset, 8, field))
            return ReportTransferFailure();
    }
    if (!known || header.crc != m_headerCrc) {
        Stream(static_cast<void*>(field), 4, true).WriteU32(m_headerCrc);
        if (!m_store->Write(ZobrFileHeader::kCrcOffset, 4, field))
            return ReportTransferFailure();
    }
    return true;
}

// Walks the headers from the chosen start to the first one that matches the ident. Finding nothing
// returns false without a report, since the caller may go on to create the chunk; a damaged layout
// or failed read is reported.
bool ZobrFile::FindChunk(ZobrChunk& chunk, ZobrChunk* after, std::uint64_t from)
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    if (chunk.m_file != this)
        return ReportFailure(kNotAnOpenChunk, chunk.Ident().Text());
    std::uint64_t const size = m_store->Size();
    std::uint64_t start = ZobrFileHeader::kSize;
    if (after) {
        if (!IsMember(after))
            return ReportFailure(kNotAnOpenChunk, after->Ident().Text());
        // The object's size is used, not the stored one, so the search goes on at the right place
        // even after a resize. When after is given, from is ignored.
        start = after->m_position + after->m_size;
    } else if (from != kNoOffset) {
        if (from > size)
            return false;
        // from counts from the end of the file header. The sum can lie past the end of the file,
        // which is why the loop tests start <= size before it subtracts.
        start += from;
    }
    while (start <= size && size - start >= ZobrChunkHeader::kSize) {
        std::uint8_t bytes[ZobrChunkHeader::kSize];
        if (!m_store->Read(start, sizeof bytes, bytes))
            return ReportTransferFailure();
        ZobrChunkHeader header = ZobrChunkHeader::Parse(bytes);
        if (ZobrChunk const* open = MemberAt(start)) {
            // The stored fields may lag behind an open object, so a second object for the same
            // chunk takes over the first one's values.
            header.size = open->m_size;
            header.crc = open->m_crc;
        }
        if (!header.FitsIn(size - start))
            return ReportFailure(kBadLayout);
        if (chunk.Ident().Matches(header.type, header.id)) {
            chunk.Take(start, header.type, header.id, header.size, header.flags, header.crc);
            // The chunk must be a member before OnOpened runs: a derived kind may load its content
            // there, and Locate refuses chunks that are not members.
            m_members.insert(&chunk);
            return chunk.OnOpened(ZobrChunkHeader::kSize);
        }
        start += header.size;
    }
    return false;
}

bool ZobrFile::CreateChunk(ZobrChunk& chunk)
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    if (chunk.m_file != this)
        return ReportFailure(kNotAnOpenChunk, chunk.Ident().Text());
    // Nothing is added to a file whose chunks do not fill it exactly.
    std::uint32_t crc = 0;
    if (!WalkTopLevel(crc))
        return false;
    std::uint64_t const end = m_store->Size();
    ZobrChunkHeader header;
    header.type = chunk.Ident().Type();
    header.id = chunk.Ident().Id();
    header.size = ZobrChunkHeader::kSize;
    header.flags = chunk.Flags();
    std::uint8_t bytes[ZobrChunkHeader::kSize];
    header.Build(bytes);
    if (!m_store->Write(end, sizeof bytes, bytes))
        return ReportFailure(kTransferFailed);
    // The new chunk is not yet a member, so this walk takes its size from the header just written.
    // That header must therefore be in the file before this call.
    UpdateHeader();
    chunk.Take(end, header.type, header.id, header.size, header.flags, 0);
    m_members.insert(&chunk);
    return chunk.OnOpened(ZobrChunkHeader::kSize);
}

// Moves everything behind the chunk and changes the file's length to suit; no header is written.
// With a file of 100 bytes and a chunk at 40 of size 30, the tail is the 30 bytes from 70. A new
// size of 20 moves it to 60 and cuts the file to 90; a new size of 50 grows the file to 120 and
// moves the tail to 90.
bool ZobrFile::ResizeChunk(ZobrChunk& chunk, std::uint64_t newSize)
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    if (!IsMember(&chunk))
        return ReportFailure(kNotAnOpenChunk, chunk.Ident().Text());
    std::uint64_t const fileSize = m_store->Size();
    std::uint64_t const oldSize = chunk.m_size;
    std::uint64_t const end = chunk.m_position + oldSize;
    // A size below a header, or a chunk that no longer lies inside the file, cannot be resized.
    if (newSize < ZobrChunkHeader::kSize || end > fileSize)
        return ReportFailure(kResizeFailed, chunk.Ident().Text());
    std::uint64_t const tail = fileSize - end;
    bool cut = true;
    if (newSize <= oldSize) {
        std::uint64_t const shrink = oldSize - newSize;
        // The tail moves before the file is cut, since cutting first would lose its last bytes.
        if (!MoveData(end, end - shrink, tail))
            return ReportFailure(kMoveFailed, chunk.Ident().Text());
        // The tail has moved: the chunk objects follow it even when the file keeps its length.
        cut = m_store->SetSize(fileSize - shrink);
    } else {
        std::uint64_t const growth = newSize - oldSize;
        // The file is grown first and the tail moved only once there is room, so that a full
        // disk leaves the container as it was.
        if (growth > kMaxOffset - fileSize || !m_store->SetSize(fileSize + growth))
            return ReportFailure(kResizeFailed, chunk.Ident().Text());
        if (!MoveData(end, end + growth, tail))
            return ReportFailure(kMoveFailed, chunk.Ident().Text());
    }
    // Reached only once the tail has moved, so after a failed move the objects keep their old
    // positions and sizes.
    ZobrChunk::FollowResize(m_members, chunk, newSize);
    return cut || ReportFailure(kResizeFailed, chunk.Ident().Text());
}

// Turns an offset from chunk's start, or from the file's start when chunk is null, into an
// absolute one. Neither the chunk's end nor the file's is checked here.
bool ZobrFile::Locate(ZobrChunk* chunk, std::uint64_t offset, std::uint64_t length, std::uint64_t& position)
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    if (chunk && !IsMember(chunk))
        return ReportFailure(kNotAnOpenChunk, chunk->Ident().Text());
    std::uint64_t const base = chunk ? chunk->m_position : 0;
    // Each limit is tested by subtraction because the sums themselves could wrap. Afterwards
    // position + length is at most kMaxOffset, which ReadChunk relies on when it adds them.
    if (offset > kMaxOffset - base || length > kMaxOffset - (base + offset))
        return ReportFailure(kTransferFailed, m_store->Name());
    position = base + offset;
    return true;
}

bool ZobrFile::ReadChunk(ZobrChunk* chunk, std::uint64_t offset, std::uint64_t length, void* buffer)
{
    std::uint64_t position = 0;
    if (!Locate(chunk, offset, length, position))
        return false;
    // A run that passes the end of the file is refused whole and without a report; only a read
    // that the store itself fails is reported.
    if (position + length > m_store->Size())
        return false;
    if (!m_store->Read(position, length, buffer))
        return ReportTransferFailure();
    return true;
}

bool ZobrFile::WriteChunk(ZobrChunk* chunk, std::uint64_t offset, std::uint64_t length, void const* buffer)
{
    std::uint64_t position = 0;
    if (!Locate(chunk, offset, length, position))
        return false;
    // Unlike in ReadChunk, a run past the end of the file is not held back but handed to the
    // store.
    if (!m_store->Write(position, length, buffer))
        return ReportTransferFailure();
    return true;
}

bool ZobrFile::ReportTransferFailure() const
{
    return ReportFailure(kTransferFailed, m_store->Name());
}

bool ZobrFile::MoveData(std::uint64_t from, std::uint64_t to, std::uint64_t length)
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    // In a resize the two runs overlap whenever the tail is longer than the change in size, so the
    // order of copying matters. That is left to MoveInBlocks; the functions passed in only carry
    // blocks from and to the store.
    bool const moved = MoveInBlocks(
        from, to, length,
        [this](std::uint64_t at, std::uint64_t count, std::uint8_t* block) { return m_store->Read(at, count, block); },
        [this](std::uint64_t at, std::uint64_t count, std::uint8_t const* block) {
            return m_store->Write(at, count, block);
        });
    return moved || ReportTransferFailure();
}

bool ZobrFile::Verify()
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    // The top level is walked as the children of a container whose checksum is the
    // file header's; a last chunk may end exactly at the end of the file.
    std::uint64_t const size = m_store->Size();
    if (size < ZobrFileHeader::kSize)
        return ReportFailure(kBadLayout);
    // This walk goes by the stored size fields and not by the open objects, so a chunk that was
    // resized must have its header brought up to date first.
    return VerifyChildren(ZobrFileHeader::kSize, size - ZobrFileHeader::kSize, m_headerCrc);
}

bool ZobrFile::VerifyData(std::uint64_t start, std::uint64_t length, std::uint32_t crc)
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    if (length > kMaxOffset - start)
        return ReportFailure(kTransferFailed);
    // A body shorter than kChecksumBlock gets a buffer of just its own size. For an empty body the
    // loop does not run, and crc is compared with the checksum of no bytes.
    std::vector<std::uint8_t> block(std::min(length, kChecksumBlock));
    CRC32 running;
    for (std::uint64_t done = 0; done < length;) {
        std::uint64_t const count = std::min<std::uint64_t>(block.size(), length - done);
        if (!m_store->Read(start + done, count, block.data()))
            return ReportFailure(kTransferFailed);
        running.Update(block.data(), count);
        done += count;
    }
    if (running.Value() != crc)
        return ReportFailure(kChecksumMismatch);
    return true;
}

// Walks the chunks depth first. A data chunk has its body summed at once; a container becomes a
// new level whose running CRC collects its children's headers and is compared when the level ends.
// The first failure stops the whole check.
bool ZobrFile::VerifyChildren(std::uint64_t start, std::uint64_t length, std::uint32_t crc)
{
    if (!m_store)
        return ReportFailure(kNotOpen);
    if (length > kMaxOffset - start)
        return ReportFailure(kTransferFailed);
    // One entry per container level being walked: nesting as deep as the file allows cannot
    // exhaust the call stack.
    struct Level {
        std::uint64_t offset;
        std::uint64_t end;
        std::uint32_t crc;
        CRC32 running;
    };
    std::vector<Level> levels;
    levels.push_back({start, start + length, crc, CRC32()});
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.offset == level.end) {
            // The result is taken before the pop, which destroys the entry that level refers to.
            bool const matches = level.running.Value() == level.crc;
            levels.pop_back();
            if (!matches)
                return ReportFailure(kChecksumMismatch);
            continue;
        }
        std::uint8_t bytes[ZobrChunkHeader::kSize];
        std::uint64_t const room = level.end - level.offset;
        if (room < sizeof bytes)
            return ReportFailure(kBadLayout);
        if (!m_store->Read(level.offset, sizeof bytes, bytes))
            return ReportFailure(kTransferFailed);
        level.running.Update(bytes, sizeof bytes);
        ZobrChunkHeader const header = ZobrChunkHeader::Parse(bytes);
        if (!header.FitsIn(room))
            return ReportFailure(kBadLayout);
        std::uint64_t const body = level.offset + ZobrChunkHeader::kSize;
        std::uint64_t const bodySize = header.size - ZobrChunkHeader::kSize;
        // The level steps past the chunk before its children are pushed, so the walk resumes at
        // the next sibling. It cannot be done after the push, which may reallocate levels and
        // leave the reference dangling.
        level.offset += header.size;
        if (header.IsData()) {
            if (!VerifyData(body, bodySize, header.crc))
                return false;
        } else {
            // An empty container starts with offset equal to end, so the next round only compares
            // its CRC with that of no bytes.
            levels.push_back({body, body + bodySize, header.crc, CRC32()});
        }
    }
    return true;
}

}
