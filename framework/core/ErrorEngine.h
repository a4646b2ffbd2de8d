#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/ResourceEngine.h"

#include <cstdint>

namespace Ravo::Omk {

class ErrorHandle;

// Codes of the ErrorEngine facility.
namespace ErrorEngineError {
// A new-report criterion without a code.
inline constexpr ErrorId kNoCode = MakeErrorId(kErrorEngineFacility, 1);
// Report gave no handle.
inline constexpr ErrorId kReportFailed = MakeErrorId(kErrorEngineFacility, 2);
inline constexpr ErrorId kReserved3 = MakeErrorId(kErrorEngineFacility, 3);
}

// The engine through which every report passes. It makes the report handles and
// keeps its own list of them. An application derives from it to show reports:
// its Report shows, then calls this Report.
class ErrorEngine : public ResourceEngine {
public:
    static constexpr std::uint32_t kId = 0x10000;

    // An error engine with the given name.
    explicit ErrorEngine(String const& name);
    ~ErrorEngine() override;

    // Report with the criterion's code and context; ErrorEngineError::kNoCode without a
    // code, ErrorEngineError::kReportFailed when Report gives nothing; null then.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Appends the report to the engine's list, then the base behaviour.
    bool PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle) override;
    // The base behaviour; after the last reference the report leaves the engine's list.
    bool PreClose(ResourceHandle* handle, Resource* resource) override;

    // The report index places before the newest of the engine's list;
    // ErrorSystemError::kIndexOutOfRange and null when there is none.
    virtual ErrorHandle* FindHandle(std::uint32_t index);

    // Makes a report of code with a copy of message (null for none) and registers it with
    // the system, which takes a reference of its own. Without a system reports
    // ResourceSystemError::kNoSystem and returns null. The handle belongs to the engine.
    virtual ErrorHandle* Report(ErrorId code, String const* message);

    // The number of reports in the engine's list.
    std::uint32_t ReportCount() const { return std::uint32_t(m_reports.size()); }

private:
    BasicList<ErrorHandle*> m_reports;
};

// Runs Initialise on the given engine, or on a new ErrorEngine named "Error
// Engine" when given is null; null on failure (reported), deleting only what it
// made. The caller adds the result to the error system.
ErrorEngine* CreateErrorEngine(ErrorEngine* given);

}
