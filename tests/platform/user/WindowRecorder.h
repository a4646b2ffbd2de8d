#pragma once
// A window class whose procedure records every message and answers from a table,
// falling back to DefWindowProcA.

#include <plat/test.h>
#include <win32/user.h>

#include <map>
#include <vector>

namespace test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class WindowRecorder {
public:
    static WindowRecorder& Current();

    // Resets the layer and registers the class "Recorder" with the given class style
    // and 8 extra window bytes (two slots).
    void Start(UINT classStyle = 0, std::string const& settings = {});

    std::vector<Received> received;
    // Results for messages that must not reach DefWindowProcA.
    std::map<UINT, LRESULT> answers;
    // Set on WM_CREATE from the creation parameter.
    LPVOID createParameter = nullptr;

    // The messages received, without their arguments.
    std::vector<UINT> Messages() const;
    // The received messages of one kind.
    std::vector<Received> Of(UINT message) const;
    // Dispatches every waiting message; returns how many.
    int Pump();
    void Clear() { received.clear(); }
};

HWND CreateRecorded(DWORD style = WS_OVERLAPPEDWINDOW, int x = 10, int y = 20, int width = 300, int height = 200,
    HWND parent = nullptr, LPVOID parameter = nullptr);

}
