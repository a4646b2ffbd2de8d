#include "tests/tools/standins/StandIn.h"

#include <win32/kernel.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace standin {

namespace {

void WriteRecord(std::string const& line, DWORD disposition)
{
    auto const path = ModulePath() + ".record";
    HANDLE const file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, disposition, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    // An existing file opens at its start, so without this move each line would overwrite the
    // first.
    SetFilePointer(file, 0, nullptr, FILE_END);
    std::string const text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

}

std::string ModulePath()
{
    char module[MAX_PATH] {};
    DWORD const length = GetModuleFileNameA(nullptr, module, sizeof module);
    // A length equal to the buffer size means the path was cut off, and it counts as no path.
    return length > 0 && length < sizeof module ? std::string(module) : std::string();
}

std::string ModuleFolder()
{
    auto const path = ModulePath();
    return path.substr(0, path.rfind('\\'));
}

Options Options::Load()
{
    Options options;
    // A missing options file reads as empty text, so each option takes its fallback.
    options.m_text = ReadWhole(ModulePath() + ".standin");
    return options;
}

std::string Options::Text(std::string const& name, std::string const& fallback) const
{
    std::istringstream lines(m_text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The name must start the line and be followed by the equals sign: "exit" does not match
        // "exitcode=3". The first match wins.
        if (line.rfind(name + "=", 0) == 0)
            return line.substr(name.size() + 1);
    }
    return fallback;
}

long Options::Number(std::string const& name, long fallback) const
{
    auto const text = Text(name);
    // An option written without a value, as in "delay=", takes the fallback too, while text that
    // is not a number gives 0.
    return text.empty() ? fallback : std::strtol(text.c_str(), nullptr, 10);
}

void StartRecord(std::string const& line)
{
    WriteRecord(line, CREATE_ALWAYS);
}

void Record(std::string const& line)
{
    WriteRecord(line, OPEN_EXISTING);
}

void RecordMessage(unsigned message, unsigned long long wParam, long long lParam)
{
    Record("message=" + std::to_string(message) + " wParam=" + std::to_string(wParam) + " lParam=" + std::to_string(lParam));
}

std::vector<std::string> Arguments()
{
    // The arguments are separated by zero bytes, which keeps spaces and empty arguments intact.
    // The first entry is the program's own name.
    std::ifstream stream("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(stream, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

std::string ReadWhole(std::string const& windowsPath, bool* found)
{
    HANDLE const file = CreateFileA(windowsPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    // This lets the caller tell a file that could not be opened from an empty one, as both return
    // empty text.
    if (found != nullptr)
        *found = file != INVALID_HANDLE_VALUE;
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    char buffer[512];
    DWORD read = 0;
    // At the end of the file ReadFile succeeds with zero bytes, so both conditions are needed to
    // stop.
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

}
