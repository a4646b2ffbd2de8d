/*
 * Brings the program up and down, and serves its systems, scripts and viewport to other code
 * through three service interfaces. Initialise turns away unsupported platforms and second starts.
 * CreateSystems builds the systems, configuration, windows, media, caches, script objects and
 * frame timers in stages that rely on earlier ones; the configuration script must be loaded before
 * anything that it names or sets is made. DestroySystems checks which members are set, so it can
 * follow a start that failed partway.
 */
#include "app/MultimediaApplication.h"

#include "app/MultimediaApplicationError.h"
#include "app/MultimediaApplicationErrorEngine.h"
#include "app/display/ApplicationViewport.h"
#include "app/display/BitmapCache.h"
#include "app/display/FontCache.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/MessengerStateGraph.h"
#include "engine/Script.h"
#include "engine/TextLocale.h"
#include "framework/core/Error.h"
#include "framework/core/Timer.h"
#include "framework/core/TimerSystem.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/Viewport.h"
#include "framework/graphics/directx/DXViewport.h"
#include "framework/storage/Volume.h"

#include <win32/gdi.h>
#include <win32/kernel.h>
#include <win32/user.h>

#include <cstdlib>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::String;
using Ravo::Omk::Timer;
using Ravo::Omk::TimerSystem;

