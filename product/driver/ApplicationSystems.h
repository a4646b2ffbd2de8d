#pragma once

#include "framework/core/BasicVector.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/String.h"

#include <win32/base.h>

#include <memory>

namespace Ravo::Omk {
class DirectXWindow;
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

namespace MultimediaApplicationError {
// The main window cannot be created.
inline constexpr Ravo::Omk::ErrorId kNoMainWindow = Ravo::Omk::MakeErrorId(Ravo::Omk::kMultimediaApplicationFacility, 3);
}

// The resource systems, engines, engine hooks and main window of the running program,
// made and taken down in the multimedia application's order. The error system and the
// Win32 engine hook stay with the application: CreateSystems runs after the error system
// exists, CreateMedia after the Win32 hook is installed, DestroyMedia before it is
// uninstalled, DestroySystems after. Every step that fails is reported (ApplicationError
// with the name of the system, engine or hook) and skips the steps after it; each destroy
// skips what does not exist.
class ApplicationSystems {
public:
    ApplicationSystems();
    ~ApplicationSystems();
    ApplicationSystems(ApplicationSystems const&) = delete;
    ApplicationSystems& operator=(ApplicationSystems const&) = delete;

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
    // One frame of the systems: the timers count, the movie services get their time, then
    // the error system (when given) and the font, graphic, image, input device, movie,
    // sound and storage systems are updated in that order.
    void Update(Ravo::Omk::ResourceSystem* errorSystem);
    // The systems in the order timer, sound, movie, input device, image, graphic, font,
    // storage; true when each was shut down.
    bool DestroySystems();

    // The systems that CreateSystems made (not owned by the caller), or null.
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
    // Adds the engine to the system and to the engine list; false (reported) when either
    // is missing or the system refuses it, which destroys it.
    bool AddEngine(Ravo::Omk::ResourceSystem* system, Ravo::Omk::ResourceEngine* engine, char const* name);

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
