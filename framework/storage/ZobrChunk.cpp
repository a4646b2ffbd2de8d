/*
 * Reads, writes, resizes and checksums one chunk of a nested format, in which a header is followed
 * either by plain data or by child chunks. A chunk lies in a file or in a parent chunk, and its
 * reads, writes and resizes are passed up, with offsets translated at each level, until they reach
 * the file. Positions and sizes are also held in the open chunk objects, which have to follow
 * whenever bytes move. After a change UpdateChecksum must run: it refreshes this chunk's header
 * and then goes on to each owner up to the file.
 */
#include "framework/storage/ZobrChunk.h"

#include "framework/core/Error.h"
#include "framework/storage/CRC32.h"
#include "framework/storage/Stream.h"
#include "framework/storage/ZobrChunkHeader.h"
#include "framework/storage/ZobrFile.h"
#include "framework/storage/ZobrSupport.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace Ravo::Omk {

using namespace ZobrStorageEngineError;
using namespace ZobrSupport;
using ZobrChunk = ZobrStorageEngine::ZobrChunk;

ZobrChunk::ZobrChunk(ZobrFile& file, ZobrChunkIdent ident, std::uint32_t flags)
    : m_file(&file), m_ident(ident), m_flags(flags)
{
    // Whether the chunk may write is read once, here. Without a store the constructor can only
    // report, and m_writable keeps its initial value.
    if (file.Store())
        m_writable = file.Store()->Writeable();
    else
        ReportFailure(kNoOwner, String("ZobrFile::Writeable"));
}

// Takes over the parent's write permission but does not enter the parent's set of children;
// FindChild and CreateChild do that once the chunk has a place in the body.
ZobrChunk::ZobrChunk(ZobrChunk& parent, ZobrChunkIdent ident, std::uint32_t flags)
    : m_parent(&parent), m_writable(parent.m_writable), m_ident(ident), m_flags(flags)
{
}

// Cuts the links in both directions. Child objects are not deleted: they only lose their parent
// pointer, so that their own destructors and later calls do not reach into this object.
ZobrChunk::~ZobrChunk()
{
    if (m_file)
        m_file->Leave(*this);
    if (m_parent)
        m_parent->m_children.erase(this);
    for (ZobrChunk* child : m_children)
        child->m_parent = nullptr;
    m_children.clear();
}

// Copies the place and header values into the object without touching the file. For a child,
// position counts from the first byte of the parent chunk, header included.
void ZobrChunk::Take(std::uint64_t position, std::uint16_t type, std::uint16_t id, std::uint64_t size,
                     std::uint32_t flags, std::uint32_t crc)
{
    m_position = position;
    m_ident = ZobrChunkIdent(type, id);
    m_size = size;
    m_flags = flags;
    m_crc = crc;
}

// Brings chunk objects into line after bytes have moved. If a chunk at 100 grows from 50 to 80
// bytes, one at 150 moves to 180 and one at 40 stays.
void ZobrChunk::FollowResize(BasicSet<ZobrChunk*> const& chunks, ZobrChunk& resized, std::uint64_t newSize)
{
    // Saved first, because the loop overwrites the size of resized itself when it is in the set,
    // and later chunks still need the old value.
    std::uint64_t const oldSize = resized.m_size;
    for (ZobrChunk* chunk : chunks) {
        // Compared by position and not by address, so every object open on the same chunk gets the
        // new size.
        if (chunk->m_position == resized.m_position)
            chunk->m_size = newSize;
        else if (chunk->m_position > resized.m_position)
            chunk->m_position = chunk->m_position + newSize - oldSize;
    }
    // Covers a resized chunk that is not in the set.
    resized.m_size = newSize;
}

// Gives null when no object is open at the position; callers then rely on the header in the file.
ZobrChunk* ZobrChunk::OpenChildAt(std::uint64_t position) const
{
    for (ZobrChunk* child : m_children)
        if (child->m_position == position)
            return child;
    return nullptr;
}

bool ZobrChunk::OnOpened(std::uint64_t dataOffset)
{
    // The bytes before this offset are the header. FindChild, DeleteChild and SetDataSize count
    // their offsets and sizes from here.
    m_dataOffset = dataOffset;
    return true;
}

bool ZobrChunk::Create()
{
    if (m_openFlag)
        return ReportFailure(kChunkOpenFlagSet);
    // A new chunk needs both parts of its ident. With a zero in either one nothing is attempted
    // and only kCreateFailed is reported.
    if (m_ident.Type() != 0 && m_ident.Id() != 0) {
        if (m_file ? m_file->CreateChunk(*this) : m_parent && m_parent->CreateChild(*this))
            return true;
    }
    return ReportFailure(kCreateFailed, m_ident.Text());
}

