/*
 * Gives tests a minimal window class and a message pump for the calling thread. PumpUntil
 * alternates the caller's step, the waiting messages and the condition until one round succeeds or
 * the time is up.
 */
#include "tests/support/WindowMessages.h"

#include <thread>

namespace Ravo::Omk {

void RegisterPlainWindowClass(char const* name, HBRUSH background)
{
    WNDCLASSEXA description {};
    description.cbSize = sizeof(description);
    description.lpfnWndProc = DefWindowProcA;
    description.lpszClassName = name;
    description.hbrBackground = background;
    RegisterClassExA(&description);
}

void DispatchWaitingMessages()
{
    MSG message {};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool PumpUntil(std::function<bool()> const& condition, std::function<void()> const& each,
    std::chrono::milliseconds limit)
{
    // The steady clock keeps the limit independent of changes to the system time. With a limit of
    // zero no round runs and the condition is not asked.
    auto const deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (each)
            each();
        DispatchWaitingMessages();
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}
