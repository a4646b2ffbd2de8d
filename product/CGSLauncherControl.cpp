#include "product/CGSLauncherControl.h"

#include "app/MultimediaApplication.h"
#include "app/display/ApplicationViewport.h"
#include "app/display/GraphicalControl.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"
#include "framework/storage/Path.h"

#include <plat/messages.h>
#include <win32/kernel.h>
#include <win32/registry.h>
#include <win32/shell.h>
#include <win32/user.h>

#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Path;
using Ravo::Omk::String;

namespace {

String const& CGSLauncherControlClassName()
{
    static String const name("CGSLauncherControl");
    return name;
}

ClassRegistrar const s_registrar(CGSLauncherControlClassName(), &CreateCGSLauncherControl);

enum class Message : int { Launch = 0, Other = -1 };

KeywordIds<Message> const& Messages()
{
    static KeywordIds<Message> const table = [] {
        KeywordIds<Message> messages;
        messages.Add("Launch", Message::Launch);
        messages.SetDefaultId(Message::Other);
        return messages;
    }();
    return table;
}

char const kAppPaths[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
char const kCurrentVersion[] = "Software\\Microsoft\\Windows\\CurrentVersion";
// The longest path the outside programs take, with its terminating zero.
constexpr std::uint32_t kMaxPath = MAX_PATH;
constexpr DWORD kExitPoll = 500;
constexpr DWORD kWindowPoll = 100;

bool Fail(String const& context)
{
    return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure, context);
}

enum class Read { Done, NoKey, NoValue };

// A string value of a key of HKEY_LOCAL_MACHINE, read only (at most 520 bytes).
Read ReadMachineValue(String const& keyName, char const* valueName, String& value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName.CStr(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return Read::NoKey;
    char buffer[520] = {};
    DWORD type = 0;
    DWORD size = sizeof buffer;
    LSTATUS const status = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return Read::NoValue;
    value.AssignBounded(buffer, size);
    return Read::Done;
}

String AppPathsKey(char const* program)
{
    return String(kAppPaths) + program;
}

bool HasControlCharacter(String const& text)
{
    for (std::uint32_t index = 0; index < text.Length(); ++index) {
        auto const character = static_cast<unsigned char>(text.At(index));
        if (character < 0x20 || character == 0x7F)
            return true;
    }
    return false;
}

// A program name that stays a file name of the "Program" folder and inside the quotes of
// the command line, and whose path lines cannot break a profile file.
bool IsSafeProgramName(String const& name)
{
    return name.FindFirstOf("\"\\/:") == String::kNotFound && name.Find("..") == String::kNotFound
        && !HasControlCharacter(name);
}

// A user name that stays inside its quotes: no '"', no control character, and no trailing
// '\', which would escape the closing quote.
bool IsSafeUserName(String const& user)
{
    return user.FindFirstOf("\"") == String::kNotFound && !HasControlCharacter(user)
        && (user.IsEmpty() || user.At(user.Length() - 1) != '\\');
}

bool FitsPath(String const& path)
{
    return path.Length() < kMaxPath;
}

bool IsFolder(String const& path)
{
    DWORD const attributes = GetFileAttributesA(path.CStr());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Exists(String const& path)
{
    return GetFileAttributesA(path.CStr()) != INVALID_FILE_ATTRIBUTES;
}

// The size of a file; false when it cannot be found.
bool FileSize(String const& path, std::uint64_t& size)
{
    WIN32_FIND_DATAA data {};
    HANDLE const find = FindFirstFileA(path.CStr(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    size = (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return true;
}

// Deletes the file, read-only or not.
bool DeleteAnyFile(String const& path)
{
    DWORD const attributes = GetFileAttributesA(path.CStr());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesA(path.CStr(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
    return DeleteFileA(path.CStr()) != FALSE;
}

// Starts the program file (absolute, never looked for) with the command line in the start
// folder; the process handle, the thread handle closed, or null.
HANDLE Start(String const& program, String const& commandLine, String const& folder)
{
    STARTUPINFOA startup {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWDEFAULT;
    PROCESS_INFORMATION process {};
    String line(commandLine);
    if (!CreateProcessA(program.CStr(), const_cast<char*>(line.CStr()), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
            nullptr, folder.CStr(), &startup, &process))
        return nullptr;
    CloseHandle(process.hThread);
    return process.hProcess;
}

// Redraws the whole display and brings the main window back to the front.
void BringBackMainProgram()
{
    MultimediaApplication* const application = MultimediaApplication::GetApplication();
    if (application == nullptr || application->GetViewport() == nullptr)
        return;
    GraphicalControl* const root = application->GetViewport()->GetRootControl();
    if (root != nullptr && root->GetManager() != nullptr)
        root->GetManager()->Invalidate(nullptr);
    HWND const window = application->GetMainWindowHandle();
    if (window == nullptr)
        return;
    ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
    SetActiveWindow(window);
}

// The folder the program files and the Pilotdeck module come from: the installed product
// folder when it holds "Pilotdeck", else the folder of the data location that holds its
// "ident" (the disc is asked for when none is known). False after a report.
bool FindBaseFolder(String& base)
{
    String installed;
    switch (ReadMachineValue(AppPathsKey("Vorlund.exe"), "Path", installed)) {
    case Read::NoValue:
        return Fail(String("Vorlund.exe Path"));
    case Read::Done: {
        String const product = installed + "\\Products\\Vorlund";
        if (FitsPath(product + "\\Pilotdeck\\Pilotdeck.exe") && IsFolder(product + "\\Pilotdeck")) {
            base = product;
            return true;
        }
        break;
    }
    case Read::NoKey:
        break;
    }
    MultimediaApplication* const application = MultimediaApplication::GetApplication();
    Path* const data = application != nullptr ? application->FindDataVolume(true) : nullptr;
    if (data == nullptr)
        return Fail(String("data location"));
    Path ident(*data);
    if (!ident.Parse(String("ident")))
        return Fail(String("ident"));
    String const text = ident.FullText(true, true);
    std::uint32_t const slash = text.FindLastOf("\\", String::kToEnd, 1);
    base = slash == String::kNotFound ? text : text.Substr(0, slash);
    return true;
}

// What one hand-over to Detecta installed, undone in one place whatever step failed.
class DetectaHandOver {
public:
    DetectaHandOver(String const& detecta, String const& program)
        : m_detecta(detecta)
        , m_program(program)
        , m_navigate(detecta + "\\navigate")
        , m_moduleFolder(m_navigate + "\\Pilotdeck")
        , m_moduleCopy(m_moduleFolder + "\\Pilotdeck.exe")
        , m_progIni(detecta + "\\Prog.ini")
        , m_glyphrunIni(detecta + "\\Tools\\Glyphrun\\glyphrun.ini")
        , m_detectaProgram(detecta + "\\detecta.exe")
    {
    }

    bool PathsFit() const
    {
        return FitsPath(m_moduleCopy) && FitsPath(m_glyphrunIni) && FitsPath(m_program) && FitsPath(m_detectaProgram);
    }

    // Prog.ini made anew with the program's path.
    bool WriteProgIni()
    {
        HANDLE const file = CreateFileA(m_progIni.CStr(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        CloseHandle(file);
        m_wroteProgIni = true;
        return WritePrivateProfileStringA("PATH", "Path", m_program.CStr(), m_progIni.CStr()) != FALSE;
    }

    // The module copied fresh from the base folder into the navigate folder: a stale or
    // planted copy is replaced, and the copy must have the source's size.
    bool InstallModule(String const& base)
    {
        if (!CreateDirectoryA(m_moduleFolder.CStr(), nullptr)) {
            if (GetLastError() != ERROR_ALREADY_EXISTS)
                return false;
        } else {
            m_madeModuleFolder = true;
        }
        if (Exists(m_moduleCopy) && !DeleteAnyFile(m_moduleCopy))
            return false;
        String const source = base + "\\Pilotdeck\\Pilotdeck.exe";
        std::uint64_t sourceSize = 0;
        std::uint64_t copySize = 0;
        if (!FileSize(source, sourceSize))
            return false;
        if (!CopyFileA(source.CStr(), m_moduleCopy.CStr(), TRUE))
            return false;
        m_copiedModule = true;
        DWORD const attributes = GetFileAttributesA(m_moduleCopy.CStr());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
            SetFileAttributesA(m_moduleCopy.CStr(), attributes & ~DWORD(FILE_ATTRIBUTE_READONLY));
        return FileSize(m_moduleCopy, copySize) && copySize == sourceSize;
    }

    // Detecta's start-up file (in the Windows folder) names the module.
    bool RegisterModule()
    {
        m_wroteStartup = true;
        return WritePrivateProfileStringA("NAVIGATE", "2000", "Pilotdeck,Core", "Detecta.ist") != FALSE
            && WritePrivateProfileStringA("INIT", "Startup", "2000", "Detecta.ist") != FALSE;
    }

    // Detecta started from the navigate folder, not waited on.
    bool StartDetecta()
    {
        String const commandLine = String("\"") + m_detectaProgram + "\"";
        HANDLE const process = Start(m_detectaProgram, commandLine, m_navigate);
        if (process == nullptr)
            return false;
        CloseHandle(process);
        m_started = true;
        return true;
    }

    // Every step that was applied undone, in this order, each tried even when one before it
    // failed; true when all succeeded.
    bool Undo()
    {
        bool undone = true;
        if (m_copiedModule)
            undone = DeleteAnyFile(m_moduleCopy) && undone;
        if (m_madeModuleFolder || m_copiedModule)
            undone = RemoveDirectoryA(m_moduleFolder.CStr()) != FALSE && undone;
        if (m_wroteProgIni)
            undone = DeleteFileA(m_progIni.CStr()) != FALSE && undone;
        if (m_wroteStartup) {
            undone = WritePrivateProfileStringA("NAVIGATE", "2000", nullptr, "Detecta.ist") != FALSE && undone;
            undone = WritePrivateProfileStringA("INIT", "Startup", "16", "Detecta.ist") != FALSE && undone;
        }
        if (m_started)
            undone = WritePrivateProfileStringA("work", "LOADFILE", "###new.prg", m_glyphrunIni.CStr()) != FALSE && undone;
        return undone;
    }

private:
    String m_detecta;
    String m_program;
    String m_navigate;
    String m_moduleFolder;
    String m_moduleCopy;
    String m_progIni;
    String m_glyphrunIni;
    String m_detectaProgram;
    bool m_wroteProgIni = false;
    bool m_madeModuleFolder = false;
    bool m_copiedModule = false;
    bool m_wroteStartup = false;
    bool m_started = false;
};

// Waits for Detecta's window, at most the time given (on the layer's clock); null when it
// did not come.
HWND AwaitDetectaWindow(std::uint32_t limit)
{
    for (std::uint32_t waited = 0;; waited += kWindowPoll) {
        if (HWND const window = FindWindowA("DetectaControl", "Detecta"))
            return window;
        if (waited >= limit)
            return nullptr;
        Sleep(kWindowPoll);
    }
}

// Waits until the window is gone, dropping one queued message every poll; the user's
// requests to quit or close stay queued for the frame loop.
void AwaitWindowGone(HWND window)
{
    plat::KeepCloseRequests const keep;
    while (IsWindow(window)) {
        Sleep(kWindowPoll);
        MSG message {};
        PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
    }
}

}

CGSLauncherControl::CGSLauncherControl(String const& name, Messenger* parent, Script* script)
    : Control(name, parent, script)
{
}

CGSLauncherControl::~CGSLauncherControl() = default;

String const& CGSLauncherControl::GetClassName() const
{
    return CGSLauncherControlClassName();
}

bool CGSLauncherControl::Init()
{
    if (!Control::Init())
        return Ravo::Omk::ReportFailure(MessengerError::kGeneralFailure);
    BasicVector<Fragment>* value = nullptr;
    if (Script* const script = GetDefiningScript();
        script != nullptr && script->GetFragments(GetName(), String("DetectaWindowWait"), value)) {
        unsigned wait = m_detectaWindowWait;
        FragmentStream(*value).ReadUnsigned(wait);
        m_detectaWindowWait = wait;
    }
    return true;
}

bool CGSLauncherControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    if (Messages().Find(message.Text()) != Message::Launch)
        return Control::HandleMessage(message, sender);
    String name;
    FragmentStream(message.Children()).ReadString(name);
    if (name.IsEmpty())
        return true;
    return Launch(name);
}

bool CGSLauncherControl::Launch(String const& name)
{
    if (!IsSafeProgramName(name))
        return Fail(name);
    String user;
    GetUserSetting(String(""), String("User"), user);
    if (!IsSafeUserName(user)) {
        Fail(String("User"));
        user = String();
    }

    String folder;
    Read const cogsuite = ReadMachineValue(AppPathsKey("CGS2.exe"), "Path", folder);
    if (cogsuite == Read::NoValue)
        return Fail(String("CGS2.exe Path"));
    if (cogsuite == Read::Done) {
        String base;
        if (!FindBaseFolder(base))
            return false;
        String const program = base + "\\Program\\" + name + ".cgp";
        String commandLine = String("CGS2.exe program=\"") + program + "\"";
        if (!user.IsEmpty())
            commandLine += String(" username=\"") + user + "\"";
        String const application = folder + "\\CGS2.exe";
        if (!FitsPath(program) || !FitsPath(application))
            return Fail(program);
        SetForegroundWindow(GetDesktopWindow());
        HANDLE const process = Start(application, commandLine, folder);
        if (process != nullptr) {
            DWORD code = STILL_ACTIVE;
            while (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE)
                Sleep(kExitPoll);
            CloseHandle(process);
        }
        BringBackMainProgram();
        // A Cogsuite that does not start is a failure of the launch, not a success.
        return process != nullptr || Fail(application);
    }

    if (ReadMachineValue(AppPathsKey("Detecta.exe"), "Path", folder) != Read::Done)
        return Fail(String("Detecta.exe Path"));
    String base;
    if (!FindBaseFolder(base))
        return false;
    DetectaHandOver handOver(folder, base + "\\Program\\" + name + ".qbx");
    if (!handOver.PathsFit())
        return Fail(name);
    bool const installed = handOver.WriteProgIni() && handOver.InstallModule(base) && handOver.RegisterModule();
    if (!installed) {
        handOver.Undo();
        return Fail(String("Detecta"));
    }
    SetForegroundWindow(GetDesktopWindow());
    if (!handOver.StartDetecta()) {
        BringBackMainProgram();
        handOver.Undo();
        return Fail(String("detecta.exe"));
    }
    HWND const window = AwaitDetectaWindow(m_detectaWindowWait);
    if (window != nullptr)
        AwaitWindowGone(window);
    BringBackMainProgram();
    bool const undone = handOver.Undo();
    if (window == nullptr)
        return Fail(String("Detecta window"));
    return undone || Fail(String("Detecta undo"));
}

Messenger* CreateCGSLauncherControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<CGSLauncherControl>(name, parent, script);
    return control->Init() ? control.release() : nullptr;
}
