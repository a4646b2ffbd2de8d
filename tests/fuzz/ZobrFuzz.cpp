// Opens outside bytes as a ZOBR container, verifies it, walks every chunk it can find to a
// bounded count, and then changes a copy of it: none of this may read outside the bytes,
// loop for ever, or crash, whatever the bytes say.

#include "framework/storage/MemoryZobrStore.h"
#include "framework/storage/ZobrChunk.h"
#include "framework/storage/ZobrFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace Ravo::Omk;
using ZobrFile = ZobrStorageEngine::ZobrFile;
using ZobrChunk = ZobrStorageEngine::ZobrChunk;
using Ident = ZobrStorageEngine::ZobrChunkIdent;

namespace {

constexpr int kMaxChunks = 200;

// Opens every child of parent in order, and their children, until kMaxChunks are open.
void Walk(ZobrChunk& parent, std::vector<std::unique_ptr<ZobrChunk>>& open)
{
    ZobrChunk* after = nullptr;
    while (int(open.size()) < kMaxChunks) {
        auto child = std::make_unique<ZobrChunk>(parent, Ident(0, 0), 0);
        if (!parent.FindChild(*child, after, ZobrChunk::kNoOffset))
            return;
        after = child.get();
        open.push_back(std::move(child));
        std::uint8_t byte;
        after->Read(nullptr, 20, 1, &byte);
        if (after->Flags() == 0)
            Walk(*after, open);
    }
}

// Opens every top-level chunk and what lies inside; returns the open objects, parents first.
std::vector<std::unique_ptr<ZobrChunk>> OpenAll(ZobrFile& file)
{
    std::vector<std::unique_ptr<ZobrChunk>> open;
    ZobrChunk* after = nullptr;
    while (int(open.size()) < kMaxChunks) {
        auto chunk = std::make_unique<ZobrChunk>(file, Ident(0, 0), 0);
        if (!file.FindChunk(*chunk, after, ZobrFile::kNoOffset))
            break;
        after = chunk.get();
        open.push_back(std::move(chunk));
        if (after->Flags() == 0)
            Walk(*after, open);
    }
    return open;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::uint8_t> const bytes(data, data + size);
    {
        ZobrFile file;
        if (!file.Open(std::make_unique<MemoryZobrStore>("fuzz.zob", bytes, false), false))
            return 0;
        file.Verify();
        file.UpdateHeader();
        std::vector<std::unique_ptr<ZobrChunk>> open = OpenAll(file);
        for (auto& chunk : open)
            chunk->UpdateChecksum();
    }

    // Changes on a writable copy: grow, write, shrink and delete where the bytes allow.
    ZobrFile file;
    if (!file.Open(std::make_unique<MemoryZobrStore>("fuzz.zob", bytes, true), false))
        return 0;
    std::vector<std::unique_ptr<ZobrChunk>> open = OpenAll(file);
    for (std::size_t i = 0; i < open.size() && i < 8; ++i) {
        ZobrChunk& chunk = *open[open.size() - 1 - i];
        if (chunk.Flags() & 1) {
            chunk.Write(nullptr, chunk.Size(), 3, "abc");
            chunk.UpdateChecksum();
            chunk.SetDataSize(chunk.DataSize() / 2);
        } else {
            ZobrChunk child(chunk, Ident(1, 1), 1);
            child.Create();
        }
    }
    if (!open.empty() && open.front()->Flags() == 0) {
        // The first child is not open through another object only when the walk did not reach it.
        open.resize(1);
        open.front()->DeleteChild(0);
    }
    file.Verify();
    return 0;
}
