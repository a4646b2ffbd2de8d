// Fuzz target of the channel between programs. The bytes are datagrams, each a length
// byte (modulo 65) and that many bytes, sent to this process's own channel; the message
// pump then reads them. A datagram that decodes must encode to the same bytes, and only
// messages that may cross reach the one window, whatever came.

#include "ipc/ChannelRecord.h"

#include <plat/test.h>
#include <win32/user.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Bytes left over after the 32nd datagram are ignored, which bounds the work for one input.
constexpr std::size_t kMaxDatagrams = 32;

[[noreturn]] void Fault(char const* what)
{
    std::fprintf(stderr, "ChannelRecord fuzz fault: %s\n", what);
    std::abort();
}

// Swallows the two messages through which the default procedure could destroy the window. One
// window serves every input, and the check at the end of each run requires that it still exists.
LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE || message == WM_SYSCOMMAND)
        return 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

struct Receiver {
    HWND window = nullptr;
    int sender = -1;
    sockaddr_un address {};
};

Receiver const& TheReceiver()
{
    // Set up on the first call only; later inputs reuse the same window, socket and folder.
    static Receiver const receiver = [] {
        auto pattern = (std::filesystem::temp_directory_path() / "vorlund-channel-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            Fault("no temporary folder");
        // The runtime folder must be set before the window is created, because the socket path
        // built below lies under it.
        plat::test::Reset("[runtime]\ndir = " + pattern + "/run\n");
        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Procedure;
        windowClass.lpszClassName = "Fuzzed";
        RegisterClassExA(&windowClass);
        Receiver made;
        made.window = CreateWindowExA(0, "Fuzzed", "Fuzzed", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        std::string const path = pattern + "/run/windows/p" + std::to_string(getpid()) + ".sock";
        made.address.sun_family = AF_UNIX;
        // A path as long as sun_path is refused too, since the copy below also needs room for the
        // closing NUL.
        if (made.window == nullptr || path.size() >= sizeof made.address.sun_path)
            Fault("no window with a channel");
        std::memcpy(made.address.sun_path, path.c_str(), path.size() + 1);
        made.sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        return made;
    }();
    return receiver;
}

void Pump(HWND window)
{
    MSG message {};
    // The null window filter takes every message of this thread, so one addressed to another
    // window is caught as well.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.hwnd != window || !plat::ipc::MayCross(message.message))
            Fault("a message that may not cross reached the queue");
        DispatchMessageA(&message);
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    Receiver const& receiver = TheReceiver();
    std::size_t offset = 0;
    for (std::size_t sent = 0; offset < size && sent < kMaxDatagrams; ++sent) {
        // The loop condition keeps offset below size, so the subtraction cannot wrap. With 4 input
        // bytes starting with 70, 70 % 65 asks for 5 bytes, but only 3 remain, so length is 3 and
        // offset moves to 4, ending the loop. A length of 0 still moves offset by one.
        std::size_t const length = std::min<std::size_t>(data[offset] % 65, size - offset - 1);
        auto const* bytes = reinterpret_cast<std::byte const*>(data + offset + 1);
        offset += 1 + length;
        std::string reason;
        if (auto const record = plat::ipc::Decode(std::span(bytes, length), reason)) {
            auto const encoded = plat::ipc::Encode(*record);
            // Sizes are compared first, so memcmp never reads past the shorter buffer.
            if (length != encoded.size() || std::memcmp(encoded.data(), bytes, length) != 0)
                Fault("a decoded record does not encode to its bytes");
        } else if (reason.empty()) {
            Fault("a refused record has no reason");
        }
        // The channel holds a few datagrams only: when it is full, the pump empties it.
        auto const send = [&] {
            // Datagrams that Decode refused are sent too, so the receiving side meets them as
            // well. The send must not block, because this same thread empties the channel.
            return sendto(receiver.sender, bytes, length, MSG_DONTWAIT, reinterpret_cast<sockaddr const*>(&receiver.address),
                sizeof receiver.address);
        };
        if (send() < 0) {
            Pump(receiver.window);
            send();
        }
    }
    // Handles what is still waiting before the window is checked.
    Pump(receiver.window);
    if (!IsWindow(receiver.window))
        Fault("the window went away");
    return 0;
}
