// Processes: CreateProcessA on posix_spawn, the process handles and their exit codes, and
// the reaper of children that are no longer watched.

#include "shell/Processes.h"

#include "core/Fail.h"
#include "core/HandleTable.h"
#include "core/Process.h"
#include "core/Settings.h"
#include "files/DriveTable.h"
#include "files/NativePath.h"
#include "shell/ShellLog.h"

#include <win32/shell.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this list; a null pointer ends it.
extern char** environ;

namespace plat::shell {

namespace {

// The children whose handles were closed while they ran.
std::vector<pid_t>& Unwatched()
{
    static std::vector<pid_t> children;
    // Registered once, at the first use of the list. A reset does not empty it: children that have
    // ended are collected, and those still running stay for a later call.
    static bool const registered = (RegisterReset([] { ReapExited(); }), true);
    (void)registered;
    return children;
}

// Holds the duty to wait for one child. Either ExitCode collects it or the destructor passes the
// pid to the reaper; without either, an ended child would stay behind as a zombie.
class ProcessObject : public KernelObject {
public:
    explicit ProcessObject(pid_t pid)
        : m_pid(pid)
    {
    }
    ~ProcessObject() override
    {
        // A child already collected must not be listed, since the system may have given its pid to
        // another process.
        if (!m_ended)
            Unwatched().push_back(m_pid);
    }
    HandleKind Kind() const override { return HandleKind::Process; }

