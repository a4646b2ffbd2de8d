#pragma once

namespace ZobrTool {

// While it lives, SIGINT and SIGTERM only mark the run as interrupted, so that a command can
// remove what it has half made before it ends; Finish then ends the process by the signal.
class Interruption {
public:
    Interruption();
    ~Interruption();
    Interruption(Interruption const&) = delete;
    Interruption& operator=(Interruption const&) = delete;

    // True once a signal came.
    static bool Came();
    // Ends the process by the signal that came, as it would have without the handler; does
    // nothing when none came.
    void Finish();
};

}