namespace {

// The application constructed last, borrowed and not owned. The destructor clears it only when it
// still points to the object going away.
MultimediaApplication* s_application = nullptr;

// Registration, window creation and the search by a second start must agree on this name. The
// product name, used as the window's title, tells apart products that share it.
constexpr char kInstanceWindowClass[] = "Quiltrix Mutex Window Class";

// The hidden window that a second start signals: it restores the main window, whose handle
// start-up keeps in the window's first extra word.
LRESULT CALLBACK InstanceWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The extra word is zero until CreateScriptObjects stores the main window's handle, so a
    // signal during start-up is ignored. The restore command is posted, not sent, so this
    // procedure does not wait for the main window.
    if (message == WM_USER) {
        auto const mainWindow = reinterpret_cast<HWND>(GetWindowLongA(window, 0));
        if (mainWindow != nullptr)
            PostMessageA(mainWindow, WM_SYSCOMMAND, SC_RESTORE, 0);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The script object of the section that the "App" key names, which must be a T: the
// configuration's "Fonts" and "Viewport". Null after MessengerError::kGeneralFailure.
template <class T>
std::unique_ptr<T> CreateNamedObject(Script& config, char const* key, Messenger* parent)
{
    // Only the first name under the key counts. A missing key and an empty list both leave section
    // empty and so share one failure.
    BasicVector<Fragment>* fragments = nullptr;
    String section;
    if (config.GetFragments("App", key, fragments) && !fragments->empty())
        section = fragments->front().Text().ToString();
    if (section.IsEmpty())
        return ReportFailureNull(MessengerError::kGeneralFailure);
    // The object stays owned as a Messenger until the cast has proved its type, so one of the
    // wrong type is destroyed on return.
    std::unique_ptr<Messenger> object(MessengerFactory::CreateFromScript(section, parent, &config));
    auto* const typed = dynamic_cast<T*>(object.get());
    if (typed == nullptr)
        return ReportFailureNull(MessengerError::kGeneralFailure);
    object.release();
    return std::unique_ptr<T>(typed);
}

}

MultimediaApplication::MultimediaApplication(String const& className)
    : MessengerApplication(className)
{
    s_application = this;
}

MultimediaApplication::~MultimediaApplication()
{
    if (m_instanceMutex != nullptr)
        CloseHandle(m_instanceMutex);
    if (s_application == this)
        s_application = nullptr;
}

MultimediaApplication* MultimediaApplication::GetApplication()
{
    return s_application;
}

String const& MultimediaApplication::GetClassName() const
{
    static String const name("MultimediaApplication");
    return name;
}

bool MultimediaApplication::Initialise(BasicVector<String> const& arguments)
{
    OSVERSIONINFOA version {};
    // GetVersionExA fails without its structure size. The platform would then stay zero, which is
    // VER_PLATFORM_WIN32s, so a failed query refuses the start.
    version.dwOSVersionInfoSize = sizeof version;
    GetVersionExA(&version);
    // The major version is tested on the NT line alone: NT 4 is refused and Windows 2000, version
    // 5, passes, while Windows 95 passes although its major version is 4.
    if (version.dwPlatformId == VER_PLATFORM_WIN32s
        || (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion < 5)) {
        // No error engine exists yet: the box is the one it would show at level 0.
        MessageBoxA(nullptr, "This program will only run under Windows 95 or later or Windows 2000 or later.",
                    "Problem detected!", MB_OK);
        return false;
    }

    // A second start hands over to the first one and ends without a word.
    String const mutexName = m_productName + " Mutex";
    // The product name must be set by now: it forms both the mutex name and the title that
    // FindWindowA looks for.
    HANDLE const mutex = CreateMutexA(nullptr, TRUE, mutexName.CStr());
    // For a mutex that already exists CreateMutexA still returns a handle, and only GetLastError
    // tells the difference, so no other call may come between them. The extra handle is closed, or
    // it would help keep the name taken.
    if (mutex == nullptr || GetLastError() == ERROR_ALREADY_EXISTS) {
        if (mutex != nullptr)
            CloseHandle(mutex);
        // The first start may not have made its hidden window yet; then nothing is signalled and
        // this start still ends.
        if (HWND const first = FindWindowA(kInstanceWindowClass, m_productName.CStr()))
            PostMessageA(first, WM_USER, 0, 0);
        return false;
    }
    // Held as long as the application, so that a later start in the process sees it.
    m_instanceMutex = mutex;

    return MessengerApplication::Initialise(arguments) && m_viewport != nullptr;
}

HWND MultimediaApplication::GetMainWindowHandle() const
{
    if (m_viewport == nullptr)
        return nullptr;
    DXViewport shared;
    if (!shared.OpenShared(&m_viewport->GetViewport()))
        return nullptr;
    return shared.GetWindowHandle();
}

Ravo::Omk::ErrorSystem* MultimediaApplication::GetErrorSystem()
{
    return m_systems.GetErrorSystem();
}

Ravo::Omk::GraphicSystem* MultimediaApplication::GetGraphicSystem()
{
    return m_systems.GetGraphicSystem();
}

Ravo::Omk::ImageSystem* MultimediaApplication::GetImageSystem()
{
    return m_systems.GetImageSystem();
}

Ravo::Omk::MovieSystem* MultimediaApplication::GetMovieSystem()
{
    return m_systems.GetMovieSystem();
}

Ravo::Omk::SoundSystem* MultimediaApplication::GetSoundSystem()
{
    return m_systems.GetSoundSystem();
}

Ravo::Omk::StorageSystem* MultimediaApplication::GetStorageSystem()
{
    return m_systems.GetStorageSystem();
}

Ravo::Omk::TimerSystem* MultimediaApplication::GetTimerSystem()
{
    return m_systems.GetTimerSystem();
}

Ravo::Omk::InputDeviceSystem* MultimediaApplication::GetInputDeviceSystem()
{
    return m_systems.GetInputDeviceSystem();
}

bool MultimediaApplication::HasViewport()
{
    return m_viewport != nullptr;
}

GraphicalControl* MultimediaApplication::GetRootControl()
{
    return m_viewport ? m_viewport->GetRootControl() : nullptr;
}

bool MultimediaApplication::CreateChildControls(Script* script, String const& section, String const& key,
                                                Messenger* parent, BasicVector<Control*>& controls,
                                                GraphicalControl* drawingParent)
{
    if (m_viewport == nullptr)
        return ReportFailure(MessengerError::kGeneralFailure);
    return m_viewport->CreateChildControls(script, section, key, parent, controls, drawingParent);
}

Script* MultimediaApplication::GetScript(Fragment const& name, bool parseNow)
{
    return MessengerApplication::GetScript(name, parseNow);
}

TextLocale* MultimediaApplication::GetTextLocale(Fragment const& name)
{
    Path path;
    if (!FindFile(name, path))
        return ReportFailureNull(MessengerError::kGeneralFailure);
    // The key is the path of the file found, not the name asked for, so different names that lead
    // to the same file can share one table.
    String const key = path.FullText(true, false);
    auto const found = m_locales.find(key);
    if (found != m_locales.end())
        return found->second.get();
    auto locale = std::make_unique<TextLocale>();
    // A table that fails to load is not stored, so the next request tries again.
    if (!locale->Load(path))
        return ReportFailureNull(MessengerError::kGeneralFailure);
    return m_locales.emplace(key, std::move(locale)).first->second.get();
}

void MultimediaApplication::ReportUnreadableScript(String const& key)
{
    ReportFailure(MultimediaApplicationError::kScriptUnreadable, key);
}

bool MultimediaApplication::CreateSystems()
{
    // Each Install returns the services it replaces, which DestroySystems puts back. The flag
    // records that this happened, since a null saved pointer could not tell.
    m_previousServices = ApplicationServices::Install(this);
    m_previousControlServices = ControlServices::Install(this);
    m_previousDisplayServices = DisplayServices::Install(this);
    m_servicesInstalled = true;

    if (!m_systems.CreateErrorSystem([] { return CreateMultimediaApplicationErrorEngine(nullptr); }))
        return false;
    // The error system's first engine is the one that CreateErrorSystem added.
    m_errorEngine = dynamic_cast<MultimediaApplicationErrorEngine*>(m_systems.GetErrorEngine());
    if (m_errorEngine == nullptr)
        return false;
    if (!m_systems.CreateSystems() || !ReadProductPaths() || !LoadConfiguration() || !BuildSearchPath())
        return false;

    if (!CreateWindows() || !m_systems.CreateMedia(Instance(), GetClassName()))
        return false;
    // The cache reports when it cannot start.
    m_bitmapCache = std::make_unique<BitmapCache>();
    if (!m_bitmapCache->Init())
        return false;
    return CreateScriptObjects() && CreateFrameTimers();
}

bool MultimediaApplication::LoadConfiguration()
{
    // Every value is parsed now: one that does not parse fails the start.
    m_config = GetScript(Fragment(GetConfigScriptName()), true);
    // The script is borrowed from the script cache: it must not be deleted through m_config or
    // used after DeleteScripts.
    if (m_config == nullptr)
        return ReportFailure(MessengerError::kGeneralFailure);
    // A missing DebugLevel reads as 0. Failures up to this point are shown at the level the error
    // engine started with.
    if (m_errorEngine != nullptr)
        m_errorEngine->SetDebugLevel(std::int32_t(ReadNumber("DebugLevel")));
    return true;
}

bool MultimediaApplication::CreateWindows()
{
    if (!Ravo::Omk::Win32EngineHook::Install(Instance()))
        return ReportFailure(Ravo::Omk::ApplicationError::kEngineHookFailed, String("Win32 Engine Hook"));
    m_win32Hook = true;

    // The system pointer is hidden over the main window, where the viewport draws its own:
    // an AND plane of ones and an XOR plane of zeros.
    int const width = GetSystemMetrics(SM_CXCURSOR);
    int const height = GetSystemMetrics(SM_CYCURSOR);
    {
        // An AND bit of 1 with an XOR bit of 0 leaves the screen pixel as it was. CreateCursor
        // takes one bit per pixel, so a byte per pixel is ample: a 32 by 32 pointer uses 128 of
        // the 1024 bytes.
        std::vector<BYTE> const andPlane(std::size_t(width) * std::size_t(height), 0xFF);
        std::vector<BYTE> const xorPlane(andPlane.size(), 0);
        m_invisibleCursor = CreateCursor(Instance(), 0, 0, width, height, andPlane.data(), xorPlane.data());
    }

    String const windowClass(Ravo::Omk::Win32EngineHook::kWindowClassName);
    if (!Ravo::Omk::Win32EngineHook::RegisterWindowClass(windowClass, CS_VREDRAW | CS_HREDRAW, m_invisibleCursor,
            static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), LoadIconA(Instance(), IDI_APPLICATION), nullptr,
            String()))
        return ReportFailure(Ravo::Omk::Win32EngineHookError::kRegisterClassFailed, windowClass);