    // Asks without blocking and keeps the answer, because waitpid reports the end of a child only
    // once. A child that exits with 3 gives 3, one killed by a signal gives 1.
    DWORD ExitCode()
    {
        if (m_ended)
            return m_exitCode;
        int status = 0;
        pid_t const waited = waitpid(m_pid, &status, WNOHANG);
        // Zero means the child still runs. An interrupted call tells nothing, so it reads as
        // running and the next call asks again.
        if (waited == 0 || (waited < 0 && errno == EINTR))
            return STILL_ACTIVE;
        // Other failures, such as ECHILD, also count as the end, with code 1: a later wait could
        // not learn more.
        m_ended = true;
        // Exit codes are 0 to 255 here, so they never read as STILL_ACTIVE; a signal ends
        // a process as a failure.
        if (waited == m_pid && WIFEXITED(status))
            m_exitCode = static_cast<DWORD>(WEXITSTATUS(status));
        else
            m_exitCode = 1;
        return m_exitCode;
    }

private:
    pid_t m_pid;
    bool m_ended = false;
    DWORD m_exitCode = STILL_ACTIVE;
};

// The thread handle of a new process stands for nothing but itself.
class ThreadObject : public KernelObject {
public:
    HandleKind Kind() const override { return HandleKind::Thread; }
};

// The environment of the child: this process's, less the variables set or left out.
std::vector<std::string> ChildEnvironment(Spawn const& spawn)
{
    std::vector<std::string> variables;
    // Matches on the text before the first '='. Entries that are set anew below are dropped here,
    // so the child does not see a name twice and perhaps read the old value.
    auto const replaced = [&spawn](std::string_view entry) {
        auto const name = entry.substr(0, entry.find('='));
        return std::any_of(spawn.environment.begin(), spawn.environment.end(), [name](auto const& set) { return set.first == name; })
            || std::find(spawn.withoutVariables.begin(), spawn.withoutVariables.end(), name) != spawn.withoutVariables.end()
            || name == kStarterVariable;
    };
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (!replaced(*entry))
            variables.emplace_back(*entry);
    }
    for (auto const& [name, value] : spawn.environment)
        variables.push_back(name + "=" + value);
    // Replaces an inherited mark with this process's own pid. A child on the layer that finds the
    // variable leaves the scripted run to its starter.
    variables.push_back(std::string(kStarterVariable) + "=" + std::to_string(getpid()));
    return variables;
}

// The pointers lead into the strings' own buffers, so the texts must stay alive and unchanged
// until the spawn call returns. The null at the end is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    pointers.reserve(texts.size() + 1);
    for (auto& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Whether the file starts as a program Linux can run: an ELF image or a script with "#!".
bool IsProgramImage(std::string const& path)
{
    // A file that may be executed but not read fails here, and FindProgram reports it as a bad
    // format. Close-on-exec keeps the descriptor from a child that another thread starts
    // meanwhile.
    int const descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    unsigned char start[4] {};
    ssize_t const read = ::read(descriptor, start, sizeof start);
    close(descriptor);
    // The count is compared too, since a short file fills only part of the buffer; two bytes are
    // enough for a script.
    bool const elf = read == 4 && start[0] == 0x7F && start[1] == 'E' && start[2] == 'L' && start[3] == 'F';
    bool const script = read >= 2 && start[0] == '#' && start[1] == '!';
    return elf || script;
}

// Whether the last name of a Windows path has an extension.
bool HasExtension(std::string const& path)
{
    // Only dots after the last separator count: "C:\v1.2\tool" has no extension. The colon covers
    // "C:tool", and a name that ends in a dot counts as having one.
    auto const separator = path.find_last_of("\\/:");
    return path.find('.', separator == std::string::npos ? 0 : separator + 1) != std::string::npos;
}

// The same file in two spellings: the Linux path is what gets started, the Windows path is what
// the child and the log are told.
struct Program {
    std::string linuxPath;
    std::string windowsPath;
};

// The program file of a Windows path: an executable regular file on a drive.
DWORD FindProgram(std::string const& text, Program& program)
{
    files::ResolvedPath resolved;
    if (auto const error = files::ResolveExisting(text.c_str(), resolved); error != ERROR_SUCCESS)
        return error;
    // The file type is tested as well because folders usually carry the execute permission too.
    if (!S_ISREG(resolved.status.st_mode) || access(resolved.path.c_str(), X_OK) != 0)
        return ERROR_ACCESS_DENIED;
    if (!IsProgramImage(resolved.path))
        return ERROR_BAD_EXE_FORMAT;
    program.linuxPath = resolved.path;
    program.windowsPath = files::DriveTable::Current().WindowsPathOf(resolved.path).value_or(text);
    return ERROR_SUCCESS;
}

}

DWORD FindStartFolder(LPCSTR given, StartFolder& folder)
{
    auto const& current = files::DriveTable::Current().CurrentDirectory();
    std::string const text = given != nullptr ? given : current;
    files::ResolvedPath resolved;
    auto const error = files::ResolveExisting(text.c_str(), resolved);
    // A folder the caller named must exist, but a current folder that does not resolve is no
    // error: `folder` stays empty and the child starts in this process's own Linux folder.
    if (error != ERROR_SUCCESS || !S_ISDIR(resolved.status.st_mode))
        return given != nullptr ? ERROR_DIRECTORY : ERROR_SUCCESS;
    folder.linuxPath = resolved.path;
    // The current folder keeps the spelling it was given; a folder named here its own.
    folder.windowsPath = given != nullptr ? files::DriveTable::Current().WindowsPathOf(resolved.path).value_or(text) : current;
    return ERROR_SUCCESS;
}

Started StartProgram(Spawn const& spawn, DWORD& error)
{
    // The reaper registers its reset now: a first use from a handle closed during a reset
    // would register while the resets run.
    Unwatched();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The change of folder takes place in the child, so this process and its other threads keep
    // theirs.
    if (!spawn.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, spawn.folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The child begins with no signal blocked, whatever this thread blocks.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // The mask takes effect only with this flag.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    // Copies, because the spawn call wants pointers to writable characters and `spawn` is const.
    auto arguments = spawn.arguments;
    auto environment = ChildEnvironment(spawn);
    auto argumentPointers = Pointers(arguments);
    auto environmentPointers = Pointers(environment);
    pid_t pid = 0;
    int const result = spawn.searchPath
        ? posix_spawnp(&pid, spawn.program.c_str(), &actions, &attributes, argumentPointers.data(), environmentPointers.data())
        : posix_spawn(&pid, spawn.program.c_str(), &actions, &attributes, argumentPointers.data(), environmentPointers.data());
    // Released before the result is looked at, so success and failure both pass here.
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        // posix_spawn returns the error number itself. A missing file is mapped here because
        // RunOpener tells it apart, as an opener that is not installed.
        error = result == ENOENT ? ERROR_FILE_NOT_FOUND : files::ErrorOf(result);
        return {};
    }
    error = ERROR_SUCCESS;
    // From here on the process object answers for the child; closing its handle early hands the
    // pid to the reaper.
    return Started { HandleTable::Current().Add(std::make_shared<ProcessObject>(pid)), static_cast<DWORD>(pid) };
}

void ReapExited()
{
    auto& children = Unwatched();
    // A child still running, or an interrupted call, stays in the list for the next round. ECHILD
    // means there is nothing left to wait for, so the pid is dropped.
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        pid_t const waited = waitpid(pid, &status, WNOHANG);
        return waited == pid || (waited < 0 && errno == ECHILD);
    });
}

}

