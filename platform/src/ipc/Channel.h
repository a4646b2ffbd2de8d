#pragma once
// This process's channel: a Unix-domain datagram socket "p<pid>.sock" in
// <runtime>/windows/, opened when first needed. Other processes of the user send it
// records for this process's windows; the message pump reads them. A datagram from
// another user, or one that is not a whole record, is dropped and reported.

#include "ipc/ChannelRecord.h"

#include <chrono>
#include <optional>
#include <sys/types.h>

namespace plat::ipc {

// Opens the channel unless it is open; false when it cannot be (reported on stderr).
bool OpenChannel();
bool ChannelIsOpen();
// Closes the channel and removes its socket.
void CloseChannel();

enum class Delivery {
    Sent,
    // The receiver's channel holds as much as it takes: it is not reading it.
    Full,
    // No process of the id reads a channel.
    Gone,
};
// Sends a record to the channel of the process, without waiting.
Delivery Deliver(pid_t receiver, Record const& record);

struct Incoming {
    Record record;
    // The sender, as the system vouches for it.
    pid_t sender = 0;
};
// The next good record waiting on the channel, without waiting; records that are
// dropped are counted and reported on the way.
std::optional<Incoming> Receive();
// Waits until a datagram is waiting or the time is over; false at once when the channel
// is not open.
bool WaitForRecord(std::chrono::milliseconds limit);

// Checks a datagram as the channel receives it: the sender's user must be this one.
std::optional<Record> Accept(std::span<std::byte const> bytes, uid_t senderUser, std::string& reason);

}
