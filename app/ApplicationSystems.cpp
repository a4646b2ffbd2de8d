/*
 * Builds the framework's systems, engines, hooks and main window in chains of steps that stop at
 * the first failure. The calls run CreateErrorSystem, CreateSystems, CreateMedia; what was made
 * stays in the members, so DestroyMedia and then DestroySystems can undo a start that broke off
 * halfway. Pointers, flags and the engine list are cleared during teardown, so a second teardown
 * does nothing. AddEngine settles who frees an engine: listed ones go in DestroyMedia, the others
 * with their system.
 */
#include "app/ApplicationSystems.h"

#include "app/MultimediaApplicationError.h"
#include "framework/core/Application.h"
#include "framework/core/Error.h"
#include "framework/core/ErrorEngine.h"
#include "framework/core/ErrorSystem.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/TimerSystem.h"
#include "framework/core/Win32TimerEngine.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/graphics/fonts/FontSystem.h"
#include "framework/graphics/fonts/Win32FontEngine.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/graphics/images/StandardImageEngine.h"
#include "framework/media/MovieSystem.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/media/QuickTimeMovieEngine.h"
#include "framework/media/QuickTimeSoundEngine.h"
#include "framework/media/SoundSystem.h"
#include "framework/media/input/DirectXInputDeviceEngine.h"
#include "framework/media/input/InputDeviceSystem.h"
#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/Win32StorageEngine.h"

#include <win32/kernel.h>
#include <win32/user.h>

using namespace Ravo::Omk;

namespace {

// Makes a system; false after ApplicationError::kNoSystem with its name when none comes.
template <class System>
bool Make(System*& system, System* (*create)(System*), char const* name)
{
    system = create(nullptr);
    return system != nullptr || ReportFailure(ApplicationError::kNoSystem, String(name));
}

// Shuts a system down and forgets it; false after ApplicationError::kShutDownSystemFailed.
template <class System>
bool ShutDown(System*& system, char const* name)
{
    if (system == nullptr)
        return true;
    // The pointer is cleared even after a failure, so a repeated teardown does not destroy the
    // system twice.
    bool const done = DestroyResourceSystem(system);
    system = nullptr;
    return done || ReportFailure(ApplicationError::kShutDownSystemFailed, String(name));
}

}

ApplicationSystems::ApplicationSystems() = default;

ApplicationSystems::~ApplicationSystems()
{
    // Both calls do nothing when the owner has already made them; otherwise they free what a
    // partial start left.
    DestroyMedia();
    DestroySystems();
}

bool ApplicationSystems::CreateErrorSystem(std::function<ErrorEngine*()> const& createEngine)
{
    // The plain resource engine and the error engine stay out of the engine list: their
    // systems destroy them.
    if (!Make(m_resource, &CreateResourceSystem, "Resource System")
        || !AddEngine(m_resource, CreateResourceEngine(nullptr), "Resource Engine", false)
        || !Make(m_error, &Ravo::Omk::CreateErrorSystem, "Error System"))
        return false;
    // A null engine is passed on to AddEngine, which reports it. The member is set only after the
    // system accepted the engine, so GetErrorEngine does not return a refused and destroyed one.
    ErrorEngine* const engine = createEngine();
    if (!AddEngine(m_error, engine, "Error Engine", false))
        return false;
    m_errorEngine = engine;
    return true;
}

bool ApplicationSystems::CreateSystems()
{
    // The operands run left to right and stop at the first false, so no engine is created unless
    // all these systems exist.
    return Make(m_font, &CreateFontSystem, "Font System") && Make(m_graphic, &CreateGraphicSystem, "Graphic System")
        && Make(m_image, &CreateImageSystem, "Image System")
        && Make(m_inputDevice, &CreateInputDeviceSystem, "Input Device System")
        && Make(m_movie, &CreateMovieSystem, "Movie System") && Make(m_sound, &CreateSoundSystem, "Sound System")
        && Make(m_storage, &CreateStorageSystem, "Storage System") && Make(m_timer, &CreateTimerSystem, "Timer System")
        && AddEngine(m_storage, CreateWin32StorageEngine(nullptr), "Win32 Storage Engine")
        && AddEngine(m_storage, CreateMonolithStorageEngine(nullptr), "Monolith Storage Engine");
}