using namespace plat;
using namespace plat::shell;

// Finds the program and the folder first and spawns last, so most failures come before a child
// exists. Creation flags and the show command are only logged. On success the caller owns both
// handles and has to close them.
BOOL WINAPI CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
    BOOL, DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
    LPPROCESS_INFORMATION processInformation)
{
    if (startupInfo == nullptr || processInformation == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    // An environment block is refused, not ignored, as the child would otherwise run with
    // variables the caller did not choose.
    if (environment != nullptr)
        return Fail(ERROR_NOT_SUPPORTED, FALSE);
    std::string line = commandLine != nullptr ? commandLine : "";
    if (line.empty() && applicationName != nullptr)
        line = applicationName;
    auto arguments = SplitCommandLine(line);
    // An empty first argument matters only when it has to name the program; with an application
    // name it is passed on.
    if (arguments.empty() || (applicationName == nullptr && arguments.front().empty()))
        return Fail(ERROR_INVALID_PARAMETER, FALSE);

    std::string name = applicationName != nullptr ? applicationName : arguments.front();
    // Only a name from the command line is completed: "tool /x" looks for "tool.exe", while an
    // application name is taken as written.
    if (applicationName == nullptr && !HasExtension(name))
        name += ".exe";
    Program program;
    if (auto const error = FindProgram(name, program); error != ERROR_SUCCESS)
        return Fail(error, FALSE);
    StartFolder folder;
    if (auto const error = FindStartFolder(currentDirectory, folder); error != ERROR_SUCCESS)
        return Fail(error, FALSE);

    Spawn spawn;
    spawn.program = program.linuxPath;
    spawn.arguments = arguments;
    spawn.folder = folder.linuxPath;
    // The child gets the line unsplit beside its argument vector, as splitting loses the original
    // quotes and blanks.
    spawn.environment = { { kCommandLineVariable, line }, { kModulePathVariable, program.windowsPath } };
    // With no Windows folder known, an inherited variable is removed too, or the child would take
    // over a folder meant for this process.
    if (!folder.windowsPath.empty())
        spawn.environment.emplace_back(kCurrentFolderVariable, folder.windowsPath);
    else
        spawn.withoutVariables.emplace_back(kCurrentFolderVariable);
    DWORD error = ERROR_SUCCESS;
    auto const started = StartProgram(spawn, error);
    bool const useShow = (startupInfo->dwFlags & STARTF_USESHOWWINDOW) != 0;
    // Logged before the result is tested, so a failed spawn is recorded too, with process id 0;
    // the earlier returns leave no record.
    LogProcessStart(test::ProcessStart { .application = applicationName != nullptr ? applicationName : "",
        .commandLine = line,
        .program = program.windowsPath,
        .arguments = arguments,
        .folder = folder.windowsPath,
        .creationFlags = creationFlags,
        .showCommand = useShow ? static_cast<int>(startupInfo->wShowWindow) : -1,
        .processId = started.processId });
    if (started.process == nullptr)
        return Fail(error, FALSE);
    processInformation->hProcess = started.process;
    processInformation->hThread = HandleTable::Current().Add(std::make_shared<ThreadObject>());
    processInformation->dwProcessId = started.processId;
    // On Linux the first thread of a process has the process's own id.
    processInformation->dwThreadId = started.processId;
    return TRUE;
}

// Does not wait: while the child runs, the code is STILL_ACTIVE and the caller has to ask again.
// The code is written only on success.
BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    auto const found = HandleTable::Current().FindAs<ProcessObject>(process, HandleKind::Process);
    if (found == nullptr)
        return Fail(ERROR_INVALID_HANDLE, FALSE);
    if (exitCode == nullptr)
        return Fail(ERROR_INVALID_PARAMETER, FALSE);
    *exitCode = found->ExitCode();
    return TRUE;
}
