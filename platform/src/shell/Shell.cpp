// The shell's "open": web and mail addresses and documents go to openers, Linux programs
// named by the "[shell]" settings and started with the address or the document's Linux
// path as their one argument; programs on the drives start by CreateProcessA.

#include "backend/Backend.h"
#include "core/Fail.h"
#include "core/Process.h"
#include "core/Settings.h"
#include "files/NativePath.h"
#include "shell/Processes.h"
#include "shell/ShellLog.h"

#include <win32/shell.h>

#include <optional>
#include <string>
#include <string_view>

namespace plat::shell {

namespace {

// Any result above 32 tells success.
constexpr INT_PTR kOpened = 42;
constexpr char const* kDefaultOpener = "xdg-open";
// The extensions that the default opener takes when the settings name none.
constexpr std::string_view kDefaultDocuments[] = { ".txt", ".htm", ".html", ".pdf" };

bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    return text.size() >= start.size() && EqualNoCase(text.substr(0, start.size()), start);
}

bool IsAddress(std::string_view text)
{
    return StartsWithNoCase(text, "http:") || StartsWithNoCase(text, "https:") || StartsWithNoCase(text, "mailto:");
}

// A text "scheme:..." of some other scheme (a drive letter is not one).
bool HasOtherScheme(std::string_view text)
{
    auto const colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2)
        return false;
    for (char const c : text.substr(0, colon)) {
        bool const allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!allowed)
            return false;
    }
    return true;
}

struct Opener {
    std::string program;
    // The default opener is not started by the headless backend, which has no desktop.
    bool recordOnly = false;
};

// The opener a setting names; its built-in default when the setting is missing and the
// default applies; none for an empty setting.
std::optional<Opener> OpenerOf(std::string const& key, bool hasDefault)
{
    // A later entry overrides an earlier one, as everywhere in the settings.
    std::optional<std::string> setting;
    for (auto const& [name, value] : Settings::Current().Section("shell")) {
        if (EqualNoCase(name, key))
            setting = value;
    }
    if (setting)
        return setting->empty() ? std::nullopt : std::optional<Opener>(Opener { *setting, false });
    if (!hasDefault)
        return std::nullopt;
    return Opener { kDefaultOpener, std::string_view(backend::Current().Name()) == "headless" };
}

std::string ExtensionOf(std::string const& name)
{
    auto const dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

struct Outcome {
    INT_PTR result = kOpened;
    HANDLE process = nullptr;
};

Outcome Failed(INT_PTR result)
{
    return Outcome { result, nullptr };
}

// The shell's answer to a Win32 error of finding or starting something.
INT_PTR ResultOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_INVALID_NAME:
        return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_NOT_READY:
    case ERROR_DIRECTORY:
        return SE_ERR_PNF;
    case ERROR_BAD_EXE_FORMAT:
        return ERROR_BAD_FORMAT;
    case ERROR_NOT_ENOUGH_MEMORY:
        return SE_ERR_OOM;
    default:
        return SE_ERR_ACCESSDENIED;
    }
}

// Starts an opener on the target (an address, or a document's Linux path).
Outcome RunOpener(Opener const& opener, std::string const& target, LPCSTR directory, test::ShellOpen& record)
{
    // The target is the opener's one argument: one that began with '-' would be an option.
    if (target.empty() || target.front() == '-')
        return Failed(SE_ERR_ACCESSDENIED);
    record.opener = { opener.program, target };
    record.recordedOnly = opener.recordOnly;
    if (opener.recordOnly)
        return Outcome {};
    StartFolder folder;
    if (auto const error = FindStartFolder(directory, folder); error != ERROR_SUCCESS)
        return Failed(ResultOf(error));
    Spawn spawn;
    spawn.program = opener.program;
    spawn.searchPath = true;
    spawn.arguments = record.opener;
    spawn.folder = folder.linuxPath;
    // What a program on the layer learns of its start is not the opener's.
    spawn.withoutVariables = { kCommandLineVariable, kModulePathVariable, kCurrentFolderVariable };
    DWORD error = ERROR_SUCCESS;
    auto const started = StartProgram(spawn, error);
    if (started.process == nullptr) {
        record.opener.clear();
        return Failed(error == ERROR_FILE_NOT_FOUND ? SE_ERR_NOASSOC : ResultOf(error));
    }
    return Outcome { kOpened, started.process };
}