// Searches first and creates only when that fails and create is set. FindChild also gives false
// for a body it cannot read; in that case the walk in CreateChild stops the creation.
bool ZobrChunk::Open(bool create, ZobrChunk* after, std::uint64_t from)
{
    if (m_openFlag)
        return ReportFailure(kChunkOpenFlagSet);
    if (!HasOwner())
        return ReportFailure(kNotOpen, m_ident.Text());
    if (m_file ? m_file->FindChunk(*this, after, from) : m_parent->FindChild(*this, after, from))
        return true;
    if (!create)
        return ReportFailure(kChunkNotFound, m_ident.Text());
    return Create() || ReportFailure(kCreateFailed, m_ident.Text());
}

// Scans from one of three places: right behind after, else at from counted from the start of the
// data, else at the first child. On a match the child takes over the header's values and joins
// m_children.
bool ZobrChunk::FindChild(ZobrChunk& child, ZobrChunk* after, std::uint64_t from)
{
    if (child.m_parent != this)
        return ReportFailure(kNotAnOpenChunk, child.m_ident.Text());
    std::uint64_t start = m_dataOffset;
    if (after) {
        if (!IsChild(after))
            return ReportFailure(kNotAnOpenChunk, after->m_ident.Text());
        start = after->m_position + after->m_size;
    } else if (from != kNoOffset) {
        if (from > m_size)
            return false;
        start += from;
    }
    // The first test guards the second: with start past m_size the unsigned difference would wrap
    // to a huge number.
    while (start <= m_size && m_size - start >= ZobrChunkHeader::kSize) {
        std::uint8_t bytes[ZobrChunkHeader::kSize];
        std::uint64_t read = 0;
        if (!Read(nullptr, start, sizeof bytes, bytes, &read) || read != sizeof bytes)
            return ReportFailure(kChunkReadFailed, m_ident.Text());
        ZobrChunkHeader header = ZobrChunkHeader::Parse(bytes);
        // The header bytes can lag behind a child that is open and changed, so its object supplies
        // size and checksum. A stale size would send the scan to the wrong place.
        if (ZobrChunk const* open = OpenChildAt(start)) {
            header.size = open->m_size;
            header.crc = open->m_crc;
        }
        // Checked before the size is used, either for the child or as the step to the next header.
        if (!header.FitsIn(m_size - start))
            return ReportFailure(kChunkReadFailed, m_ident.Text());
        if (child.m_ident.Matches(header.type, header.id)) {
            child.Take(start, header.type, header.id, header.size, header.flags, header.crc);
            m_children.insert(&child);
            return child.OnOpened(ZobrChunkHeader::kSize);
        }
        start += header.size;
    }
    // Finding nothing is not reported here; Open decides whether it is an error.
    return false;
}

// Appends a child that consists of a header only. The room is made first, then the header is
// written, and only after that do the child object and the checksums change. It does not look for
// a child that has the same ident already.
bool ZobrChunk::CreateChild(ZobrChunk& child)
{
    if (child.m_parent != this)
        return ReportFailure(kNotAnOpenChunk, child.m_ident.Text());
    // A chunk with any flag set does not take children.
    if (m_flags != 0)
        return ReportFailure(kNoChildrenAllowed, m_ident.Text());
    if (!HasOwner())
        return ReportFailure(kNotOpen, m_ident.Text());
    // Nothing is added to a body whose children do not fill it exactly.
    if (!WalkChildren([](std::uint64_t, std::uint64_t, std::uint8_t const*) { return true; }))
        return false;
    // The old end of this chunk becomes the position of the new child.
    std::uint64_t const oldSize = m_size;
    if (!ResizeThrough(oldSize + ZobrChunkHeader::kSize))
        return false;
    ZobrChunkHeader header;
    header.type = child.m_ident.Type();
    header.id = child.m_ident.Id();
    // The size field counts the header itself, so a chunk without data has exactly this size.
    header.size = ZobrChunkHeader::kSize;
    header.flags = child.m_flags;
    std::uint8_t bytes[ZobrChunkHeader::kSize];
    header.Build(bytes);
    if (!WriteThrough(oldSize, sizeof bytes, bytes)) {
        // Give the room back, so that the body holds only whole chunks.
        ResizeThrough(oldSize);
        return ReportFailure(kCreateFailed, m_ident.Text() + "::" + child.m_ident.Text());
    }
    child.Take(oldSize, header.type, header.id, header.size, header.flags, 0);
    m_children.insert(&child);
    // A parent's checksum runs over its children's headers, so the new header changes it here and
    // in the owners above.
    UpdateChecksum();
    return child.OnOpened(ZobrChunkHeader::kSize);
}

