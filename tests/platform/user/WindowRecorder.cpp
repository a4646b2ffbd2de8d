/*
 * Gives the window tests a class whose procedure notes down each message it gets and then answers
 * it from a table or through DefWindowProcA. Because a window procedure has no object of its own,
 * the state sits in one shared recorder that the procedure and the tests both reach through
 * Current. Start must run before CreateRecorded, since it registers the class; Pump then moves
 * waiting messages through the procedure, and Messages and Of read the result.
 */
#include "WindowRecorder.h"

#include <algorithm>

namespace test {

namespace {

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto& recorder = WindowRecorder::Current();
    // Recorded before it is handled, so messages that DefWindowProcA sends in turn appear after
    // the one that caused them, as WM_CLOSE does after WM_SYSCOMMAND.
    recorder.received.push_back({ window, message, wParam, lParam });
    if (message == WM_CREATE)
        recorder.createParameter = reinterpret_cast<CREATESTRUCTA const*>(lParam)->lpCreateParams;
    // An entry counts whatever its value: an answer of 0 also keeps the message from
    // DefWindowProcA.
    if (auto const answer = recorder.answers.find(message); answer != recorder.answers.end())
        return answer->second;
    return DefWindowProcA(window, message, wParam, lParam);
}

}

WindowRecorder& WindowRecorder::Current()
{
    static WindowRecorder recorder;
    return recorder;
}

void WindowRecorder::Start(UINT classStyle, std::string const& settings)
{
    // The reset comes before the registration, so that the class is registered in the fresh layer.
    plat::test::Reset(settings);
    received.clear();
    answers.clear();
    createParameter = nullptr;
    WNDCLASSEXA description {};
    description.cbSize = sizeof description;
    description.style = classStyle;
    description.lpfnWndProc = RecordingProcedure;
    description.cbWndExtra = 8;
    description.lpszClassName = "Recorder";
    RegisterClassExA(&description);
}

std::vector<UINT> WindowRecorder::Messages() const
{
    std::vector<UINT> messages;
    for (auto const& each : received)
        messages.push_back(each.message);
    return messages;
}

std::vector<Received> WindowRecorder::Of(UINT message) const
{
    std::vector<Received> found;
    std::copy_if(received.begin(), received.end(), std::back_inserter(found), [&](auto const& each) { return each.message == message; });
    return found;
}

int WindowRecorder::Pump()
{
    int count = 0;
    MSG message {};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        // May post a WM_CHAR, which a later turn of this same loop then picks up and counts.
        TranslateMessage(&message);
        DispatchMessageA(&message);
        // A pump that never empties is a fault of the layer; stop the test instead of hanging.
        if (++count > 10000)
            break;
    }
    return count;
}

HWND CreateRecorded(DWORD style, int x, int y, int width, int height, HWND parent, LPVOID parameter)
{
    return CreateWindowExA(0, "Recorder", "Recorded", style, x, y, width, height, parent, nullptr, nullptr, parameter);
}

}
