#pragma once
// A second process for tests between programs: the test forks itself, the child runs
// a function and ends with its result as exit code, and the two can signal each other
// through a pipe each way.

#include <functional>

class ChildProcess {
public:
    // The child's side: it tells the parent that it is ready, or waits for the parent's word.
    class Side {
    public:
        Side(int toParent, int fromParent)
            : m_toParent(toParent)
            , m_fromParent(fromParent)
        {
        }
        void Ready() const;
        // False when the parent is gone.
        bool WaitForParent() const;

    private:
        int m_toParent;
        int m_fromParent;
    };

    // Forks; the child runs the body and exits with what it returns, without running the
    // parent's exit handlers.
    explicit ChildProcess(std::function<int(Side const&)> body);
    // Kills a child still running.
    ~ChildProcess();
    ChildProcess(ChildProcess const&) = delete;
    ChildProcess& operator=(ChildProcess const&) = delete;

    int Pid() const { return m_pid; }
    // Waits (up to 10 s) until the child called Ready; false when it ended first.
    bool WaitUntilReady() const;
    void Tell() const;
    // True until the child ended (it is not reaped here: Wait still gives its code).
    bool Running() const;
    void Kill();
    // Waits for the child to end: its exit code, or 128 + the signal that ended it.
    int Wait();

private:
    int m_pid = -1;
    int m_fromChild = -1;
    int m_toChild = -1;
};
