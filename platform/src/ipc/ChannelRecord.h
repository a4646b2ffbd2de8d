#pragma once
// The records that programs send each other's windows over their channels: one
// datagram of fixed size each, checked whole before anything of it is used.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace plat::ipc {

enum class RecordKind : std::uint16_t {
    // A message for the receiver's queue.
    Post = 1,
    // A message for the receiver's window procedure, answered by a reply.
    Send = 2,
    // The result of a send, with the send's sequence number.
    Reply = 3,
};

struct Record {
    RecordKind kind = RecordKind::Post;
    std::uint32_t sequence = 0;
    // The receiver's own handle of its window; 0 in a reply.
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    // The send's result in a reply.
    std::int64_t lParam = 0;
};

// Magic (4 bytes), length (2), kind (2), sequence, window, message, a zero word (4 each),
// wParam and lParam (8 each), in the machine's byte order: both ends run on one machine.
inline constexpr std::size_t kRecordBytes = 40;
using RecordBytes = std::array<std::byte, kRecordBytes>;

// Only messages whose parameters are plain numbers may go to another process: WM_NULL,
// WM_CLOSE, WM_SYSCOMMAND and WM_USER up to 0xFFFF. Others carry pointers or handles
// that mean nothing there.
bool MayCross(std::uint32_t message);

RecordBytes Encode(Record const& record);
// The record of a datagram; nothing, with the reason, when the bytes are not a whole
// record of a known kind or its message may not cross.
std::optional<Record> Decode(std::span<std::byte const> bytes, std::string& reason);

}
