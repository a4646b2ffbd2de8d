#pragma once

#include "framework/core/ErrorId.h"
#include "framework/core/ResourceSearchCriterion.h"

#include <cstdint>

namespace Ravo::Omk {

class String;

// What an Error asks the error system for: a new report (code and context) or
// the retrieval of a stored one (index and where to look). Every pointer points
// into the caller's frame and is not owned.
class ErrorSearchCriterion : public ResourceSearchCriterion {
public:
    // A criterion for the error system (0x10000), plain search, no engine filter.
    explicit ErrorSearchCriterion(bool newError);
    ~ErrorSearchCriterion() override;

    // True for a report, false for a retrieval.
    bool m_newError;
    // Reports: the code, and the context text or null.
    ErrorId const* m_code = nullptr;
    String const* m_context = nullptr;
    // Retrievals: the index (0 the newest) and whether to look in the history.
    std::uint32_t const* m_index = nullptr;
    bool const* m_fromHistory = nullptr;
};

}
