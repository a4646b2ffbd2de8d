// The message functions of the user interface over the thread's queue.

#include "clock/Clock.h"
#include "core/Fail.h"
#include "user/MessageQueue.h"
#include "user/RemoteWindows.h"
#include "user/WindowTable.h"

#include <plat/messages.h>
#include <plat/test.h>

using plat::Fail;
using plat::user::MessageQueue;

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    // Pumping first lets new input and posts from other processes be seen by this same call, which
    // itself never waits for a message.
    plat::user::PumpEvents();
    auto& queue = MessageQueue::ForThisThread();
    auto const next = (removeMessage & PM_REMOVE) ? queue.Take(window, filterMin, filterMax) : queue.Peek(window, filterMin, filterMax);
    if (!next)
        return FALSE;
    if (message != nullptr)
        *message = *next;
    return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    // The error result is -1 because 0 already means WM_QUIT.
    if (message == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, -1);
    plat::user::PumpEvents();
    auto& queue = MessageQueue::ForThisThread();
    for (;;) {
        // Taken anew after every wait, since what woke the wait may not match the window or the
        // filter.
        if (auto const next = queue.Take(window, filterMin, filterMax)) {
            *message = *next;
            // The caller's loop ends on FALSE, but the message is filled in first, so the exit
            // code can be read from its wParam.
            return next->message == WM_QUIT ? FALSE : TRUE;
        }
        // A scripted run acts at each pump: it posts its input and, on the virtual clock,
        // moves the clock a step at each idle pump, where waiting would wait for ever.
        bool const pumped = plat::user::HasPumpObserver();
        if (!(pumped && plat::clock::IsVirtual()) && !plat::user::WaitForEvents())
            return -1;
        if (pumped)
            plat::user::PumpEvents();
    }
}

BOOL WINAPI TranslateMessage(const MSG* message)
{
    if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    // Keys that produce control characters.
    WPARAM character = 0;
    switch (message->wParam) {
    case 0x08: // VK_BACK
    case 0x09: // VK_TAB
    case 0x0D: // VK_RETURN
    case 0x1B: // VK_ESCAPE
        // For these four keys the virtual key code equals the character code: VK_RETURN, 0x0D,
        // becomes character 13.
        character = message->wParam;
        break;
    default:
        return FALSE;
    }
    // The copy keeps the window and lParam of the key message. It goes to the back of the queue,
    // behind whatever is already posted.
    MSG translated = *message;
    translated.message = message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    translated.wParam = character;
    MessageQueue::ForThisThread().Post(translated);
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* message)
{
    // Messages without a window, such as the WM_QUIT that Peek builds, have no procedure to go to.
    if (message == nullptr || message->hwnd == nullptr)
        return 0;
    return plat::user::CallWindowProcedure(message->hwnd, message->message, message->wParam, message->lParam);
}

void WINAPI PostQuitMessage(int exitCode)
{
    MessageQueue::ForThisThread().PostQuit(exitCode);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Must come before the check below, which knows only this process's windows and would refuse a
    // remote handle.
    if (plat::user::IsRemoteHandle(window))
        return plat::user::PostRemote(window, message, wParam, lParam);
    // A null window is accepted and posts a message that belongs to no window.
    if (window != nullptr && !plat::user::IsKnownWindow(window))
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    MessageQueue::ForThisThread().Post(MSG { window, message, wParam, lParam, 0, { 0, 0 } });
    return TRUE;
}

namespace plat {

KeepCloseRequests::KeepCloseRequests()
{
    // The count belongs to the calling thread's queue, so the object must be destroyed on the
    // thread that made it. Two nested objects count 2, and requests show again only when both are
    // gone.
    MessageQueue::ForThisThread().KeepCloseRequests(true);
}

KeepCloseRequests::~KeepCloseRequests()
{
    MessageQueue::ForThisThread().KeepCloseRequests(false);
}

}

namespace plat::test {

std::size_t PostedMessageCount()
{
    // Held close requests are counted, but a quit from PostQuit or a due paint is not, as neither
    // is in the deque.
    return MessageQueue::ForThisThread().PostedCount();
}

}
