#pragma once
// Starting other programs: processes with their exit codes, and the shell's "open" of
// programs, documents and web addresses.
// Programs are files on the layer's drives, named by Windows paths; every failing call
// sets the last error (GetLastError) and returns the failure value.

#include <win32/base.h>
#include <win32/kernel.h>

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD ERROR_BAD_FORMAT = 11;
inline constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
inline constexpr DWORD ERROR_NO_ASSOCIATION = 1155;

inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

inline constexpr int SW_SHOWDEFAULT = 10;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
using LPSTARTUPINFOA = STARTUPINFOA*;

struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

// Starts a program. The program is the application name when given, else the first
// argument of the command line by the C runtime's rules (".exe" added when its name has
// no extension); a name without a drive is found from the current folder only, never by a
// search of other folders. It must be an executable file on a drive (FALSE with
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_BAD_EXE_FORMAT).
// It runs directly, never through a shell, with the command line split into its arguments,
// in the start folder (the current folder when null), with this process's environment
// (an environment of its own is refused: ERROR_NOT_SUPPORTED); a program on the layer gets
// the command line unchanged from GetCommandLineA. Handles are not inherited; priority
// classes and the start-up information are accepted and not applied. The process and
// thread handles are closed by CloseHandle; a process whose handle is closed before it
// ends is waited for by the message pump.
BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags, LPVOID environment,
    LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation);
// The process's exit code, or STILL_ACTIVE while it runs; a process ended by a signal
// gives 1. FALSE with ERROR_INVALID_HANDLE for a handle that is not a process.
BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// The shell.

inline constexpr ULONG SEE_MASK_NOCLOSEPROCESS = 0x00000040;
inline constexpr ULONG SEE_MASK_FLAG_NO_UI = 0x00000400;

// Results of ShellExecuteA (and hInstApp of ShellExecuteExA) at 32 or below.
inline constexpr int SE_ERR_FNF = 2;
inline constexpr int SE_ERR_PNF = 3;
inline constexpr int SE_ERR_ACCESSDENIED = 5;
inline constexpr int SE_ERR_OOM = 8;
inline constexpr int SE_ERR_NOASSOC = 31;

struct SHELLEXECUTEINFOA {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCSTR lpVerb;
    LPCSTR lpFile;
    LPCSTR lpParameters;
    LPCSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void* lpIDList;
    LPCSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
using LPSHELLEXECUTEINFOA = SHELLEXECUTEINFOA*;

// Opens a file or a web address with the verb "open" (null means "open"; other verbs give
// SE_ERR_NOASSOC). A web or mail address (http:, https:, mailto:) goes to the opener of
// addresses; a program (".exe") starts by CreateProcessA with the parameters; a document
// goes to the opener of its extension (see the "[shell]" settings). Returns a value above
// 32 on success, else SE_ERR_FNF (no such file), SE_ERR_PNF (no such folder),
// SE_ERR_ACCESSDENIED (a text that begins with '-', or a program that cannot run),
// ERROR_BAD_FORMAT (a program file that is not one) or SE_ERR_NOASSOC (no opener, another
// scheme, a folder). A program starts in the folder given (the current folder when null);
// the file is found from the current folder. Nothing is shown to the user.
HINSTANCE WINAPI ShellExecuteA(HWND window, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory,
    int showCommand);
// ShellExecuteA on the record's members; the result goes to hInstApp, and hProcess gets the
// process started (null when none was) when fMask holds SEE_MASK_NOCLOSEPROCESS. FALSE with
// the last error set on failure (ERROR_INVALID_PARAMETER for a record of another size).
BOOL WINAPI ShellExecuteExA(LPSHELLEXECUTEINFOA executeInfo);