bool ApplicationSystems::CreateMedia(HINSTANCE instance, String const& className)
{
    if (!CreateDirectXEngineHook(instance))
        return ReportFailure(ApplicationError::kEngineHookFailed, String("DirectX Engine Hook"));
    // Set only after success, because DestroyMedia removes just the hooks whose flag is true.
    m_directXHook = true;

    m_mainWindow = std::make_unique<DirectXWindow>();
    m_mainWindow->SetExclusive(true);
    if (!m_mainWindow->Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_CAPTION, nullptr,
            nullptr, false, false)) {
        m_mainWindow.reset();
        return ReportFailure(MultimediaApplicationError::kNoMainWindow);
    }

    // Without a temporary folder the keep-alive movie would land in the working folder.
    char folder[260] = {};
    DWORD const length = GetTempPathA(sizeof folder, folder);
    // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small. In 260
    // bytes, 259 characters and the terminator still fit, so a result of 260 or more means that no
    // path was stored.
    if (length == 0 || length >= sizeof folder)
        return ReportFailure(ApplicationError::kEngineHookFailed, String("QuickTime Engine Hook"));
    m_keepAlivePath = String(folder) + className + ".mov";
    if (!CreateQuickTimeEngineHook(m_mainWindow->Handle(), nullptr, nullptr, &m_keepAlivePath))
        return ReportFailure(ApplicationError::kEngineHookFailed, String("QuickTime Engine Hook"));
    m_quickTimeHook = true;

    return AddEngine(m_font, CreateWin32FontEngine(nullptr), "Win32 Font Engine")
        && AddEngine(m_graphic, CreateDirectX6GraphicEngine(nullptr), "DirectX 6 Graphic Engine")
        && AddEngine(m_image, CreateStandardImageEngine(nullptr), "Standard Image Engine")
        && AddEngine(m_inputDevice, CreateDirectXInputDeviceEngine(nullptr), "DirectX Input Device Engine")
        && AddEngine(m_movie, CreateQuickTimeMovieEngine(nullptr), "QuickTime Movie Engine")
        && AddEngine(m_sound, CreateQuickTimeSoundEngine(nullptr), "QuickTime Sound Engine")
        && AddEngine(m_timer, CreateWin32TimerEngine(nullptr), "Win32 Timer Engine");
}

bool ApplicationSystems::AddEngine(ResourceSystem* system, ResourceEngine* engine, char const* name, bool listed)
{
    if (system == nullptr || engine == nullptr)
        return ReportFailure(ApplicationError::kNoEngine, String(name));
    if (!system->AddEngine(engine)) {
        // A refused engine belongs to no system, so it is freed here; callers must not use the
        // pointer after false.
        DestroyResourceEngine(engine);
        return ReportFailure(ApplicationError::kAddEngineFailed, String(name));
    }
    // Listing an engine makes DestroyMedia free it. One that its system destroys must come with
    // listed false, or it would be freed twice.
    if (listed)
        m_engines.push_back(engine);
    return true;
}

bool ApplicationSystems::DestroyMedia()
{
    bool result = true;
    // A failure is noted and the loop goes on, so the remaining engines are still destroyed.
    for (ResourceEngine* engine : m_engines) {
        if (!DestroyResourceEngine(engine))
            result = false;
    }
    m_engines.clear();
    // The QuickTime hook was given the main window's handle, so it goes before the window; the
    // DirectX hook, made before the window, goes after it.
    if (m_quickTimeHook && !DestroyQuickTimeEngineHook())
        result = ReportFailure(ApplicationError::kDestroyEngineHookFailed, String("QuickTime Engine Hook"));
    m_quickTimeHook = false;
    if (m_mainWindow) {
        if (m_mainWindow->Handle() != nullptr && !m_mainWindow->Destroy())
            result = false;
        m_mainWindow.reset();
    }
    if (m_directXHook && !DestroyDirectXEngineHook())
        result = ReportFailure(ApplicationError::kDestroyEngineHookFailed, String("DirectX Engine Hook"));
    m_directXHook = false;
    return result;
}

void ApplicationSystems::UpdateTimers()
{
    // The timer system is absent from Update's list, so timers can advance on passes where the
    // caller holds the other systems back.
    if (m_timer)
        m_timer->Update();
}

void ApplicationSystems::Update()
{
    QuickTimeEngineHook::Idle();
    ResourceSystem* const systems[] = { m_resource, m_error, m_font, m_graphic, m_image, m_inputDevice, m_movie,
        m_sound, m_storage };
    for (ResourceSystem* system : systems) {
        if (system)
            system->Update();
    }
}

bool ApplicationSystems::DestroySystems()
{
    bool result = ShutDown(m_timer, "Timer System");
    // ShutDown stands to the left of && so that it runs even when result is already false;
    // swapped, one failure would leave the later systems alive.
    result = ShutDown(m_sound, "Sound System") && result;
    result = ShutDown(m_movie, "Movie System") && result;
    result = ShutDown(m_inputDevice, "Input Device System") && result;
    result = ShutDown(m_image, "Image System") && result;
    result = ShutDown(m_graphic, "Graphic System") && result;
    result = ShutDown(m_font, "Font System") && result;
    result = ShutDown(m_storage, "Storage System") && result;
    // The engine goes with the error system, so the borrowed pointer is cleared first. The error
    // system comes this late so that failures of the systems above can still be reported through
    // it.
    m_errorEngine = nullptr;
    result = ShutDown(m_error, "Error System") && result;
    return ShutDown(m_resource, "Resource System") && result;
}