// Changes the room of one child and shifts what lies behind it. In a chunk of 300 bytes, growing a
// child at 100 from 50 to 80 bytes first makes the chunk 330 long, then moves the 150 bytes at 150
// to 180. The headers in the file are not updated here; that is left to UpdateChecksum.
bool ZobrChunk::ResizeChild(ZobrChunk& child, std::uint64_t newSize)
{
    if (!IsChild(&child))
        return ReportFailure(kNotAnOpenChunk, child.m_ident.Text());
    std::uint64_t const oldSize = child.m_size;
    std::uint64_t const childEnd = child.m_position + oldSize;
    std::uint64_t const size = m_size;
    // A size below a header would cut into the child's header.
    if (newSize < ZobrChunkHeader::kSize || childEnd > size)
        return ReportFailure(kResizeFailed, child.m_ident.Text());
    if (!HasOwner())
        return ReportFailure(kNoOwner, child.m_ident.Text());
    bool resized = true;
    // Shrinking moves the tail down before the cut, because cutting first would lose its last
    // bytes. An equal size also comes this way, with a shift of 0.
    if (newSize <= oldSize) {
        std::uint64_t const shrink = oldSize - newSize;
        if (!MoveData(childEnd, childEnd - shrink, size - childEnd))
            return ReportFailure(kMoveFailed, child.m_ident.Text());
        // The bytes have moved: the chunk objects follow them even when this chunk keeps its size.
        resized = ResizeThrough(size - shrink);
    } else {
        std::uint64_t const growth = newSize - oldSize;
        // Written as a subtraction so that the test itself cannot overflow.
        if (growth > kMaxOffset - size)
            return ReportFailure(kResizeFailed, m_ident.Text());
        // Growing takes the opposite order: the tail needs the new room before it can move up.
        if (!ResizeThrough(size + growth))
            return false;
        if (!MoveData(childEnd, childEnd + growth, size - childEnd))
            return ReportFailure(kMoveFailed, child.m_ident.Text());
    }
    FollowResize(m_children, child, newSize);
    return resized;
}

// Calls visit for each child from the first one on. When visit returns false the walk ends early
// and still counts as a success; false from here means that the body could not be read or that its
// children do not fill it exactly.
bool ZobrChunk::WalkChildren(Visit const& visit)
{
    for (std::uint64_t at = ZobrChunkHeader::kSize; at < m_size;) {
        std::uint8_t bytes[ZobrChunkHeader::kSize];
        std::uint64_t read = 0;
        if (m_size - at < sizeof bytes || !Read(nullptr, at, sizeof bytes, bytes, &read) || read != sizeof bytes)
            return ReportFailure(kChunkReadFailed, m_ident.Text());
        // A child resized but not yet brought up to date has a stale size field; its object
        // knows where it ends.
        ZobrChunk const* open = OpenChildAt(at);
        std::uint64_t const childSize = open ? open->m_size : ZobrChunkHeader::Parse(bytes).size;
        // A size below a header is refused also because a size of 0 would keep the loop at the
        // same place for ever.
        if (childSize < ZobrChunkHeader::kSize || childSize > m_size - at)
            return ReportFailure(kChunkReadFailed, m_ident.Text());
        if (!visit(at, childSize, bytes))
            return true;
        at += childSize;
    }
    return true;
}

bool ZobrChunk::FindChildHeader(std::uint64_t offset, std::uint64_t& position, std::uint64_t& size)
{
    // The offset comes from outside (an archive's tree); only a header reached by walking the
    // children from the first one is a child.
    if (offset > m_size - m_dataOffset)
        return ReportFailure(kChunkReadFailed, m_ident.Text());
    std::uint64_t const target = m_dataOffset + offset;
    bool found = false;
    bool const walked = WalkChildren([&](std::uint64_t at, std::uint64_t childSize, std::uint8_t const*) {
        // With children at 100 and 150 and a target of 120, the walk goes on past 100 and stops at
        // 150 with found false, so an offset into the middle of a child is refused.
        found = at == target;
        if (found) {
            position = at;
            size = childSize;
        }
        return at < target;
    });
    // WalkChildren has made its report already.
    if (!walked)
        return false;
    return found || ReportFailure(kChunkReadFailed, m_ident.Text());
}