Outcome StartProgramFile(std::string const& file, LPCSTR parameters, LPCSTR directory, int showCommand)
{
    std::string line = JoinCommandLine({ file });
    if (parameters != nullptr && *parameters != '\0')
        line += std::string(" ") + parameters;
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = static_cast<WORD>(showCommand);
    PROCESS_INFORMATION started {};
    if (!CreateProcessA(file.c_str(), line.data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, directory,
            &startup, &started))
        return Failed(ResultOf(GetLastError()));
    CloseHandle(started.hThread);
    return Outcome { kOpened, started.hProcess };
}

Outcome Open(test::ShellOpen& record, LPCSTR directory)
{
    std::string const& file = record.file;
    if (!record.verb.empty() && !EqualNoCase(record.verb, "open"))
        return Failed(SE_ERR_NOASSOC);
    if (file.empty())
        return Failed(SE_ERR_FNF);
    if (file.front() == '-')
        return Failed(SE_ERR_ACCESSDENIED);
    if (IsAddress(file)) {
        auto const opener = OpenerOf("url", true);
        return opener ? RunOpener(*opener, file, directory, record) : Failed(SE_ERR_NOASSOC);
    }
    if (HasOtherScheme(file))
        return Failed(SE_ERR_NOASSOC);

    files::ResolvedPath resolved;
    if (auto const error = files::ResolveExisting(file.c_str(), resolved); error != ERROR_SUCCESS)
        return Failed(ResultOf(error));
    auto const extension = ExtensionOf(resolved.name);
    if (EqualNoCase(extension, ".exe"))
        return StartProgramFile(file, record.parameters.c_str(), directory, record.showCommand);
    if (extension.empty() || S_ISDIR(resolved.status.st_mode))
        return Failed(SE_ERR_NOASSOC);
    bool hasDefault = false;
    for (auto const known : kDefaultDocuments)
        hasDefault = hasDefault || EqualNoCase(known, extension);
    auto const opener = OpenerOf(extension, hasDefault);
    return opener ? RunOpener(*opener, resolved.path, directory, record) : Failed(SE_ERR_NOASSOC);
}

std::string TextOf(LPCSTR text)
{
    return text != nullptr ? text : "";
}

Outcome Execute(LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int showCommand)
{
    test::ShellOpen record;
    record.verb = TextOf(verb);
    record.file = TextOf(file);
    record.parameters = TextOf(parameters);
    record.directory = TextOf(directory);
    record.showCommand = showCommand;
    auto const outcome = Open(record, directory);
    record.result = outcome.result;
    LogShellOpen(std::move(record));
    return outcome;
}

// The last error that goes with a failed result.
DWORD ErrorOf(INT_PTR result)
{
    switch (result) {
    case SE_ERR_FNF: return ERROR_FILE_NOT_FOUND;
    case SE_ERR_PNF: return ERROR_PATH_NOT_FOUND;
    case SE_ERR_OOM: return ERROR_NOT_ENOUGH_MEMORY;
    case ERROR_BAD_FORMAT: return ERROR_BAD_EXE_FORMAT;
    case SE_ERR_NOASSOC: return ERROR_NO_ASSOCIATION;
    default: return ERROR_ACCESS_DENIED;
    }
}

HINSTANCE AsInstance(INT_PTR result)
{
    return reinterpret_cast<HINSTANCE>(result);
}

}

}

using namespace plat::shell;

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR operation, LPCSTR file, LPCSTR parameters, LPCSTR directory, int showCommand)
{
    auto const outcome = Execute(operation, file, parameters, directory, showCommand);
    // Nobody can wait on the process: the pump reaps it.
    if (outcome.process != nullptr)
        CloseHandle(outcome.process);
    if (outcome.result <= 32)
        SetLastError(ErrorOf(outcome.result));
    return AsInstance(outcome.result);
}

BOOL WINAPI ShellExecuteExA(LPSHELLEXECUTEINFOA info)
{
    if (info == nullptr || info->cbSize != sizeof(SHELLEXECUTEINFOA))
        return plat::Fail(ERROR_INVALID_PARAMETER, FALSE);
    auto const outcome = Execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, info->nShow);
    info->hInstApp = AsInstance(outcome.result);
    info->hProcess = nullptr;
    if (outcome.process != nullptr) {
        if ((info->fMask & SEE_MASK_NOCLOSEPROCESS) != 0)
            info->hProcess = outcome.process;
        else
            CloseHandle(outcome.process);
    }
    if (outcome.result <= 32)
        return plat::Fail(ErrorOf(outcome.result), FALSE);
    return TRUE;
}
