/*
 * Keeps each timer handle's listener list in step with the timers that use it. PostOpen and
 * PostReopen add the timer, PreClose removes it, and each then returns the result of the base
 * step. The listed timers are the ones TimerHandle::TellListeners calls.
 */
#include "framework/core/TimerSystem.h"

#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/core/Timer.h"
#include "framework/core/TimerHandle.h"

namespace Ravo::Omk {

TimerSystem::TimerSystem()
    : ResourceSystem(kId, String(DefaultResourceName("Timer System")))
{
}

bool TimerSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
    ResourceHandle* handle)
{
    auto* timer = dynamic_cast<Timer*>(resource);
    auto* timerHandle = dynamic_cast<TimerHandle*>(handle);
    // Both casts must succeed; with a resource or handle of another kind only the base step runs.
    if (timer != nullptr && timerHandle != nullptr)
        timerHandle->AddListener(timer);
    return ResourceSystem::PostOpen(criterion, engine, resource, handle);
}

bool TimerSystem::PostReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource, ResourceHandle* newHandle)
{
    auto* timer = dynamic_cast<Timer*>(resource);
    // The replacement handle takes the listener when there is one, otherwise the existing handle
    // does.
    auto* timerHandle = dynamic_cast<TimerHandle*>(newHandle != nullptr ? newHandle : handle);
    if (timer != nullptr && timerHandle != nullptr)
        timerHandle->AddListener(timer);
    return ResourceSystem::PostReopen(handle, engine, resource, newHandle);
}

bool TimerSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    // The resource needs no cast to Timer, because the list is searched by its Resource address.
    if (auto* timerHandle = dynamic_cast<TimerHandle*>(handle); timerHandle != nullptr && resource != nullptr)
        timerHandle->RemoveListener(resource);
    return ResourceSystem::PreClose(handle, engine, resource);
}

TimerSystem* CreateTimerSystem(TimerSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem);
}

}
