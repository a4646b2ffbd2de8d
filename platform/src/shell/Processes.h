#pragma once
// Child processes: starting a Linux program with an argument vector (never through a
// shell), the process handles, and the reaper that waits for children whose handles
// were closed before they ended.

#include <win32/base.h>

#include <string>
#include <utility>
#include <vector>

namespace plat::shell {

struct Spawn {
    // The Linux path of the program; with searchPath, a name looked up in PATH.
    std::string program;
    bool searchPath = false;
    std::vector<std::string> arguments;
    // The Linux folder to start in; empty: this process's own.
    std::string folder;
    // Variables set for the child over this process's environment.
    std::vector<std::pair<std::string, std::string>> environment;
    // Variables left out of the child's environment.
    std::vector<std::string> withoutVariables;
};

// The variables through which a program on the layer learns how it was started.
inline constexpr char const* kCommandLineVariable = "PLAT_COMMAND_LINE";
inline constexpr char const* kModulePathVariable = "PLAT_MODULE_PATH";
inline constexpr char const* kCurrentFolderVariable = "PLAT_CWD";

struct StartFolder {
    // Empty: the process's own folder.
    std::string linuxPath;
    std::string windowsPath;
};

// The folder a child starts in: the one given, which must be a folder of a drive
// (ERROR_DIRECTORY otherwise), or the current folder when that lies on a drive.
DWORD FindStartFolder(LPCSTR given, StartFolder& folder);

struct Started {
    HANDLE process = nullptr;
    DWORD processId = 0;
};

// Starts the program; null process with the Win32 error of the failure in `error`.
Started StartProgram(Spawn const& spawn, DWORD& error);

// Waits, without blocking, for the children whose handles were closed while they ran.
void ReapExited();

}
