#include "user/RemoteWindows.h"

#include "core/Fail.h"
#include "core/Settings.h"
#include "ipc/Channel.h"
#include "ipc/ProcessIdentity.h"
#include "ipc/WindowEntries.h"
#include "user/MessageQueue.h"
#include "user/WindowTable.h"

#include <win32/mmsystem.h>

#include <algorithm>
#include <climits>
#include <map>
#include <unistd.h>

namespace plat::user {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kDefaultSendTimeout = 5000;
// How long a waiting sender sleeps between looks at whether its receiver still lives.
constexpr std::chrono::milliseconds kLivenessPeriod { 50 };

struct RemoteState {
    // The start time of each remote window's process when it was found, so that a
    // handle found before its process ended never names a window of a later process
    // that got the same id.
    std::map<HWND, std::uint64_t> found;
    std::uint32_t nextSequence = 0;
};

RemoteState& State()
{
    static RemoteState state;
    static bool const registered = (RegisterReset([] { State() = {}; }), true);
    (void)registered;
    return state;
}

pid_t PidOf(HWND window)
{
    return static_cast<pid_t>(reinterpret_cast<std::uintptr_t>(window) >> 32);
}

std::uint32_t LocalPart(HWND window)
{
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window) & 0xFFFFFFFFu);
}

HWND RemoteHandle(ipc::WindowEntry const& entry)
{
    return reinterpret_cast<HWND>((static_cast<std::uintptr_t>(entry.pid) << 32) | entry.window);
}

std::optional<ipc::WindowEntry> LiveEntry(HWND window)
{
    auto entry = ipc::FindEntry(PidOf(window), LocalPart(window));
    if (!entry)
        return std::nullopt;
    auto const& found = State().found;
    if (auto const known = found.find(window); known != found.end() && known->second != entry->startTime)
        return std::nullopt;
    return entry;
}

// The window of this process that a record names: a live top-level window with an entry.
HWND Addressed(ipc::Record const& record)
{
    HWND const window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(record.window));
    Window const* found = WindowTable::Current().Find(window);
    return found != nullptr && found->IsTopLevel() && !found->destroying ? window : nullptr;
}

void Serve(ipc::Incoming const& incoming)
{
    auto const& record = incoming.record;
    HWND const window = Addressed(record);
    if (record.kind == ipc::RecordKind::Post) {
        if (window != nullptr) {
            POINT cursor {};
            GetCursorPos(&cursor);
            MessageQueue::ForThisThread().Post(MSG { window, record.message, static_cast<WPARAM>(record.wParam),
                static_cast<LPARAM>(record.lParam), timeGetTime(), cursor });
        }
        return;
    }
    if (record.kind != ipc::RecordKind::Send)
        return;
    // A send to a window that is gone is answered all the same, so that its sender need
    // not wait for nothing.
    LRESULT const result = window != nullptr
        ? Send(window, record.message, static_cast<WPARAM>(record.wParam), static_cast<LPARAM>(record.lParam))
        : 0;
    ipc::Deliver(incoming.sender, ipc::Record { .kind = ipc::RecordKind::Reply, .sequence = record.sequence, .lParam = result });
}

std::chrono::milliseconds SendTimeout()
{
    long const setting = Settings::Current().GetNumber("runtime", "send_timeout_ms", kDefaultSendTimeout);
    return std::chrono::milliseconds(std::max(setting, 0L));
}

}

bool IsRemoteHandle(HWND window)
{
    auto const pid = reinterpret_cast<std::uintptr_t>(window) >> 32;
    return pid != 0 && pid <= static_cast<std::uintptr_t>(INT_MAX) && static_cast<pid_t>(pid) != getpid();
}

void PublishWindow(HWND handle)
{
    Window const* window = WindowTable::Current().Find(handle);
    if (window == nullptr || !window->IsTopLevel())
        return;
    ipc::Publish(LocalPart(handle), window->windowClass->name, window->title, window->visible,
        (window->style & WS_DISABLED) == 0);
    // Entries are only found when their process reads its channel.
    ipc::OpenChannel();
}

void WithdrawWindow(HWND window)
{
    ipc::Withdraw(LocalPart(window));
}

HWND FindRemoteWindow(LPCSTR className, LPCSTR windowName)
{
    auto const entry = ipc::FindOtherEntry([&](ipc::WindowEntry const& candidate) {
        return (className == nullptr || EqualNoCase(candidate.className, className))
            && (windowName == nullptr || EqualNoCase(candidate.title, windowName));
    });
    if (!entry)
        return nullptr;
    HWND const handle = RemoteHandle(*entry);
    State().found[handle] = entry->startTime;
    return handle;
}

bool IsLiveRemoteWindow(HWND window)
{
    return LiveEntry(window).has_value();
}

BOOL PostRemote(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!ipc::MayCross(message))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    if (!LiveEntry(window))
        return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
    ipc::Record const record { .kind = ipc::RecordKind::Post,
        .window = LocalPart(window),
        .message = message,
        .wParam = wParam,
        .lParam = lParam };
    switch (ipc::Deliver(PidOf(window), record)) {
    case ipc::Delivery::Sent:
        return TRUE;
    case ipc::Delivery::Full:
        return Fail(ERROR_NOT_ENOUGH_QUOTA, FALSE);
    case ipc::Delivery::Gone:
        break;
    }
    return Fail(ERROR_INVALID_WINDOW_HANDLE, FALSE);
}

LRESULT SendRemote(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!ipc::MayCross(message))
        return Fail(ERROR_INVALID_PARAMETER, 0);
    auto const entry = LiveEntry(window);
    if (!entry)
        return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
    auto const deadline = Clock::now() + SendTimeout();
    std::uint32_t const sequence = ++State().nextSequence;
    ipc::Record const record { .kind = ipc::RecordKind::Send,
        .sequence = sequence,
        .window = LocalPart(window),
        .message = message,
        .wParam = wParam,
        .lParam = lParam };
    bool sent = false;
    for (;;) {
        if (!sent) {
            auto const delivery = ipc::Deliver(entry->pid, record);
            if (delivery == ipc::Delivery::Gone)
                return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
            sent = delivery == ipc::Delivery::Sent;
        }
        auto const now = Clock::now();
        if (now >= deadline)
            return Fail(ERROR_TIMEOUT, 0);
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now) + std::chrono::milliseconds(1);
        // A full channel is tried again soon; otherwise the reply (or a send to this
        // process) wakes the wait, and a wait that nothing woke looks whether the
        // receiver still lives.
        if (!ipc::WaitForRecord(sent ? std::min(left, kLivenessPeriod) : std::chrono::milliseconds(1))) {
            if (!ipc::IsSameProcess(entry->pid, entry->startTime))
                return Fail(ERROR_INVALID_WINDOW_HANDLE, 0);
            continue;
        }
        while (auto incoming = ipc::Receive()) {
            if (incoming->record.kind != ipc::RecordKind::Reply) {
                Serve(*incoming);
                continue;
            }
            if (sent && incoming->sender == entry->pid && incoming->record.sequence == sequence)
                return static_cast<LRESULT>(incoming->record.lParam);
        }
    }
}

bool ServeChannel()
{
    bool served = false;
    while (auto incoming = ipc::Receive()) {
        // A reply that comes after its sender stopped waiting is dropped.
        if (incoming->record.kind != ipc::RecordKind::Reply)
            Serve(*incoming);
        served = true;
    }
    return served;
}

bool WaitForChannel(std::chrono::milliseconds limit)
{
    return ipc::WaitForRecord(limit);
}

bool ChannelOpen()
{
    return ipc::ChannelIsOpen();
}

}
