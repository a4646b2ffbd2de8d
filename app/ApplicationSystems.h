#pragma once

#include "framework/core/BasicVector.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/String.h"

#include <win32/base.h>

#include <functional>
#include <memory>

namespace Ravo::Omk {
class DirectXWindow;
class ErrorEngine;
class ErrorSystem;
class FontSystem;
class GraphicSystem;
class ImageSystem;
class InputDeviceSystem;
class MovieSystem;
class ResourceEngine;
class ResourceSystem;
class SoundSystem;
class StorageSystem;
class TimerSystem;
}

// The resource systems, engines, engine hooks and main window of the running program,
// made and taken down in the multimedia application's order. The Win32 engine hook and
// the windows of its own stay with the application: CreateMedia runs after the hook is
// installed, DestroyMedia before it is uninstalled, DestroySystems after. Every step that
// fails is reported (ApplicationError with the name of the system, engine or hook) and
// skips the steps after it; each destroy skips what does not exist.
class ApplicationSystems {
public:
    ApplicationSystems();
    ~ApplicationSystems();
    ApplicationSystems(ApplicationSystems const&) = delete;
    ApplicationSystems& operator=(ApplicationSystems const&) = delete;

    // The resource system with a plain "Resource Engine", then the error system with the
    // error engine that createEngine makes (initialised; null when it cannot, reported as
    // ApplicationError::kNoEngine "Error Engine"). Reports are shown from here on.
    bool CreateErrorSystem(std::function<Ravo::Omk::ErrorEngine*()> const& createEngine);
    // The font, graphic, image, input device, movie, sound, storage and timer systems,
    // then the Win32 and Monolith storage engines.
    bool CreateSystems();
    // The DirectX engine hook, the hidden 640 by 480 main window, the QuickTime engine hook
    // with its keep-alive movie (the temporary folder, then className and ".mov"), and the
    // font, graphic, image, input device, movie, sound and timer engines.
    bool CreateMedia(HINSTANCE instance, Ravo::Omk::String const& className);
    // The engines (first made first), the QuickTime hook, the main window, the DirectX
    // hook; true when every step succeeded.
    bool DestroyMedia();
    // The timers count their periods.
    void UpdateTimers();
    // The movie services get their time, then the resource, error, font, graphic, image,
    // input device, movie, sound and storage systems are updated in that order.
    void Update();
    // The systems in the order timer, sound, movie, input device, image, graphic, font,
    // storage, error, resource; true when each was shut down.
    bool DestroySystems();

    // The systems made so far (owned by this), or null.
    Ravo::Omk::ResourceSystem* GetResourceSystem() const { return m_resource; }
    Ravo::Omk::ErrorSystem* GetErrorSystem() const { return m_error; }
    // The error system's engine, or null; owned by the error system.
    Ravo::Omk::ErrorEngine* GetErrorEngine() const { return m_errorEngine; }
    Ravo::Omk::FontSystem* GetFontSystem() const { return m_font; }
    Ravo::Omk::GraphicSystem* GetGraphicSystem() const { return m_graphic; }
    Ravo::Omk::ImageSystem* GetImageSystem() const { return m_image; }
    Ravo::Omk::InputDeviceSystem* GetInputDeviceSystem() const { return m_inputDevice; }
    Ravo::Omk::MovieSystem* GetMovieSystem() const { return m_movie; }
    Ravo::Omk::SoundSystem* GetSoundSystem() const { return m_sound; }
    Ravo::Omk::StorageSystem* GetStorageSystem() const { return m_storage; }
    Ravo::Omk::TimerSystem* GetTimerSystem() const { return m_timer; }
    // The hidden main window, or null.
    Ravo::Omk::DirectXWindow* GetMainWindow() const { return m_mainWindow.get(); }

private:
    // Adds the engine to the system, and to the engine list when listed; false (reported)
    // when either is missing or the system refuses it, which destroys it.
    bool AddEngine(Ravo::Omk::ResourceSystem* system, Ravo::Omk::ResourceEngine* engine, char const* name,
        bool listed = true);

    Ravo::Omk::ResourceSystem* m_resource = nullptr;
    Ravo::Omk::ErrorSystem* m_error = nullptr;
    Ravo::Omk::ErrorEngine* m_errorEngine = nullptr;
    Ravo::Omk::FontSystem* m_font = nullptr;
    Ravo::Omk::GraphicSystem* m_graphic = nullptr;
    Ravo::Omk::ImageSystem* m_image = nullptr;
    Ravo::Omk::InputDeviceSystem* m_inputDevice = nullptr;
    Ravo::Omk::MovieSystem* m_movie = nullptr;
    Ravo::Omk::SoundSystem* m_sound = nullptr;
    Ravo::Omk::StorageSystem* m_storage = nullptr;
    Ravo::Omk::TimerSystem* m_timer = nullptr;
    Ravo::Omk::BasicVector<Ravo::Omk::ResourceEngine*> m_engines;
    bool m_directXHook = false;
    std::unique_ptr<Ravo::Omk::DirectXWindow> m_mainWindow;
    bool m_quickTimeHook = false;
    Ravo::Omk::String m_keepAlivePath;
};