    // Kept in a member below, because the class must later be unregistered under the instance that
    // registered it.
    HINSTANCE const hookInstance = Ravo::Omk::Win32EngineHook::Installed()->Instance();
    bool result = true;
    WNDCLASSEXA instanceClass {};
    instanceClass.cbSize = sizeof instanceClass;
    instanceClass.lpfnWndProc = &InstanceWindowProcedure;
    // Four bytes hold the one handle that is read and written at offset 0; without them
    // SetWindowLongA and GetWindowLongA would fail there.
    instanceClass.cbWndExtra = 4;
    instanceClass.hInstance = hookInstance;
    instanceClass.lpszClassName = kInstanceWindowClass;
    // Without the class the window below cannot be made either; both are reported.
    if (RegisterClassExA(&instanceClass) != 0)
        m_instanceClassInstance = hookInstance;
    else
        result = ReportFailure(Ravo::Omk::Win32EngineHookError::kRegisterClassFailed, String(kInstanceWindowClass));

    m_instanceWindow = CreateWindowExA(0, kInstanceWindowClass, m_productName.CStr(), WS_OVERLAPPEDWINDOW, 0, 0, 1, 1,
                                       nullptr, nullptr, hookInstance, nullptr);
    if (m_instanceWindow == nullptr)
        return ReportFailure(MultimediaApplicationError::kNoInstanceWindow);
    SetWindowLongA(m_instanceWindow, 0, 0);
    return result;
}

