#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ErrorFacilities.h"
#include "framework/core/ResourceSystem.h"

#include <cstdint>

namespace Ravo::Omk {

class ErrorHandle;

// Codes of the ErrorSystem facility.
namespace ErrorSystemError {
// A retrieval without the index.
inline constexpr ErrorId kNoIndex = MakeErrorId(kErrorSystemFacility, 1);
// A retrieval without the from-history flag.
inline constexpr ErrorId kNoFromHistory = MakeErrorId(kErrorSystemFacility, 2);
// No report at the index; the context is the system's or the engine's name.
inline constexpr ErrorId kNoReport = MakeErrorId(kErrorSystemFacility, 3);
// Sharing the found report failed.
inline constexpr ErrorId kShareFailed = MakeErrorId(kErrorSystemFacility, 4);
// The index is at or beyond the number of reports.
inline constexpr ErrorId kIndexOutOfRange = MakeErrorId(kErrorSystemFacility, 5);
}

// The resource system of reports. A report is opened through it, made by its
// first error engine, and kept in its history (index 0 the newest) until the
// system is destroyed or the history is full, when the oldest report goes.
class ErrorSystem : public ResourceSystem {
public:
    static constexpr std::uint32_t kId = 0x10000;
    // The most reports the history keeps; a failure repeated every frame cannot
    // exhaust memory.
    static constexpr std::uint32_t kHistoryLimit = 4096;

    // An error system with the given name.
    explicit ErrorSystem(String const& name);
    ~ErrorSystem() override;

    // A report (new-error criterion) runs the open protocol; a retrieval shares a
    // stored report with resource. Null on failure. A report made while another
    // is being opened, or while the system is being destroyed, is dropped.
    ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Appends the new report to the history, then the base behaviour.
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
                  ResourceHandle* handle) override;
    // The base behaviour; after the last reference the report leaves the history.
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;

    // The report index places before the newest; ErrorSystemError::kIndexOutOfRange and
    // null when the history holds no more than index reports.
    virtual ErrorHandle* FindHandle(std::uint32_t index);

    // The number of reports in the history.
    std::uint32_t HistorySize() const { return std::uint32_t(m_history.size()); }

private:
    ResourceHandle* OpenReport(ResourceSearchCriterion const& criterion, Resource* resource);
    ResourceHandle* Retrieve(ResourceSearchCriterion const& criterion, Resource* resource);
    void DropOldest();

    BasicList<ErrorHandle*> m_history;
    std::uint32_t m_reportsInProgress = 0;
};

// Runs Initialise on the given system, or on a new ErrorSystem named "Error
// System" when given is null; null on failure (reported), deleting only what it
// made. The caller destroys the result with DestroyResourceSystem.
ErrorSystem* CreateErrorSystem(ErrorSystem* given);

}