bool ZobrChunk::DeleteChild(std::uint64_t offset)
{
    // The range test comes first so that the sum cannot wrap. A child with an open object is not
    // deleted, since the object would be left pointing at bytes of another chunk.
    if (offset <= kMaxOffset - m_dataOffset && OpenChildAt(m_dataOffset + offset))
        return ReportFailure(kChunkInUse);
    std::uint64_t position = 0;
    std::uint64_t childSize = 0;
    if (!FindChildHeader(offset, position, childSize))
        return false;
    if (!HasOwner())
        return ReportFailure(kNoOwner, m_ident.Text());
    std::uint64_t const size = m_size;
    std::uint64_t const childEnd = position + childSize;
    // The tail is pulled down over the child, and only then is the end cut off.
    if (!MoveData(childEnd, position, size - childEnd))
        return ReportFailure(kMoveFailed, m_ident.Text());
    bool const cut = ResizeThrough(size - childSize);
    // The bytes have moved even if the cut failed, so the objects behind the gap are corrected in
    // either case.
    for (ZobrChunk* child : m_children)
        if (child->m_position > position)
            child->m_position -= childSize;
    UpdateChecksum();
    return cut;
}

std::uint64_t ZobrChunk::Position() const
{
    // Adds up the positions of all levels: a chunk at 40 in a parent at 1000 lies at 1040.
    return m_parent ? m_parent->Position() + m_position : m_position;
}

bool ZobrChunk::SetDataSize(std::uint64_t size)
{
    if (!HasOwner())
        return ReportFailure(kNotOpen, m_ident.Text());
    if (size > kMaxOffset - m_dataOffset)
        return ReportFailure(kResizeFailed, m_ident.Text());
    // The caller's size leaves out the header, while the owners count it in.
    std::uint64_t const newSize = size + m_dataOffset;
    bool const resized = m_parent ? m_parent->ResizeChild(*this, newSize) : m_file->ResizeChunk(*this, newSize);
    // Runs after a failed resize as well, because ResizeChild can have moved bytes and sizes
    // before it returns false.
    UpdateChecksum();
    return resized;
}

// Takes the whole size, header included, and leaves the checksums alone, since it is called in the
// middle of changes while the body is not yet in order.
bool ZobrChunk::ResizeThrough(std::uint64_t newSize)
{
    bool const resized =
        m_parent ? m_parent->ResizeChild(*this, newSize) : m_file && m_file->ResizeChunk(*this, newSize);
    return resized || ReportFailure(kResizeFailed, m_ident.Text());
}

// The offset counts from the first byte of this chunk. No limit is tested against this chunk's own
// size here; Read does that before it calls.
bool ZobrChunk::ReadThrough(std::uint64_t offset, std::uint64_t length, void* buffer, std::uint64_t* read)
{
    if (m_parent)
        return m_parent->Read(this, offset, length, buffer, read);
    if (!m_file)
        return ReportFailure(kNotOpen, m_ident.Text());
    if (!m_file->ReadChunk(this, offset, length, buffer))
        return false;
    // The file gives all the bytes or fails, so the full length is the number read.
    if (read)
        *read = length;
    return true;
}

bool ZobrChunk::WriteThrough(std::uint64_t offset, std::uint64_t length, void const* buffer)
{
    if (m_parent)
        return m_parent->Write(this, offset, length, buffer);
    if (!m_file)
        return ReportFailure(kNotOpen, m_ident.Text());
    return m_file->WriteChunk(this, offset, length, buffer);
}

// With a child given, offset counts from that child's start; with null it counts from the start of
// this chunk, header included. Checksums are not refreshed here.
bool ZobrChunk::Write(ZobrChunk* child, std::uint64_t offset, std::uint64_t length, void const* buffer)
{
    std::uint64_t at = offset;
    if (child) {
        if (!IsChild(child))
            return ReportFailure(kNotAnOpenChunk, child->m_ident.Text());
        if (offset > kMaxOffset - child->m_position)
            return ReportFailure(kResizeFailed, m_ident.Text());
        at = child->m_position + offset;
    }
    if (length > kMaxOffset - at)
        return ReportFailure(kResizeFailed, m_ident.Text());
    // The chunk is made longer before the write, as WriteThrough does not extend it.
    if (at + length > m_size && !ResizeThrough(at + length))
        return false;
    return WriteThrough(at, length, buffer);
}