bool MultimediaApplication::CreateScriptObjects()
{
    m_fontCache = CreateNamedObject<FontCache>(*m_config, "Fonts", this);
    if (m_fontCache == nullptr)
        return false;
    // The member is set only when the finished object comes back, so while the viewport is being
    // built HasViewport is false and CreateChildControls fails.
    m_viewport = CreateNamedObject<ApplicationViewport>(*m_config, "Viewport", this);
    if (m_viewport == nullptr)
        return false;
    // The frame loop presents.
    m_viewport->GetViewport().PresentMode(1);

    // From here on a second start restores the main window.
    if (m_instanceWindow != nullptr) {
        HWND const mainWindow = GetMainWindowHandle();
        if (mainWindow == nullptr)
            return ReportFailure(MessengerError::kGeneralFailure);
        SetWindowLongA(m_instanceWindow, 0, reinterpret_cast<LONG_PTR>(mainWindow));
    }
    return true;
}

long MultimediaApplication::ReadNumber(char const* key) const
{
    String text;
    if (!m_config->GetValue("App", key, text))
        return 0;
    // Reading stops at the first character that is no digit: 30fps gives 30, and text without a
    // leading number gives 0, the same as a missing key.
    return std::strtol(text.CStr(), nullptr, 10);
}

bool MultimediaApplication::CreateFrameTimers()
{
    std::unique_ptr<Timer>* const timers[] = { &m_systemTimer, &m_graphTimer, &m_drawTimer };
    char const* const keys[] = { "MaxSystemFPS", "MaxGraphFPS", "MaxDrawFPS" };
    for (std::size_t i = 0; i < std::size(keys); ++i) {
        long const rate = ReadNumber(keys[i]);
        // Any other value leaves that stage ungated.
        if (rate <= 0 || rate >= 1000)
            continue;
        auto timer = std::make_unique<Timer>();
        // The period is in whole milliseconds, rounded down: a rate of 30 gives 33, and rates from
        // 501 to 999 all give 1. The timer reaches its member only once it runs; a failed one is
        // freed on return.
        if (!timer->Open(TimerSystem::Standard, std::uint32_t(1000 / rate), TimerSystem::MilliSecond, TimerSystem::kId)
            || !timer->Start())
            return ReportFailure(MessengerError::kGeneralFailure);
        *timers[i] = std::move(timer);
    }
    return true;
}

