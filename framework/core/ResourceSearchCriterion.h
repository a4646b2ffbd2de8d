#pragma once

#include <cstdint>

namespace Ravo::Omk {

// What a front object asks its system for. Every family derives its own
// criterion with what its engines need; it lives on the stack of the open call.
class ResourceSearchCriterion {
public:
    // Search modes: how a system chooses among its engines.
    // Plain: the first engine whose MatchSearchCriterion accepts.
    static constexpr std::uint32_t kPlainSearch = 1;
    // Both tests, the plain one first (every mode other than 1 and 3).
    static constexpr std::uint32_t kFullSearch = 2;
    // Thorough: the first engine whose MatchSearchCriterionThorough accepts.
    static constexpr std::uint32_t kThoroughSearch = 3;

    // A criterion for the system with the given id; no engine filter.
    ResourceSearchCriterion(std::uint32_t systemId, std::uint32_t searchMode);
    virtual ~ResourceSearchCriterion();

    // The id of the only engine that may serve the criterion, or null for any engine.
    // The pointer is not owned.
    std::uint32_t const* EngineFilter() const { return m_engineFilter; }
    void SetEngineFilter(std::uint32_t const* engineId) { m_engineFilter = engineId; }

    std::uint32_t SearchMode() const { return m_searchMode; }
    std::uint32_t SystemId() const { return m_systemId; }

private:
    std::uint32_t const* m_engineFilter = nullptr;
    std::uint32_t m_searchMode;
    std::uint32_t m_systemId;
};

}
