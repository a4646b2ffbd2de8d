/*
 * Makes both pipes before the fork, so that parent and child inherit the ends and each keeps one
 * to write and one to read. One byte is one signal: Ready wakes WaitUntilReady, and Tell wakes
 * WaitForParent. Wait reaps the child and forgets its id, after which Kill does nothing and
 * Running is false.
 */
#include "tests/support/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

void ChildProcess::Side::Ready() const
{
    char const byte = 1;
    (void)!write(m_toParent, &byte, 1);
}

bool ChildProcess::Side::WaitForParent() const
{
    char byte = 0;
    return read(m_fromParent, &byte, 1) == 1;
}

ChildProcess::ChildProcess(std::function<int(Side const&)> body)
{
    int up[2];
    int down[2];
    if (pipe(up) != 0 || pipe(down) != 0)
        throw std::runtime_error("cannot make pipes");
    m_pid = fork();
    if (m_pid < 0)
        throw std::runtime_error("cannot fork");
    if (m_pid == 0) {
        // With its own copy of down[1] open, the child would never read the end of the pipe when
        // the parent goes.
        close(up[0]);
        close(down[1]);
        int const status = body(Side(up[1], down[0]));
        _exit(status);
    }
    close(up[1]);
    close(down[0]);
    m_fromChild = up[0];
    m_toChild = down[1];
}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        Kill();
        Wait();
    }
    close(m_fromChild);
    close(m_toChild);
}

bool ChildProcess::WaitUntilReady() const
{
    pollfd ready { m_fromChild, POLLIN, 0 };
    char byte = 0;
    // A hang-up wakes poll too; the read then gets 0 bytes and the answer is false.
    return poll(&ready, 1, 10000) == 1 && read(m_fromChild, &byte, 1) == 1;
}

void ChildProcess::Tell() const
{
    char const byte = 1;
    (void)!write(m_toChild, &byte, 1);
}

bool ChildProcess::Running() const
{
    if (m_pid <= 0)
        return false;
    siginfo_t info {};
    return waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

void ChildProcess::Kill()
{
    if (m_pid > 0)
        kill(m_pid, SIGKILL);
}

int ChildProcess::Wait()
{
    if (m_pid <= 0)
        return -1;
    int status = 0;
    pid_t ended;
    do
        ended = waitpid(m_pid, &status, 0);
    while (ended < 0 && errno == EINTR);
    m_pid = -1;
    if (ended < 0)
        return -1;
    // A child ended by SIGKILL (9) gives 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
