#pragma once

#include "framework/storage/StorageEngine.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

// What the container's file and chunk sources share.
namespace Ravo::Omk::ZobrSupport {

// The storage engine codes that the container reports: a transfer of the file failed, and
// (the same number as a file without a directory) there is no file or parent to go to.
inline constexpr ErrorId kTransferFailed = StorageEngineError::kTransferFailed;
inline constexpr ErrorId kNoOwner = StorageEngineError::kNoFileDirectory;

inline constexpr std::uint64_t kMaxOffset = std::numeric_limits<std::uint64_t>::max();
// Moves go in blocks of at most 128 KiB and checksum reads in blocks of at most 1 MiB, so that
// a large file needs one bounded buffer at a time.
inline constexpr std::uint64_t kMoveBlock = 0x20000;
inline constexpr std::uint64_t kChecksumBlock = 0x100000;

// Copies length bytes from from to to in blocks through read(offset, count, buffer) and
// write(offset, count, buffer); false as soon as one fails. Moving up copies from the back and
// moving down from the front, so that no byte is overwritten before it has been copied.
template <typename Read, typename Write>
bool MoveInBlocks(std::uint64_t from, std::uint64_t to, std::uint64_t length, Read&& read, Write&& write)
{
    if (from == to || length == 0)
        return true;
    if (length > kMaxOffset - std::max(from, to))
        return false;
    std::vector<std::uint8_t> block(std::min(length, kMoveBlock));
    for (std::uint64_t done = 0; done < length;) {
        std::uint64_t const count = std::min<std::uint64_t>(block.size(), length - done);
        std::uint64_t const at = from < to ? length - done - count : done;
        if (!read(from + at, count, block.data()) || !write(to + at, count, block.data()))
            return false;
        done += count;
    }
    return true;
}

}
