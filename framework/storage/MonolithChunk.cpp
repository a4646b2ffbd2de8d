#include "framework/storage/MonolithChunk.h"

#include "framework/core/Error.h"
#include "framework/storage/MonolithDescriptorChunk.h"
#include "framework/storage/MonolithTreeChunk.h"
#include "framework/storage/ZobrChunkHeader.h"

#include <string>

namespace Ravo::Omk {

using MonolithChunk = MonolithStorageEngine::MonolithChunk;
using ZobrChunk = ZobrStorageEngine::ZobrChunk;

namespace {

// Opens the chunk and checks that the file gives it the kind (data or children) that it was
// made with: checksums are kept by kind, and one of the wrong kind would go stale on the
// first change.
bool OpenOfItsKind(ZobrChunk& chunk, bool create, ZobrChunk* after)
{
    std::uint32_t const kind = chunk.Flags() & ZobrChunkHeader::kDataFlag;
    return chunk.Open(create, after, ZobrChunk::kNoOffset) && (chunk.Flags() & ZobrChunkHeader::kDataFlag) == kind;
}

}

// The data of an empty archive's root chunk, every field big-endian:
// - the descriptor (1,2), 26 bytes, flags 1, CRC of its six data bytes, version 1, flags 0;
// - the root directory (1,3), 20 bytes, flags 0, no children, so CRC 0;
// - the tree (1,5), 40 bytes, flags 1, CRC of its twenty data bytes, holding the root entry:
//   kind 1, attributes 7, an empty name, size 20, no children.
std::uint8_t const MonolithChunk::kNewArchiveTemplate[kTemplateSize] = {
    0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1A, 0x00, 0x00, 0x00, 0x01,
    0x8C, 0xA2, 0x88, 0x13, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,

    0x00, 0x01, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00,

    0x00, 0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0x00, 0x00, 0x00, 0x01,
    0xD6, 0x56, 0x25, 0x8D, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, 0x00,
};

MonolithChunk::MonolithChunk(ZobrFile& file)
    : ZobrChunk(file, ZobrChunkIdent(1, 1), 0), m_descriptor(std::make_unique<MonolithDescriptorChunk>(*this)),
      m_tree(std::make_unique<MonolithTreeChunk>(*this)), m_zobrFile(&file)
{
}

MonolithChunk::~MonolithChunk()
{
    m_descriptor.reset();
    m_tree.reset();
}

bool MonolithChunk::Open(bool create, ZobrChunk* after, std::uint64_t from)
{
    if (!m_descriptor || !m_tree)
        return ReportFailure(MonolithStorageEngineError::kMissingChunkObjects);
    std::uint32_t const kind = Flags() & ZobrChunkHeader::kDataFlag;
    if (!ZobrChunk::Open(create, after, from) || (Flags() & ZobrChunkHeader::kDataFlag) != kind)
        return ReportFailure(MonolithStorageEngineError::kNoRootChunk);
    // A failure here leaves the root chunk empty, and the descriptor is then not found.
    if (create && Size() == DataOffset())
        Write(nullptr, DataOffset(), kTemplateSize, kNewArchiveTemplate);
    if (!OpenOfItsKind(*m_descriptor, false, nullptr))
        return ReportFailure(MonolithStorageEngineError::kNoDescriptor);
    if (m_descriptor->Version() != MonolithDescriptorChunk::kVersion)
        return ReportFailure(MonolithStorageEngineError::kBadVersion,
                             String(std::to_string(m_descriptor->Version()).c_str()));
    m_tree->SetLittleEndian((m_descriptor->DescriptorFlags() & MonolithDescriptorChunk::kLittleEndianTree) != 0);
    if (!OpenOfItsKind(*m_tree, false, m_descriptor.get()))
        return ReportFailure(MonolithStorageEngineError::kNoTree);
    UpdateChecksum();
    return true;
}

}
