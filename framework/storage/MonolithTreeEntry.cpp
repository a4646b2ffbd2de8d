/*
 * Holds what folders and files of an archive's tree have in common: the serialised head, the
 * access flags, the depth and the way to store the tree. ReadHead and WriteHead must keep the same
 * field order, and HeadSize must count exactly what WriteHead writes. Changes to a name or size
 * made here reach the parent, which drops its lookup table.
 */
#include "framework/storage/MonolithTreeEntry.h"

#include "framework/core/Error.h"
#include "framework/storage/MonolithTreeChunk.h"
#include "framework/storage/MonolithTreeDirectory.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/Stream.h"

namespace Ravo::Omk {

using MonolithTreeEntry = MonolithStorageEngine::MonolithTreeEntry;

MonolithTreeEntry::MonolithTreeEntry(String const& name, std::uint32_t attributes, std::uint64_t size,
                                     MonolithTreeChunk* treeChunk, MonolithTreeDirectory* parent)
    : m_attributes(attributes), m_name(name), m_size(size), m_treeChunk(treeChunk), m_parent(parent)
{
}

MonolithTreeEntry::~MonolithTreeEntry() = default;

bool MonolithTreeEntry::WriteTree()
{
    if (!m_treeChunk)
        return ReportFailure(StorageEngineError::kNoFileDirectory);
    return m_treeChunk->Write();
}

// Attributes 7 opened with readable but not writeable give readable alone: deleting needs write
// access as well. Archived and hidden pass through unlimited.
MonolithTreeEntry::Flags MonolithTreeEntry::FlagsWithin(bool readable, bool writeable) const
{
    Flags flags;
    flags.readable = (m_attributes & kReadable) && readable;
    flags.writeable = (m_attributes & kWriteable) && writeable;
    flags.deletable = (m_attributes & kDeletable) && writeable;
    flags.archived = (m_attributes & kArchived) != 0;
    flags.hidden = (m_attributes & kHidden) != 0;
    return flags;
}

std::uint32_t MonolithTreeEntry::Depth() const
{
    std::uint32_t depth = 0;
    for (MonolithTreeDirectory const* above = m_parent; above; above = above->Parent())
        ++depth;
    return depth;
}

// A name is one 16-bit unit per character and an end unit 0. Names are 8-bit texts: a unit
// keeps its low byte, and a unit whose low byte is 0 adds nothing without ending the name.
void MonolithTreeEntry::ReadHead(Stream& stream)
{
    stream.ReadU32(m_attributes);
    String name;
    for (;;) {
        std::uint16_t unit = 0;
        stream.ReadU16(unit);
        // A stream that has run out leaves the unit at 0, so a name without its end unit still
        // ends the loop.
        if (unit == 0)
            break;
        if (char const character = char(unit & 0xFF))
            name += character;
    }
    m_name = name;
    stream.ReadU64(m_size);
    if (m_parent)
        m_parent->ForgetLookup();
}

void MonolithTreeEntry::SetSize(std::uint64_t size)
{
    m_size = size;
    if (m_parent)
        m_parent->ForgetLookup();
}

void MonolithTreeEntry::WriteHead(Stream& stream, std::uint16_t kind) const
{
    stream.WriteU16(kind);
    stream.WriteU32(m_attributes);
    for (std::uint32_t i = 0; i < m_name.Length(); ++i)
        stream.WriteU16(static_cast<unsigned char>(m_name.At(i)));
    stream.WriteU16(0);
    stream.WriteU64(m_size);
}

std::uint64_t MonolithTreeEntry::HeadSize() const
{
    // Kind, attributes, name with its end unit, and size: "Data" gives 2 + 4 + 10 + 8 = 24.
    return 2 + 4 + 2 * (std::uint64_t(m_name.Length()) + 1) + 8;
}

}
