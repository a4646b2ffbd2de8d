#pragma once

#include "framework/core/ResourceEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// The base of the graphic engines; their ids are 0x100xxxx. A plain graphic engine
// makes no handles.
class GraphicEngine : public ResourceEngine {
public:
    GraphicEngine(std::uint32_t id, String const& name);

    // Null: the base makes no handles.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override;
};

// Initialises the given engine, or a new plain one (0x1000000, "Graphic Engine") when
// given is null; null on failure (reported), having deleted only an engine made here.
// The caller owns the result and adds it to the graphic system.
GraphicEngine* CreateGraphicEngine(GraphicEngine* given);

}
