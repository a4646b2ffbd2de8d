// The records between programs are checked whole before anything of them is used.

#include "ipc/ChannelRecord.h"
#include "ipc/WindowEntries.h"

#include <win32/user.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

using plat::ipc::Decode;
using plat::ipc::Encode;
using plat::ipc::Record;
using plat::ipc::RecordBytes;
using plat::ipc::RecordKind;

// A valid record that the tests read back or damage. Its fields have different values, so two that
// were swapped would show, and the negative lParam checks that the sign survives.
RecordBytes Post(UINT message)
{
    return Encode(Record { .kind = RecordKind::Post, .sequence = 5, .window = 0x10020, .message = message, .wParam = 7, .lParam = -9 });
}

TEST(ChannelRecordTest, AWholeRecordOfAMessageThatMayCrossIsRead)
{
    std::string reason;
    // The list has messages without pointers from the system range and then the private range from
    // WM_USER up to 0xFFFF, the highest number accepted.
    for (UINT const message : { WM_NULL, WM_CLOSE, WM_SYSCOMMAND, WM_USER, WM_APP, 0xFFFFu }) {
        auto const bytes = Post(message);
        auto const record = Decode(bytes, reason);
        ASSERT_TRUE(record) << message << ": " << reason;
        EXPECT_EQ(record->message, message);
        EXPECT_EQ(record->window, 0x10020u);
        EXPECT_EQ(record->sequence, 5u);
        EXPECT_EQ(record->wParam, 7u);
        EXPECT_EQ(record->lParam, -9);
        // Encoding the decoded record again must give the same bytes, so no field is lost or
        // altered on the way.
        EXPECT_EQ(Encode(*record), bytes);
    }
    // A reply leaves the window and the message at their defaults. The last row of the damage
    // table shows that naming them is refused.
    auto const reply = Decode(Encode(Record { .kind = RecordKind::Reply, .sequence = 3, .lParam = 42 }), reason);
    ASSERT_TRUE(reply) << reason;
    EXPECT_EQ(reply->lParam, 42);
}

TEST(ChannelRecordTest, EveryDamageIsRefusedWithItsReason)
{
    // Each row spoils one thing in a good record. The length is what Decode gets to see, so the
    // first two rows need no damage to the bytes.
    struct Row {
        char const* reason;
        std::function<void(RecordBytes&)> damage;
        std::size_t length = plat::ipc::kRecordBytes;
    };
    // The offsets used below are those of the record: magic number at 0, length at 4 and kind at 6
    // as 16-bit values, window at 12, message at 16 and the reserved word at 20.
    auto const put32 = [](RecordBytes& bytes, std::size_t offset, std::uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); };
    auto const put16 = [](RecordBytes& bytes, std::size_t offset, std::uint16_t value) { std::memcpy(bytes.data() + offset, &value, 2); };
    // Numbers are taken next to the limits: kinds 0 and 4 around the known 1 to 3, and messages
    // WM_USER - 1 and 0x10000 around the private range. The last row turns the post into a reply
    // that still has its window and message.
    Row const rows[] = {
        { "a record is not 40 bytes long", [](RecordBytes&) {}, 39 },
        { "a record is not 40 bytes long", [](RecordBytes&) {}, 0 },
        { "a record does not begin with the channel's magic number", [&](RecordBytes& b) { put32(b, 0, 0x12345678); } },
        { "a record's length or reserved word is wrong", [&](RecordBytes& b) { put16(b, 4, 41); } },
        { "a record's length or reserved word is wrong", [&](RecordBytes& b) { put32(b, 20, 1); } },
        { "a record is of no known kind", [&](RecordBytes& b) { put16(b, 6, 0); } },
        { "a record is of no known kind", [&](RecordBytes& b) { put16(b, 6, 4); } },
        { "a message names no window", [&](RecordBytes& b) { put32(b, 12, 0); } },
        { "a message that carries more than numbers may not come from another program", [&](RecordBytes& b) { put32(b, 16, WM_SETTEXT); } },
        { "a message that carries more than numbers may not come from another program", [&](RecordBytes& b) { put32(b, 16, WM_USER - 1); } },
        { "a message that carries more than numbers may not come from another program", [&](RecordBytes& b) { put32(b, 16, 0x10000); } },
        { "a reply names a window or a message", [&](RecordBytes& b) { put16(b, 6, 3); } },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.reason);
        auto bytes = Post(WM_USER);
        row.damage(bytes);
        std::string reason;
        EXPECT_FALSE(Decode(std::span(bytes.data(), row.length), reason));
        // The reason is compared too, so a record that is refused by a different check than the
        // intended one fails the test.
        EXPECT_EQ(reason, row.reason);
    }
}

TEST(WindowEntryTest, AnEntryReadsBackAndABrokenOneIsNone)
{
    // The title contains a line feed, a backslash, a control character and bytes above 0x7F. The
    // entry is text with one field a line, so these must be escaped to come back unchanged.
    plat::ipc::WindowEntry const entry { 123, 456789, 0x10020, "Quiltrix Window Class", "Vorlund\n\\ \x01 \xE9t\xE9", true, false };
    auto const text = plat::ipc::FormatEntry(entry);
    auto const read = plat::ipc::ParseEntry(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pid, entry.pid);
    EXPECT_EQ(read->startTime, entry.startTime);
    EXPECT_EQ(read->window, entry.window);
    EXPECT_EQ(read->className, entry.className);
    EXPECT_EQ(read->title, entry.title);
    EXPECT_EQ(read->visible, true);
    EXPECT_EQ(read->enabled, false);
    // The broken texts are, in order: the last byte cut off, the title missing, a field given
    // again after the end, a wrong first line, an unknown escape in place of a four-character one,
    // and the first line alone.
    for (std::string const& broken : { text.substr(0, text.size() - 1), text.substr(0, text.find("title")),
             text + "pid=5\n", "x" + text, text.substr(0, text.find("\\x")) + "\\q" + text.substr(text.find("\\x") + 4),
             std::string("vorlund window entry 1\n") }) {
        EXPECT_FALSE(plat::ipc::ParseEntry(broken)) << broken;
    }
}

}
