// A stand-in for an outside program that the system starts (Cogsuite, an installer, a
// text viewer): a program on the layer that writes down how it was started and ends as
// told. Beside its file, "<program>.standin" may hold the lines "sleep=<ms>" and
// "exit=<code>"; it writes "<program>.record" with the lines "command line=", "folder="
// and one "argument=" per argument it got, in order.

#include <win32/kernel.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string ReadWhole(std::string const& path)
{
    HANDLE const file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string text;
    char buffer[512];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        text.append(buffer, read);
    CloseHandle(file);
    return text;
}

void WriteWhole(std::string const& path, std::string const& text)
{
    HANDLE const file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// The arguments the process got from Linux, which the layer does not hand to WinMain.
std::vector<std::string> Arguments()
{
    std::ifstream stream("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(stream, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

long Option(std::string const& options, std::string const& name)
{
    std::istringstream lines(options);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(name + "=", 0) == 0)
            return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
    }
    return 0;
}

}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    char module[MAX_PATH] {};
    if (GetModuleFileNameA(nullptr, module, sizeof module) == 0)
        return 100;
    char folder[MAX_PATH] {};
    GetCurrentDirectoryA(sizeof folder, folder);
    std::string record = std::string("command line=") + GetCommandLineA() + "\n" + "folder=" + folder + "\n";
    for (auto const& argument : Arguments())
        record += "argument=" + argument + "\n";
    WriteWhole(std::string(module) + ".record", record);

    auto const options = ReadWhole(std::string(module) + ".standin");
    if (long const sleep = Option(options, "sleep"); sleep > 0)
        Sleep(static_cast<DWORD>(sleep));
    return static_cast<int>(Option(options, "exit"));
}
