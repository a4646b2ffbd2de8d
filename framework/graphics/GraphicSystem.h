#pragma once

#include "framework/core/ResourceSystem.h"

#include <cstdint>

namespace Ravo::Omk {

// The resource system of pictures and viewports (id 0x1000000, "Graphic System"). It
// checks that the engine made the kind of handle the criterion asked for, shares the
// graphics of a viewport, configures new viewports, and keeps each handle's list of
// attached front objects.
class GraphicSystem : public ResourceSystem {
public:
    // Where a surface lives.
    enum Memory : std::uint32_t {
        // Not given.
        NoMemory = 0,
        // Video memory on the card.
        Hardware = 1,
        // Video memory outside the card, reached through the bus.
        Accelerated = 2,
        // Main memory.
        System = 3,
    };

    // The family's id, also the engine id that stands for any graphic engine.
    static constexpr std::uint32_t kId = 0x1000000;

    GraphicSystem();

    // Opens a graphic or a viewport for the criterion. A graphic of a viewport that
    // exists already is shared. Null on failure (reported): GraphicSystemError::
    // kNotGraphicCriterion, kUnknownCriterionKind, kWrongHandleClass and
    // kGraphicIndexTooHigh, ResourceSystemError::kOpenFailed when no engine gave a handle;
    // a viewport whose
    // configuration fails is closed again without a report of the system's own.
    ResourceHandle* Open(ResourceSearchCriterion const& criterion, Resource* resource) override;
    // Appends a Graphic to its graphic handle's list, then the base step.
    bool PostOpen(ResourceSearchCriterion const& criterion, ResourceEngine* engine, Resource* resource,
        ResourceHandle* handle) override;
    // Appends a Graphic to the shared graphic handle's list, then the base step.
    bool PostReopen(ResourceHandle* handle, ResourceEngine* engine, Resource* resource, ResourceHandle* newHandle) override;
    // Takes every entry of the front object off the handle's list, then the base step.
    bool PreClose(ResourceHandle* handle, ResourceEngine* engine, Resource* resource) override;

    // Has no effect.
    virtual void Reserved();
};

// Initialises the given system, or a new one when given is null; null on failure
// (reported), having deleted only a system made here. The caller owns the result.
GraphicSystem* CreateGraphicSystem(GraphicSystem* given);

}
