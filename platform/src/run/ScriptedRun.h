#pragma once
// The scripted run of a whole program, for tests and the demo: timed input, frames written
// as PNG files and a run length that ends in a close request, all from the settings'
// section "[run]". Each pump of the program's messages performs what is due; on the
// virtual clock a pump that finds the queue empty also moves the clock on by one step, so
// that a headless program runs its frames without waiting and the same way every time.

#include <win32/user.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Settings;
}

namespace plat::run {

// One thing the run does, at a time counted in milliseconds from the program's first pump.
struct TimedAction {
    enum class Kind {
        // The pointer to (x, y) of the target window's client area.
        Move,
        // There, a button pressed and let go, or only one of the two.
        Click,
        Press,
        Release,
        // A key pressed and let go, by its virtual-key code.
        Key,
        // Characters typed, in the ANSI code page.
        Text,
        // The close request of every visible top-level window.
        Close,
        // The target window's frame written as <frames folder>/<text>.png.
        Frame,
    };

    std::uint64_t atMs = 0;
    Kind kind = Kind::Move;
    int x = 0;
    int y = 0;
    // 1 left, 2 middle, 3 right.
    int button = 1;
    UINT virtualKey = 0;
    std::string text;
};

// A "[run] event" value, "at <ms> <action> <arguments>"; nothing, with the reason in
// words, when it cannot be read.
std::optional<TimedAction> ParseEvent(std::string_view value, std::string& why);

struct Script {
    // In the order of their times; events of one time in the order of the settings.
    std::vector<TimedAction> actions;
    // When every window is asked to close; 0 for no end of the run's own.
    std::uint64_t lengthMs = 0;
    // The virtual clock's step at each pump that finds the queue empty.
    std::uint64_t stepNs = 0;
    // The Linux folder of the frames.
    std::string frames;

    bool Empty() const { return actions.empty() && lengthMs == 0; }
};

// The run of the settings; a value that cannot be read is reported on stderr and left out.
Script ReadScript(Settings const& settings);

// Reads the run of the current settings and performs it from the next pump on; every reset
// of the layer does so again. The program's entry calls it once the layer has started,
// which also keeps the module in every program.
void Start();

}
