/*
 * Answers each thread's filtered request for a message from that thread's posted messages, then a
 * pending quit, then a paint request. FindPosted selects for both Peek and Take, so they agree on
 * what comes next. PostQuit and the paint source put nothing in the deque; Peek builds their
 * messages when asked.
 */
#include "user/MessageQueue.h"

#include "core/Settings.h"

namespace plat::user {

namespace {

std::function<HWND()>& PaintSource()
{
    // Shared by the queues of all threads, so the source itself must pick a window of the calling
    // thread.
    static std::function<HWND()> source;
    return source;
}

bool InRange(UINT message, UINT filterMin, UINT filterMax)
{
    if (filterMin == 0 && filterMax == 0)
        return true;
    return message >= filterMin && message <= filterMax;
}

bool ForWindow(MSG const& message, HWND window)
{
    return window == nullptr || message.hwnd == window;
}

bool IsCloseRequest(MSG const& message)
{
    // The low four bits of wParam are masked off, so 0xF063 still counts as SC_CLOSE (0xF060).
    return message.message == WM_CLOSE || (message.message == WM_SYSCOMMAND && (message.wParam & 0xFFF0) == SC_CLOSE);
}

}

MessageQueue& MessageQueue::ForThisThread()
{
    thread_local MessageQueue queue;
    // Registered once per process, not per thread; the reset clears the queue of the thread that
    // runs it.
    static bool const registered = (RegisterReset([] { ForThisThread().Clear(); }), true);
    (void)registered;
    return queue;
}

void MessageQueue::SetPaintSource(std::function<HWND()> source)
{
    PaintSource() = std::move(source);
}

void MessageQueue::Post(MSG const& message)
{
    m_posted.push_back(message);
}

void MessageQueue::PostQuit(int exitCode)
{
    m_quitPending = true;
    m_quitCode = exitCode;
}

std::optional<std::size_t> MessageQueue::FindPosted(HWND window, UINT filterMin, UINT filterMax) const
{
    for (std::size_t i = 0; i < m_posted.size(); ++i) {
        // A held close request is skipped, not a barrier: later messages overtake it.
        if (ForWindow(m_posted[i], window) && InRange(m_posted[i].message, filterMin, filterMax)
            && (m_closeKeeps == 0 || !IsCloseRequest(m_posted[i])))
            return i;
    }
    return std::nullopt;
}

std::optional<MSG> MessageQueue::Peek(HWND window, UINT filterMin, UINT filterMax) const
{
    if (auto const index = FindPosted(window, filterMin, filterMax))
        return m_posted[*index];
    if (m_quitPending && m_closeKeeps == 0 && InRange(WM_QUIT, filterMin, filterMax))
        return MSG { nullptr, WM_QUIT, static_cast<WPARAM>(m_quitCode), 0, 0, { 0, 0 } };
    if (PaintSource() && InRange(WM_PAINT, filterMin, filterMax)) {
        if (HWND const painted = PaintSource()(); painted != nullptr && (window == nullptr || window == painted))
            return MSG { painted, WM_PAINT, 0, 0, 0, { 0, 0 } };
    }
    return std::nullopt;
}

std::optional<MSG> MessageQueue::Take(HWND window, UINT filterMin, UINT filterMax)
{
    if (auto const index = FindPosted(window, filterMin, filterMax)) {
        MSG const message = m_posted[*index];
        m_posted.erase(m_posted.begin() + static_cast<std::ptrdiff_t>(*index));
        return message;
    }
    // No posted message matched, so this can only be quit or paint. Clearing the flag delivers a
    // quit once.
    auto message = Peek(window, filterMin, filterMax);
    if (message && message->message == WM_QUIT)
        m_quitPending = false;
    // WM_PAINT stays until the window's invalid area is validated.
    return message;
}

void MessageQueue::Clear()
{
    m_posted.clear();
    m_closeKeeps = 0;
    m_quitPending = false;
    m_quitCode = 0;
}

}