bool MultimediaApplication::CreateStateGraph()
{
    Script* const config = GetScript(Fragment(GetConfigScriptName()), false);
    if (config == nullptr)
        return ReportFailure(MessengerError::kGeneralFailure);
    BasicVector<Fragment>* fragments = nullptr;
    // Exactly one name is required here, while CreateNamedObject takes the first of several.
    if (!config->GetFragments("App", "Graph", fragments) || fragments->size() != 1
        || fragments->front().Text().IsEmpty())
        return ReportFailure(MessengerError::kGeneralFailure);
    std::unique_ptr<Messenger> object(
        MessengerFactory::CreateFromScript(fragments->front().Text().ToString(), nullptr, config));
    auto* const graph = dynamic_cast<MessengerStateGraph*>(object.get());
    if (graph == nullptr)
        return ReportFailure(MessengerError::kGeneralFailure);
    // Released only after the cast succeeded, so that an object that is no state graph is still
    // freed by its first owner and a good one never has two.
    object.release();
    SetMainGraph(std::unique_ptr<Ravo::Omk::StateGraph>(graph));
    return true;
}

bool MultimediaApplication::DestroySystems()
{
    // Settings are saved first, while the folders, configuration and systems still exist. A
    // failure only lowers the result; the teardown goes on.
    bool result = SaveUserSettings();

    // The timers are released before the timer system is shut down further below.
    m_drawTimer.reset();
    m_graphTimer.reset();
    m_systemTimer.reset();

    m_viewport.reset();
    m_fontCache.reset();
    m_bitmapCache.reset();

    m_foundFiles.clear();
    while (!m_searchPath.empty())
        m_searchPath.pop_back();

    m_userPath.reset();
    m_sharedPath.reset();
    m_dataPath.reset();
    // The lock is undone while the volume object still exists; after the reset nothing here could
    // release the disc.
    if (m_dataVolume != nullptr && m_dataVolume->Lockable())
        m_dataVolume->UnlockMedia();
    m_dataVolume.reset();
    m_gamePath.reset();
    // Borrowed from m_locales, so it is cleared before the map frees its tables; m_config is
    // cleared before DeleteScripts in the same way.
    m_productLocale = nullptr;

    m_locales.clear();
    m_config = nullptr;
    DeleteScripts();

    result = m_systems.DestroyMedia() && result;
    if (m_win32Hook && !Ravo::Omk::Win32EngineHook::Uninstall())
        result = ReportFailure(Ravo::Omk::ApplicationError::kDestroyEngineHookFailed, String("Win32 Engine Hook"));
    m_win32Hook = false;
    // The main window class was registered with this cursor, so the cursor is kept until the
    // windows and the hook are gone.
    if (m_invisibleCursor != nullptr)
        DestroyCursor(m_invisibleCursor);
    m_invisibleCursor = nullptr;

    // The hook's failure above is reported before this call, because the error system ends here.
    result = m_systems.DestroySystems() && result;
    m_errorEngine = nullptr;

    // A class cannot be unregistered while one of its windows exists, so the window goes first.
    if (m_instanceWindow != nullptr)
        DestroyWindow(m_instanceWindow);
    m_instanceWindow = nullptr;
    // The class goes with its window, so that a later start in the process registers it
    // again.
    if (m_instanceClassInstance != nullptr)
        UnregisterClassA(kInstanceWindowClass, m_instanceClassInstance);
    m_instanceClassInstance = nullptr;

    if (m_servicesInstalled) {
        // The services stay installed until now, so that objects destroyed above could still reach
        // them. They are put back in the reverse of the order in which CreateSystems installed
        // them.
        DisplayServices::Install(m_previousDisplayServices);
        ControlServices::Install(m_previousControlServices);
        ApplicationServices::Install(m_previousServices);
        m_servicesInstalled = false;
    }
    return result;
}
