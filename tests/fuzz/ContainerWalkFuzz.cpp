// Fuzz target of the container tool's walk over a ZOBR container's bytes. The walk must
// neither crash nor read outside the bytes, every chunk it lists must lie inside the file,
// and it must find a fault exactly when the container's own open and verification refuse
// the bytes: dump and verify may not tell a different story from the container.

#include "framework/storage/MemoryZobrStore.h"
#include "framework/storage/ZobrFile.h"
#include "tools/zobrtool/ContainerWalk.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace Ravo::Omk;

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    std::vector<std::uint8_t> const bytes(data, data + size);
    MemoryZobrStore store("fuzz.zob", bytes, false);
    ZobrTool::ContainerWalk walk;
    walk.Run(store);
    for (ZobrTool::ContainerWalk::Line const& line : walk.lines) {
        if (line.isChunk && (line.header.size > walk.fileSize || line.offset > walk.fileSize - line.header.size))
            std::abort();
    }

    ZobrStorageEngine::ZobrFile file;
    bool const valid = file.Open(std::make_unique<MemoryZobrStore>("fuzz.zob", bytes, false), false) && file.Verify();
    if (valid != walk.faults.empty())
        std::abort();
    return 0;
}
