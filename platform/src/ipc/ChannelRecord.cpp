/*
 * Turns a Record into its 40 bytes and back. Encode writes the fields at the offsets of Layout
 * without judging them; Decode reads the same offsets and does the checking, from the size and the
 * frame to the rules for each kind. A new or moved field therefore needs a change in Layout,
 * Encode and Decode together.
 */
#include "ipc/ChannelRecord.h"

#include <cstring>

namespace plat::ipc {

namespace {

constexpr std::uint32_t kMagic = 0x4D574C56; // "VLWM"

constexpr std::uint32_t kNull = 0x0000;
constexpr std::uint32_t kClose = 0x0010;
constexpr std::uint32_t kSysCommand = 0x0112;
constexpr std::uint32_t kUser = 0x0400;
constexpr std::uint32_t kLastMessage = 0xFFFF;

// Byte offsets of the fields. The zero word at 20 fills the gap so that the 8-byte wParam starts
// at 24, a multiple of 8; lParam then ends at 32 + 8 = 40, which is kRecordBytes.
struct Layout {
    static constexpr std::size_t magic = 0;
    static constexpr std::size_t length = 4;
    static constexpr std::size_t kind = 6;
    static constexpr std::size_t sequence = 8;
    static constexpr std::size_t window = 12;
    static constexpr std::size_t message = 16;
    static constexpr std::size_t zero = 20;
    static constexpr std::size_t wParam = 24;
    static constexpr std::size_t lParam = 32;
};

// Writes as many bytes as T has, so the argument's type sets the field's width; Encode casts
// length and kind to 16 bits for that reason.
template <class T>
void Put(RecordBytes& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// Copies instead of casting a pointer, since the bytes need not be aligned for T. It does not
// check the offset: Decode has to test the size first.
template <class T>
T Get(std::span<std::byte const> bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}

// For example 0x0112 and 0x0400 pass, while 0x0111 and 0x10000 do not.
bool MayCross(std::uint32_t message)
{
    return message == kNull || message == kClose || message == kSysCommand || (message >= kUser && message <= kLastMessage);
}

RecordBytes Encode(Record const& record)
{
    RecordBytes bytes {};
    Put(bytes, Layout::magic, kMagic);
    Put(bytes, Layout::length, static_cast<std::uint16_t>(kRecordBytes));
    Put(bytes, Layout::kind, static_cast<std::uint16_t>(record.kind));
    Put(bytes, Layout::sequence, record.sequence);
    Put(bytes, Layout::window, record.window);
    Put(bytes, Layout::message, record.message);
    Put(bytes, Layout::zero, std::uint32_t { 0 });
    Put(bytes, Layout::wParam, record.wParam);
    Put(bytes, Layout::lParam, record.lParam);
    return bytes;
}

std::optional<Record> Decode(std::span<std::byte const> bytes, std::string& reason)
{
    auto const refuse = [&](char const* why) {
        reason = why;
        return std::nullopt;
    };
    // Must stay the first check, as the reads below rely on all 40 bytes being there.
    if (bytes.size() != kRecordBytes)
        return refuse("a record is not 40 bytes long");
    if (Get<std::uint32_t>(bytes, Layout::magic) != kMagic)
        return refuse("a record does not begin with the channel's magic number");
    if (Get<std::uint16_t>(bytes, Layout::length) != kRecordBytes || Get<std::uint32_t>(bytes, Layout::zero) != 0)
        return refuse("a record's length or reserved word is wrong");
    Record record;
    auto const kind = Get<std::uint16_t>(bytes, Layout::kind);
    // Tested as a number before the cast to the enum: 0 and 4 are refused. The range check relies
    // on the kinds being consecutive.
    if (kind < static_cast<std::uint16_t>(RecordKind::Post) || kind > static_cast<std::uint16_t>(RecordKind::Reply))
        return refuse("a record is of no known kind");
    record.kind = static_cast<RecordKind>(kind);
    record.sequence = Get<std::uint32_t>(bytes, Layout::sequence);
    record.window = Get<std::uint32_t>(bytes, Layout::window);
    record.message = Get<std::uint32_t>(bytes, Layout::message);
    record.wParam = Get<std::uint64_t>(bytes, Layout::wParam);
    record.lParam = Get<std::int64_t>(bytes, Layout::lParam);
    // Replies return from here, because their window is 0 and the test for messages below would
    // refuse them.
    if (record.kind == RecordKind::Reply) {
        if (record.window != 0 || record.message != 0 || record.wParam != 0)
            return refuse("a reply names a window or a message");
        return record;
    }
    if (record.window == 0)
        return refuse("a message names no window");
    if (!MayCross(record.message))
        return refuse("a message that carries more than numbers may not come from another program");
    return record;
}

}
