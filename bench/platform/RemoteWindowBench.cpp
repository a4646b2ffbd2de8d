// Finding another program's window and a send to it that waits for the reply, as a ratio
// to a plain ping-pong of 40 bytes over a Unix-domain datagram socket pair between two
// processes: the channel's own cost is the entry lookup, the checks and the pump.

#include "bench/support/Ratio.h"

#include <plat/test.h>
#include <win32/user.h>

#include <benchmark/benchmark.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr UINT kIncrement = WM_USER + 1;

// Answers with wParam plus one, so 41 comes back as 42 and the sender can tell the reply to this
// send from an earlier one.
LRESULT CALLBACK Incrementer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kIncrement)
        return static_cast<LRESULT>(wParam) + 1;
    return DefWindowProcA(window, message, wParam, lParam);
}

// A process that runs until it is killed.
class Helper {
public:
    // The fork happens in the initialiser, so both processes go on from here: the child sees 0,
    // runs the body and leaves by _exit, which skips the destructors and exit handlers that belong
    // to the parent.
    template <class Body>
    explicit Helper(Body body)
        : m_pid(fork())
    {
        if (m_pid == 0)
            _exit(body());
    }
    ~Helper()
    {
        // A failed fork leaves -1, and kill with -1 would signal every process the user may
        // signal, so only a real child is killed. The wait then reaps it.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    Helper(Helper const&) = delete;
    Helper& operator=(Helper const&) = delete;

private:
    pid_t m_pid;
};

void FindAndSendAgainstSocketPingPong(benchmark::State& state)
{
    std::random_device random;
    auto const root = std::filesystem::temp_directory_path() / ("vorlund-bench-" + std::to_string(random()));
    std::filesystem::create_directories(root);
    std::string const settings = "[runtime]\ndir = " + (root / "run").string() + "\n";
    plat::test::Reset(settings);

    int pair[2];
    // Datagrams keep their boundaries, so one recv returns one whole message of 40 bytes and the
    // anchor needs no loop.
    if (socketpair(AF_UNIX, SOCK_DGRAM, 0, pair) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    int ready[2];
    if (pipe(ready) != 0) {
        state.SkipWithError("no pipe");
        return;
    }
    Helper const echo([&] {
        char bytes[40];
        for (;;) {
            ssize_t const got = recv(pair[1], bytes, sizeof bytes, 0);
            if (got <= 0 || send(pair[1], bytes, static_cast<std::size_t>(got), 0) != got)
                return 1;
        }
    });
    Helper const receiver([&] {
        // The child sets up the layer for itself with the parent's settings; the shared runtime
        // folder is what the two have in common.
        plat::test::Reset(settings);
        WNDCLASSEXA windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Incrementer;
        windowClass.lpszClassName = "Bench Window Class";
        RegisterClassExA(&windowClass);
        CreateWindowExA(0, "Bench Window Class", "Bench", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
        char const byte = 1;
        (void)!write(ready[1], &byte, 1);
        MSG message {};
        while (GetMessageA(&message, nullptr, 0, 0) > 0)
            DispatchMessageA(&message);
        return 0;
    });
    char byte = 0;
    if (read(ready[0], &byte, 1) != 1) {
        state.SkipWithError("the receiver did not start");
        return;
    }

    WPARAM counter = 0;
    bool correct = true;
    MeasureRatio(
        state, 100,
        [&] {
            char bytes[40] {};
            send(pair[0], bytes, sizeof bytes, 0);
            benchmark::DoNotOptimize(recv(pair[0], bytes, sizeof bytes, 0));
        },
        [&] {
            HWND const window = FindWindowA("Bench Window Class", "Bench");
            // Once one send fails, the short circuit skips the later ones and correct stays false
            // until it is reported after the measurement.
            correct = correct && window != nullptr && SendMessageA(window, kIncrement, counter, 0) == static_cast<LRESULT>(counter + 1);
            ++counter;
        });
    if (!correct)
        state.SkipWithError("a send was not answered");
    close(pair[0]);
    close(pair[1]);
    close(ready[0]);
    close(ready[1]);
    plat::test::Reset();
    // The receiver still runs here, as the helpers are killed when the function returns, so a
    // failed removal is ignored instead of thrown.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

BENCHMARK(FindAndSendAgainstSocketPingPong)->Unit(benchmark::kMicrosecond);

}
