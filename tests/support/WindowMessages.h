#pragma once

#include <win32/user.h>

#include <chrono>
#include <functional>

// The window chores of tests and benchmarks: plain window classes and the message pump.
namespace Ravo::Omk {

// Registers a class whose windows take the default procedure (and the brush, when given,
// as their background); a class already registered is kept.
void RegisterPlainWindowClass(char const* name, HBRUSH background = nullptr);

// Translates and dispatches every message waiting in the queue.
void DispatchWaitingMessages();

// Runs each (when given), then dispatches the waiting messages, until the condition holds,
// pausing 10 ms between rounds; false when the time runs out first.
bool PumpUntil(std::function<bool()> const& condition, std::function<void()> const& each = {},
    std::chrono::milliseconds limit = std::chrono::seconds(5));

}
