// Debugger output. There is no debugger to catch it on Linux: the text goes to standard
// error, each line marked "[debug] ", and is kept for the tests.

#include "core/Settings.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct DebugLog {
    std::mutex lock;
    std::vector<std::string> texts;
};

DebugLog& Log()
{
    static DebugLog log;
    return log;
}

bool const s_registered = (plat::RegisterReset([] {
    DebugLog& log = Log();
    std::lock_guard<std::mutex> const guard(log.lock);
    log.texts.clear();
}), true);

}

void WINAPI OutputDebugStringA(LPCSTR outputString)
{
    if (outputString == nullptr)
        return;
    std::string const text(outputString);
    std::string lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t const end = text.find('\n', start);
        std::size_t const next = end == std::string::npos ? text.size() : end + 1;
        lines += "[debug] " + text.substr(start, next - start);
        if (end == std::string::npos)
            lines += '\n';
        start = next;
    }
    std::fputs(lines.c_str(), stderr);
    DebugLog& log = Log();
    std::lock_guard<std::mutex> const guard(log.lock);
    log.texts.push_back(text);
}

namespace plat::test {

std::vector<std::string> DebugOutput()
{
    DebugLog& log = Log();
    std::lock_guard<std::mutex> const guard(log.lock);
    return log.texts;
}

}
