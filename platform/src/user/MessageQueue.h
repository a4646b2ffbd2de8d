#pragma once
// The calling thread's message queue: posted messages in order, then WM_QUIT
// once PostQuitMessage asked for it, then WM_PAINT for windows with an invalid area.

#include <win32/user.h>

#include <deque>
#include <functional>
#include <optional>

namespace plat::user {

class MessageQueue {
public:
    static MessageQueue& ForThisThread();

    void Post(MSG const& message);
    void PostQuit(int exitCode);
    // The next message without taking it, when there is one.
    std::optional<MSG> Peek(HWND window, UINT filterMin, UINT filterMax) const;
    // Takes the message that Peek would return.
    std::optional<MSG> Take(HWND window, UINT filterMin, UINT filterMax);
    std::size_t PostedCount() const { return m_posted.size(); }
    void Clear();

    // While kept, quit and close requests (WM_QUIT, WM_CLOSE, WM_SYSCOMMAND with SC_CLOSE)
    // stay in the queue where they are, unseen by Peek and Take; counted, so that keeps nest.
    void KeepCloseRequests(bool keep) { m_closeKeeps = keep ? m_closeKeeps + 1 : (m_closeKeeps > 0 ? m_closeKeeps - 1 : 0); }

    // Source of WM_PAINT messages: returns a window with an invalid area, or null.
    // Installed by the window table.
    static void SetPaintSource(std::function<HWND()> source);

private:
    std::optional<std::size_t> FindPosted(HWND window, UINT filterMin, UINT filterMax) const;

    std::deque<MSG> m_posted;
    int m_closeKeeps = 0;
    bool m_quitPending = false;
    int m_quitCode = 0;
};

}
