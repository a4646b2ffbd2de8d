#include "framework/core/ErrorSystem.h"

#include "framework/core/Error.h"
#include "framework/core/ErrorEngine.h"
#include "framework/core/ErrorHandle.h"
#include "framework/core/ErrorSearchCriterion.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"

namespace Ravo::Omk {

namespace {

// Counts the reports being opened for as long as one is.
class ReportInProgress {
public:
    explicit ReportInProgress(std::uint32_t& count)
        : m_count(count)
    {
        ++m_count;
    }
    ReportInProgress(ReportInProgress const&) = delete;
    ReportInProgress& operator=(ReportInProgress const&) = delete;
    ~ReportInProgress() { --m_count; }

private:
    std::uint32_t& m_count;
};

}

ErrorSystem::ErrorSystem(String const& name)
    : ResourceSystem(kId, name)
{
}

ErrorSystem::~ErrorSystem() = default;

ResourceHandle* ErrorSystem::Open(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* errorCriterion = dynamic_cast<ErrorSearchCriterion const*>(&criterion);
    if (errorCriterion && !errorCriterion->m_newError)
        return Retrieve(*errorCriterion, resource);
    return OpenReport(criterion, resource);
}

ResourceHandle* ErrorSystem::OpenReport(ResourceSearchCriterion const& criterion, Resource* resource)
{
    // A report raised while another is being opened comes from this same path
    // (with no engine to take it, it would raise the next one for ever), and one
    // raised while the system is destroyed has nowhere to stay: both are dropped.
    if (m_reportsInProgress > 0 || IsBeingDestroyed())
        return nullptr;
    ReportInProgress inProgress(m_reportsInProgress);
    return ResourceSystem::Open(criterion, resource);
}

ResourceHandle* ErrorSystem::Retrieve(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const& errorCriterion = static_cast<ErrorSearchCriterion const&>(criterion);
    if (!errorCriterion.m_index)
        return ReportFailureNull(ErrorSystemError::kNoIndex);
    if (!errorCriterion.m_fromHistory)
        return ReportFailureNull(ErrorSystemError::kNoFromHistory);
    std::uint32_t const index = *errorCriterion.m_index;
    ErrorHandle* report = nullptr;
    if (*errorCriterion.m_fromHistory) {
        report = FindHandle(index);
        if (!report)
            return ReportFailureNull(ErrorSystemError::kNoReport, Name());
    } else {
        auto* engine = dynamic_cast<ErrorEngine*>(SelectEngine(criterion));
        if (!engine)
            return ReportFailureNull(ResourceSystemError::kNoEngine, Name());
        report = engine->FindHandle(index);
        if (!report)
            return ReportFailureNull(ErrorSystemError::kNoReport, engine->Name());
    }
    ResourceHandle* shared = Reopen(report, resource);
    if (!shared)
        ReportFailure(ErrorSystemError::kShareFailed);
    return shared;
}

bool ErrorSystem::PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
                           ResourceHandle* handle)
{
    if (auto* report = dynamic_cast<ErrorHandle*>(handle))
        m_history.push_back(report);
    bool const result = ResourceSystem::PostOpen(criterion, engine, resource, handle);
    while (m_history.size() > kHistoryLimit)
        DropOldest();
    return result;
}

bool ErrorSystem::PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource)
{
    if (!ResourceSystem::PreClose(handle, engine, resource))
        return false;
    if (handle->ReferenceCount() == 0)
        RemoveReport(m_history, handle);
    return true;
}

ErrorHandle* ErrorSystem::FindHandle(std::uint32_t index)
{
    ErrorHandle* report = FindNewest(m_history, index);
    if (!report)
        ReportFailure(ErrorSystemError::kIndexOutOfRange);
    return report;
}

void ErrorSystem::DropOldest()
{
    // The oldest report leaves the history and gives back the reference that its
    // engine took; it is deleted once no Error holds it either.
    ErrorHandle* oldest = m_history.front();
    m_history.pop_front();
    Close(oldest, nullptr);
}

ErrorSystem* CreateErrorSystem(ErrorSystem* given)
{
    return CreateOnBase(given, CreateResourceSystem, DefaultResourceName("Error System"));
}

}
