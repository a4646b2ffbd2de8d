/*
 * Makes the report handles and lists them oldest first, so that one can be found by its distance
 * from the newest. NewHandle checks the criterion and calls the virtual Report, which an override
 * may extend. PostOpen adds the handle to the list, and PreClose takes it out after its last
 * reference.
 */
#include "framework/core/ErrorEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ErrorHandle.h"
#include "framework/core/ErrorSearchCriterion.h"
#include "framework/core/ErrorSystem.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/TextHelpers.h"

#include <memory>

namespace Ravo::Omk {

ErrorEngine::ErrorEngine(String const& name)
    : ResourceEngine(kId, name)
{
}

ErrorEngine::~ErrorEngine() = default;

ResourceHandle* ErrorEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource*)
{
    auto const* errorCriterion = dynamic_cast<ErrorSearchCriterion const*>(&criterion);
    // When ErrorSystem::OpenReport led here, a report is already in progress, so this failure is
    // dropped instead of starting another round.
    if (!errorCriterion || !errorCriterion->m_code)
        return ReportFailureNull(ErrorEngineError::kNoCode);
    ErrorHandle* report = Report(*errorCriterion->m_code, errorCriterion->m_context);
    if (!report)
        ReportFailure(ErrorEngineError::kReportFailed);
    return report;
}

bool ErrorEngine::PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle)
{
    if (auto* report = dynamic_cast<ErrorHandle*>(handle))
        m_reports.push_back(report);
    return ResourceEngine::PostOpen(criterion, resource, handle);
}

bool ErrorEngine::PreClose(ResourceHandle* handle, Resource* resource)
{
    bool const result = ResourceEngine::PreClose(handle, resource);
    // Tested after the base call, so that the count is the one left by this close; while other
    // references remain, the report stays listed.
    if (handle->ReferenceCount() == 0)
        RemoveReport(m_reports, handle);
    return result;
}

ErrorHandle* ErrorEngine::FindHandle(std::uint32_t index)
{
    ErrorHandle* report = FindNewest(m_reports, index);
    if (!report)
        ReportFailure(ErrorSystemError::kIndexOutOfRange);
    return report;
}

ErrorHandle* ErrorEngine::Report(ErrorId code, String const* message)
{
    // The unique_ptr owns the report until Reopen succeeds, so both failure paths delete it;
    // release then hands it on.
    auto report = std::make_unique<ErrorHandle>(this, code, message);
    ResourceSystem* system = System();
    if (!system)
        return ReportFailureNull(ResourceSystemError::kNoSystem);
    // One reference that no Error holds keeps the report after its reporter is gone.
    if (!system->Reopen(report.get(), nullptr))
        return nullptr;
    return report.release();
}

ErrorEngine* CreateErrorEngine(ErrorEngine* given)
{
    return CreateOnBase(given, CreateResourceEngine, DefaultResourceName("Error Engine"));
}

}
