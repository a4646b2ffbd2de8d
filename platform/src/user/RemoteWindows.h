#pragma once
// Windows across processes. Every top-level window of this process has an entry that
// other processes find, and a record from another process reaches it through this
// process's channel, which the message pump reads. A handle of another process's window
// carries that process's id in its upper 32 bits and the owner's own handle below.

#include <win32/user.h>

#include <chrono>

namespace plat::user {

bool IsRemoteHandle(HWND window);

// Writes the entry of a top-level window as it is now (its class, title, visibility);
// nothing for other windows.
void PublishWindow(HWND window);
void WithdrawWindow(HWND window);

// The first window of another live process with the class and title (either null to
// match any; both without regard to case), or null.
HWND FindRemoteWindow(LPCSTR className, LPCSTR windowName);
// True while the window's process lives and the window exists.
bool IsLiveRemoteWindow(HWND window);
BOOL PostRemote(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the receiver's reply up to "[runtime] send_timeout_ms" (5000), serving the
// sends that come in meanwhile; 0 with ERROR_TIMEOUT when none came.
LRESULT SendRemote(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Takes what waits on the channel: posted messages into the queue, sent ones to their
// window procedures. True when any came.
bool ServeChannel();
// Waits until a record comes or the time is over; false at once without a channel.
bool WaitForChannel(std::chrono::milliseconds limit);
// True when this process reads a channel (it has a top-level window, or sent to another's).
bool ChannelOpen();

}
