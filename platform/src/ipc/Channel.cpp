/*
 * Carries fixed-size records between processes over non-blocking Unix datagram sockets. Deliver
 * opens this process's own channel, encodes the record and sends it through a connected socket
 * that it keeps for the next time. On the receiving side Receive takes datagrams one by one, reads
 * the sender's credentials from the control data and leaves the checks of user and content to
 * Accept. The functions share one ChannelState, reached through State(), which first throws away
 * what a fork copied from the parent.
 */
#include "ipc/Channel.h"

#include "core/Settings.h"
#include "ipc/RuntimeFolders.h"

#include <plat/test.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat::ipc {

namespace {

// More processes than this are not sent to at once; their sockets are connected anew.
constexpr std::size_t kMaxPeers = 64;

struct ChannelState {
    int socket = -1;
    std::string path;
    // The process that opened the socket; a child made by fork inherits the descriptor
    // but not the channel.
    pid_t owner = 0;
    // Outlives closing and reopening the channel; the registered reset sets it back to 0.
    std::size_t dropped = 0;
    // A socket connected to each process sent to, so that the path is looked up once.
    std::map<pid_t, int> peers;
};

void ClosePeers(ChannelState& state)
{
    for (auto const& [pid, peer] : state.peers)
        close(peer);
    state.peers.clear();
}

void Close(ChannelState& state);

// The one way to the shared state. The first call also registers the clean-up for resets and for
// the end of the process.
ChannelState& State()
{
    static ChannelState state;
    static bool const registered = [] {
        RegisterReset([] { Close(State()); State().dropped = 0; });
        // Registered after the state is constructed, so at exit this handler runs before the
        // state's destructor and still finds the path and peers intact.
        std::atexit([] { Close(State()); });
        return true;
    }();
    (void)registered;
    // In a forked child the descriptors are closed but the path is not unlinked: the socket file
    // still belongs to the parent, which goes on receiving there. The child then counts as having
    // no channel and opens its own when needed.
    if (state.socket >= 0 && state.owner != getpid()) {
        close(state.socket);
        state.socket = -1;
        state.path.clear();
        ClosePeers(state);
    }
    return state;
}

// Does nothing more on a channel that is already closed, so a reset, CloseChannel and the exit
// handler may follow each other.
void Close(ChannelState& state)
{
    ClosePeers(state);
    if (state.socket < 0)
        return;
    close(state.socket);
    // The file is removed by the process that bound it, before the path is forgotten.
    if (state.owner == getpid())
        unlink(state.path.c_str());
    state.socket = -1;
    state.path.clear();
}

// Gives nothing when there is no runtime folder or the path does not fit. Sender and receiver both
// derive the path here from the process id, so they agree on it without any exchange.
std::optional<sockaddr_un> AddressOf(pid_t pid)
{
    auto const folder = PrivateRuntimeFolder("windows");
    if (!folder)
        return std::nullopt;
    std::string const path = *folder + "/p" + std::to_string(pid) + ".sock";
    sockaddr_un address {};
    // The >= keeps a byte for the terminating zero: with the 108 bytes of sun_path on Linux, a
    // path of 107 characters fits and one of 108 does not.
    if (path.size() >= sizeof address.sun_path)
        return std::nullopt;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

void Drop(char const* reason)
{
    ++State().dropped;
    std::fprintf(stderr, "platform: a record on the channel was dropped: %s\n", reason);
}

}

// The state is filled in after bind has succeeded, so each failure leaves the channel closed and a
// later call tries again from the start.
bool OpenChannel()
{
    auto& state = State();
    if (state.socket >= 0)
        return true;
    auto const address = AddressOf(getpid());
    if (!address) {
        std::fprintf(stderr, "platform: no channel: the runtime folder cannot hold its socket\n");
        return false;
    }
    int const descriptor = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    int const on = 1;
    // SO_PASSCRED is set before bind makes the socket reachable, because Receive drops a datagram
    // that comes without credentials.
    if (descriptor < 0 || setsockopt(descriptor, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        std::fprintf(stderr, "platform: no channel: %s\n", std::strerror(errno));
        if (descriptor >= 0)
            close(descriptor);
        return false;
    }
    // A socket of this id is left by an ended process that had it before.
    unlink(address->sun_path);
    if (bind(descriptor, reinterpret_cast<sockaddr const*>(&*address), sizeof *address) != 0) {
        std::fprintf(stderr, "platform: no channel at %s: %s\n", address->sun_path, std::strerror(errno));
        close(descriptor);
        return false;
    }
    state.socket = descriptor;
    state.path = address->sun_path;
    state.owner = getpid();
    return true;
}

bool ChannelIsOpen()
{
    return State().socket >= 0;
}

void CloseChannel()
{
    Close(State());
}

Delivery Deliver(pid_t receiver, Record const& record)
{
    // Replies come back to this process's own channel, so it is open before anything goes.
    if (!OpenChannel())
        return Delivery::Gone;
    auto& state = State();
    auto const bytes = Encode(record);
    // A socket connected before may lead to a channel closed since; it is connected
    // again once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto found = state.peers.find(receiver);
        if (found == state.peers.end()) {
            auto const address = AddressOf(receiver);
            if (!address)
                return Delivery::Gone;
            int const peer = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (peer < 0)
                return Delivery::Gone;
            if (connect(peer, reinterpret_cast<sockaddr const*>(&*address), sizeof *address) != 0) {
                bool const full = errno == EAGAIN;
                close(peer);
                return full ? Delivery::Full : Delivery::Gone;
            }
            // At the limit all the kept sockets go, not just one: sending to a 65th process closes
            // 64 and leaves the map with the new one. This must come before the emplace, or the
            // new socket would be closed too.
            if (state.peers.size() >= kMaxPeers)
                ClosePeers(state);
            found = state.peers.emplace(receiver, peer).first;
        }
        ssize_t sent;
        do
            sent = send(found->second, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        while (sent < 0 && errno == EINTR);
        if (sent == static_cast<ssize_t>(bytes.size()))
            return Delivery::Sent;
        // The receiver is there but has no room, so the connected socket stays for the next
        // delivery.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS))
            return Delivery::Full;
        // Other failures, such as a refused connection after the receiver closed its channel,
        // discard the kept socket. The first pass then looks the path up anew; after the second
        // the answer is Gone.
        close(found->second);
        state.peers.erase(found);
    }
    return Delivery::Gone;
}

// The user is compared before the bytes are looked at. The reason is written when the record is
// refused.
std::optional<Record> Accept(std::span<std::byte const> bytes, uid_t senderUser, std::string& reason)
{
    if (senderUser != geteuid()) {
        reason = "it comes from another user";
        return std::nullopt;
    }
    return Decode(bytes, reason);
}

// Bad datagrams are taken off the socket and skipped, so one of them does not hold up the good
// records behind it. Nothing is returned when the channel is closed, the queue is empty or recvmsg
// fails other than by an interruption.
std::optional<Incoming> Receive()
{
    auto& state = State();
    while (state.socket >= 0) {
        // One byte more than a record, so that a longer datagram is seen as such.
        std::byte buffer[kRecordBytes + 1];
        iovec part { buffer, sizeof buffer };
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        msghdr header {};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        ssize_t const got = recvmsg(state.socket, &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        ucred sender {};
        bool vouched = false;
        for (cmsghdr* message = CMSG_FIRSTHDR(&header); message != nullptr; message = CMSG_NXTHDR(&header, message)) {
            if (message->cmsg_level == SOL_SOCKET && message->cmsg_type == SCM_CREDENTIALS
                && message->cmsg_len == CMSG_LEN(sizeof(ucred))) {
                std::memcpy(&sender, CMSG_DATA(message), sizeof sender);
                vouched = true;
            } else if (message->cmsg_level == SOL_SOCKET && message->cmsg_type == SCM_RIGHTS) {
                // Descriptors are never asked for; those sent all the same are closed.
                std::size_t const count = (message->cmsg_len - CMSG_LEN(0)) / sizeof(int);
                // By now the system has already put these descriptors into this process, so
                // leaving them open would leak them. On a 64-bit system two of them give a
                // cmsg_len of 24, and (24 - 16) / 4 = 2.
                for (std::size_t i = 0; i < count; ++i) {
                    int descriptor;
                    std::memcpy(&descriptor, CMSG_DATA(message) + i * sizeof(int), sizeof descriptor);
                    close(descriptor);
                }
            }
        }
        std::string reason;
        // A datagram of 42 bytes or more overflows the 41-byte buffer and is caught here by
        // MSG_TRUNC; one of exactly 41 fits and is refused by Decode for its size.
        if (!vouched || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
            Drop(vouched ? "it is longer than a record" : "its sender is unknown");
            continue;
        }
        auto record = Accept(std::span<std::byte const>(buffer, static_cast<std::size_t>(got)), sender.uid, reason);
        if (!record) {
            Drop(reason.c_str());
            continue;
        }
        // The record has no field for the sender's process id, so it is taken from the
        // credentials.
        return Incoming { *record, sender.pid };
    }
    return std::nullopt;
}

// True means that poll saw something, not that a good record is there: Receive may still drop it
// and return nothing. An interrupted wait gives false, like one that ran out.
bool WaitForRecord(std::chrono::milliseconds limit)
{
    auto const& state = State();
    if (state.socket < 0)
        return false;
    pollfd waiting { state.socket, POLLIN, 0 };
    int const ready = poll(&waiting, 1, static_cast<int>(limit.count()));
    return ready > 0;
}

}

namespace plat::test {

std::size_t DroppedChannelRecords()
{
    return ipc::State().dropped;
}

}
