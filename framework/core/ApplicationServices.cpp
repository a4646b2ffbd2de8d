/*
 * Gives code one global place to reach the application's systems. An object is made current with
 * Install, and the static Current functions forward to its getters. They yield null both when
 * nothing is installed and when the installed object has no such system, so callers must check the
 * result and cannot tell the two cases apart.
 */
#include "framework/core/ApplicationServices.h"

namespace Ravo::Omk {

// Not owned: the destructor leaves this pointer alone, so an installed object must be replaced
// through Install before it is destroyed.
ApplicationServices* ApplicationServices::s_current = nullptr;

ApplicationServices::~ApplicationServices() = default;

ErrorSystem* ApplicationServices::GetErrorSystem()
{
    return nullptr;
}

StorageSystem* ApplicationServices::GetStorageSystem()
{
    return nullptr;
}

TimerSystem* ApplicationServices::GetTimerSystem()
{
    return nullptr;
}

GraphicSystem* ApplicationServices::GetGraphicSystem()
{
    return nullptr;
}

ImageSystem* ApplicationServices::GetImageSystem()
{
    return nullptr;
}

MovieSystem* ApplicationServices::GetMovieSystem()
{
    return nullptr;
}

SoundSystem* ApplicationServices::GetSoundSystem()
{
    return nullptr;
}

InputDeviceSystem* ApplicationServices::GetInputDeviceSystem()
{
    return nullptr;
}

ApplicationServices* ApplicationServices::Install(ApplicationServices* services)
{
    // Handing back the former object lets a caller put it back later with a second Install;
    // installing null leaves no current services.
    ApplicationServices* previous = s_current;
    s_current = services;
    return previous;
}

ApplicationServices* ApplicationServices::Current()
{
    return s_current;
}

ErrorSystem* ApplicationServices::CurrentErrorSystem()
{
    return s_current ? s_current->GetErrorSystem() : nullptr;
}

StorageSystem* ApplicationServices::CurrentStorageSystem()
{
    return s_current ? s_current->GetStorageSystem() : nullptr;
}

TimerSystem* ApplicationServices::CurrentTimerSystem()
{
    return s_current ? s_current->GetTimerSystem() : nullptr;
}

GraphicSystem* ApplicationServices::CurrentGraphicSystem()
{
    return s_current ? s_current->GetGraphicSystem() : nullptr;
}

ImageSystem* ApplicationServices::CurrentImageSystem()
{
    return s_current ? s_current->GetImageSystem() : nullptr;
}

MovieSystem* ApplicationServices::CurrentMovieSystem()
{
    return s_current ? s_current->GetMovieSystem() : nullptr;
}

SoundSystem* ApplicationServices::CurrentSoundSystem()
{
    return s_current ? s_current->GetSoundSystem() : nullptr;
}

InputDeviceSystem* ApplicationServices::CurrentInputDeviceSystem()
{
    return s_current ? s_current->GetInputDeviceSystem() : nullptr;
}

}
