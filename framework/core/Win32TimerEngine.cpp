/*
 * Makes one of three clock timers according to the precision in a search criterion, and polls the
 * timers it holds. The two match tests judge whether a criterion suits the engine, and NewHandle
 * builds the handle with its time scale and period. During Update, m_polling and m_deleteAfterPoll
 * work with DeleteHandle so that a timer can close its own handle without being deleted in the
 * middle of its own call.
 */
#include "framework/core/Win32TimerEngine.h"

#include "framework/core/BasicVector.h"
#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/core/TimerSearchCriterion.h"
#include "framework/core/Win32HighTimerHandle.h"
#include "framework/core/Win32LowTimerHandle.h"
#include "framework/core/Win32StandardTimerHandle.h"

#include <win32/mmsystem.h>

namespace Ravo::Omk {

Win32TimerEngine::Win32TimerEngine()
    : TimerEngine(kId, String(DefaultResourceName("Win32 Timer Engine")))
{
}

void Win32TimerEngine::Update()
{
    // The handles are found again by id before each poll: a timer's tick may have closed
    // and deleted any handle of the list.
    BasicVector<std::uint32_t> ids;
    for (ResourceHandle const* handle = FirstHandle(); handle != nullptr; handle = handle->NextInEngine())
        ids.push_back(handle->Id());
    // A handle closed since the ids were taken is no longer found and is skipped; one opened
    // meanwhile waits for the next Update.
    for (std::uint32_t const id : ids) {
        ResourceHandle* handle = FirstHandle();
        while (handle != nullptr && handle->Id() != id)
            handle = handle->NextInEngine();
        if (handle == nullptr)
            continue;
        // Marks the handle whose code is running, so that DeleteHandle can tell it from the
        // others.
        m_polling = handle;
        handle->Update();
        m_polling = nullptr;
        if (m_deleteAfterPoll) {
            m_deleteAfterPoll = false;
            delete handle;
        }
    }
}

ResourceHandle* Win32TimerEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource*)
{
    auto const* timerCriterion = dynamic_cast<TimerSearchCriterion const*>(&criterion);
    if (timerCriterion == nullptr)
        return nullptr;
    TimerHandle* handle = nullptr;
    switch (timerCriterion->Precision()) {
    case TimerSystem::High:
        handle = new Win32HighTimerHandle(this);
        break;
    case TimerSystem::Standard:
        handle = new Win32StandardTimerHandle(this);
        break;
    case TimerSystem::Low:
        handle = new Win32LowTimerHandle(this);
        break;
    default:
        return ReportFailureNull(TimerSystemError::kUnknownPrecision, Name());
    }
    // The scale first, so that the period is read in it.
    if (timerCriterion->TimeScale() != nullptr)
        handle->SetTimeScale(*timerCriterion->TimeScale());
    if (timerCriterion->Period() != nullptr)
        handle->SetPeriod(*timerCriterion->Period());
    return handle;
}

bool Win32TimerEngine::DeleteHandle(ResourceHandle* handle, Resource* resource)
{
    // An unreferenced handle inside its own Update cannot be deleted yet. The flag leaves that to
    // Update, and true reports the deletion as accepted. Other cases go to the base.
    if (handle == m_polling && handle->ReferenceCount() == 0) {
        m_deleteAfterPoll = true;
        return true;
    }
    return TimerEngine::DeleteHandle(handle, resource);
}

bool Win32TimerEngine::OnActivate()
{
    // Each successful timeBeginPeriod needs one timeEndPeriod with the same value, so success is
    // remembered for OnDeactivate.
    m_resolutionRaised = timeBeginPeriod(1) == TIMERR_NOERROR;
    return true;
}

bool Win32TimerEngine::OnDeactivate()
{
    if (m_resolutionRaised) {
        timeEndPeriod(1);
        m_resolutionRaised = false;
    }
    return true;
}

bool Win32TimerEngine::MatchSearchCriterion(ResourceSearchCriterion const& criterion)
{
    if (!TimerEngine::MatchSearchCriterion(criterion))
        return false;
    auto const* timerCriterion = dynamic_cast<TimerSearchCriterion const*>(&criterion);
    if (timerCriterion == nullptr)
        return false;
    // A period without a time scale has no stated unit.
    if (timerCriterion->Period() != nullptr && timerCriterion->TimeScale() == nullptr)
        return false;
    switch (timerCriterion->Precision()) {
    case TimerSystem::High: {
        // Without a frequency the high timer's UnitsBetween gives 0 for every pair of readings, so
        // such a timer would never advance.
        LARGE_INTEGER frequency {};
        return QueryPerformanceFrequency(&frequency) && frequency.QuadPart != 0;
    }
    case TimerSystem::Standard:
    case TimerSystem::Low:
        return true;
    default:
        return false;
    }
}

bool Win32TimerEngine::MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion)
{
    if (!TimerEngine::MatchSearchCriterionThorough(criterion))
        return false;
    auto const* timerCriterion = dynamic_cast<TimerSearchCriterion const*>(&criterion);
    // The range test needs High, Standard and Low to be consecutive values in that order.
    return timerCriterion != nullptr && timerCriterion->Precision() >= TimerSystem::High
        && timerCriterion->Precision() <= TimerSystem::Low;
}

Win32TimerEngine* CreateWin32TimerEngine(Win32TimerEngine* given)
{
    return CreateOnBase(given, CreateResourceEngine);
}

}
