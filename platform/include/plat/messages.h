#pragma once
// Waiting without handling the messages: a wait that takes messages from the queue only
// to drop them must not drop the user's request to quit.

namespace plat {

// While one lives on a thread, the thread's quit and close requests (WM_QUIT, WM_CLOSE
// and WM_SYSCOMMAND with SC_CLOSE) stay in its queue where they are: PeekMessageA and
// GetMessageA pass over them, and they come in their place once the last one has ended.
class KeepCloseRequests {
public:
    KeepCloseRequests();
    ~KeepCloseRequests();
    KeepCloseRequests(KeepCloseRequests const&) = delete;
    KeepCloseRequests& operator=(KeepCloseRequests const&) = delete;
};

}
