#include "framework/core/ApplicationServices.h"

namespace Ravo::Omk {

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

ApplicationServices* ApplicationServices::Install(ApplicationServices* services)
{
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

}
