#pragma once

namespace Ravo::Omk {

class ErrorSystem;
class GraphicSystem;
class ImageSystem;
class InputDeviceSystem;
class MovieSystem;
class SoundSystem;
class StorageSystem;
class TimerSystem;

// The systems of the running application, as the framework's front objects find
// them. The multimedia application implements it; tests install their own. Each
// getter returns null unless overridden, and while a getter returns null the
// framework acts as if the system did not exist: no reports are made without an
// error system.
class ApplicationServices {
public:
    virtual ~ApplicationServices();

    // The error system, or null before it is created and after it is destroyed.
    virtual ErrorSystem* GetErrorSystem();
    // The storage system, or null.
    virtual StorageSystem* GetStorageSystem();
    // The timer system, or null.
    virtual TimerSystem* GetTimerSystem();
    // The media systems, each null unless the services have one.
    virtual GraphicSystem* GetGraphicSystem();
    virtual ImageSystem* GetImageSystem();
    virtual MovieSystem* GetMovieSystem();
    virtual SoundSystem* GetSoundSystem();
    virtual InputDeviceSystem* GetInputDeviceSystem();

    // Makes services the process-wide services (not owned; null for none) and
    // returns the ones it replaces.
    static ApplicationServices* Install(ApplicationServices* services);
    // The installed services, or null.
    static ApplicationServices* Current();

    // The installed services' systems; null when none are installed.
    static ErrorSystem* CurrentErrorSystem();
    static StorageSystem* CurrentStorageSystem();
    static TimerSystem* CurrentTimerSystem();
    static GraphicSystem* CurrentGraphicSystem();
    static ImageSystem* CurrentImageSystem();
    static MovieSystem* CurrentMovieSystem();
    static SoundSystem* CurrentSoundSystem();
    static InputDeviceSystem* CurrentInputDeviceSystem();

private:
    static ApplicationServices* s_current;
};

}