bool ZobrChunk::Read(ZobrChunk* child, std::uint64_t offset, std::uint64_t length, void* buffer, std::uint64_t* read)
{
    // Set at once, so that a failure on the way does not leave an old count behind.
    if (read)
        *read = 0;
    std::uint64_t at = offset;
    if (child) {
        if (!IsChild(child))
            return ReportFailure(kNotAnOpenChunk, child->m_ident.Text());
        if (offset > kMaxOffset - child->m_position)
            return ReportFailure(kReadBeyondEnd, m_ident.Text());
        at = child->m_position + offset;
    }
    if (at > m_size)
        return ReportFailure(kReadBeyondEnd, m_ident.Text());
    // Cut off at the end of the chunk: in one of 300 bytes, asking for 50 at 280 gives 20.
    // Starting exactly at the end gives 0 bytes and no error, which is why callers compare the
    // count.
    return ReadThrough(at, std::min(length, m_size - at), buffer, read);
}

// For a data chunk the checksum runs over all bytes behind the header; for the others it runs over
// the headers of the children alone. Those headers hold checksums themselves, so a change deep
// down reaches the top only if each level writes its header before its owner is updated.
bool ZobrChunk::UpdateChecksum()
{
    CRC32 crc;
    std::uint64_t offset = ZobrChunkHeader::kSize;
    if (m_flags & ZobrChunkHeader::kDataFlag) {
        // An empty chunk gets an empty block, and the loop below does not run.
        std::vector<std::uint8_t> block(m_size > offset ? std::min(m_size - offset, kChecksumBlock) : 0);
        while (offset < m_size) {
            std::uint64_t read = 0;
            if (!Read(nullptr, offset, std::min<std::uint64_t>(block.size(), m_size - offset), block.data(), &read) ||
                read == 0)
                return ReportFailure(kChunkReadFailed, m_ident.Text());
            crc.Update(block.data(), read);
            offset += read;
        }
    } else if (!WalkChildren([&crc](std::uint64_t, std::uint64_t, std::uint8_t const* header) {
                   crc.Update(header, ZobrChunkHeader::kSize);
                   return true;
               })) {
        return false;
    }
    m_crc = crc.Value();
    bool written = true;
    // A chunk that may not write keeps the new checksum in its object only.
    if (m_writable) {
        if (!HasOwner())
            return ReportFailure(kNoOwner, m_ident.Text());
        // Fields that hold their values already are not written again, so that bringing an
        // unchanged chunk up to date leaves its file as it was.
        std::uint8_t stored[ZobrChunkHeader::kSize];
        std::uint64_t read = 0;
        // When the stored header cannot be read, known is false and both fields are written
        // without comparing.
        bool const known = ReadThrough(0, sizeof stored, stored, &read) && read == sizeof stored;
        ZobrChunkHeader const header = ZobrChunkHeader::Parse(stored);
        std::uint8_t field[8];
        if (!known || header.size != m_size) {
            Stream(static_cast<void*>(field), 8, true).WriteU64(m_size);
            written = WriteThrough(ZobrChunkHeader::kSizeOffset, 8, field);
        }
        // The checksum is written only if the size went in, or did not need to.
        if (written && (!known || header.crc != m_crc)) {
            Stream(static_cast<void*>(field), 4, true).WriteU32(m_crc);
            written = WriteThrough(ZobrChunkHeader::kCrcOffset, 4, field);
        }
    }
    if (m_parent)
        m_parent->UpdateChecksum();
    else if (m_file)
        m_file->UpdateHeader();
    // Tells of this chunk's own fields only; the result of the owners' update is not passed on.
    return written;
}

// Moves bytes alone; the positions in the chunk objects are the caller's task. It goes through
// ReadThrough and WriteThrough, which neither shorten nor extend, so both ranges must lie inside
// the chunk before the call.
bool ZobrChunk::MoveData(std::uint64_t from, std::uint64_t to, std::uint64_t length)
{
    if (!HasOwner())
        return ReportFailure(kNoOwner, m_ident.Text());
    bool const moved = MoveInBlocks(
        from, to, length,
        [this](std::uint64_t at, std::uint64_t count, std::uint8_t* block) {
            std::uint64_t read = 0;
            // A short read fails the move, because the rest of the block would be written with
            // bytes that were never read.
            return ReadThrough(at, count, block, &read) && read == count;
        },
        [this](std::uint64_t at, std::uint64_t count, std::uint8_t const* block) {
            return WriteThrough(at, count, block);
        });
    return moved || ReportFailure(kTransferFailed);
}

}
