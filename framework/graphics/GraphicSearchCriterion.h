#pragma once

#include "framework/core/ResourceSearchCriterion.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"

#include <cstdint>

namespace Ravo::Omk {

class ResourceHandle;
class ViewportHandle;
struct ViewportSettings;

// What a Graphic or a Viewport asks the graphic system for. Every field after the kind
// points at a value on the caller's stack, or is null when the value is not given.
class GraphicSearchCriterion : public ResourceSearchCriterion {
public:
    // Kinds.
    static constexpr std::uint32_t kGraphic = 1;
    static constexpr std::uint32_t kViewport = 2;

    // A criterion of the kind for the graphic system in plain search mode, nothing given.
    explicit GraphicSearchCriterion(std::uint32_t criterionKind);

    std::uint32_t kind;
    std::uint32_t const* width = nullptr;
    std::uint32_t const* height = nullptr;
    // The depth code, used when no pixel format is given.
    std::uint32_t const* depth = nullptr;
    PixelFormat::AlphaInfo const* alphaInfo = nullptr;
    std::uint32_t const* colourModel = nullptr;
    GraphicSystem::Memory const* memory = nullptr;
    PixelFormat const* pixelFormat = nullptr;
    // An open graphic or viewport handle whose engine, size, format, colour model and
    // memory a new graphic copies where nothing else is given.
    ResourceHandle* source = nullptr;
    // The caller's pixel memory, which the graphic uses and does not own.
    void* const* bits = nullptr;
    // Bytes from one row to the next; negative when the rows run towards lower addresses.
    std::int32_t const* pitch = nullptr;
    // A viewport whose graphic graphicIndex is wanted (0 the front surface).
    ViewportHandle* viewport = nullptr;
    std::uint32_t const* graphicIndex = nullptr;
    // The viewport's second set of graphics.
    bool const* alternate = nullptr;
    // The window and display wanted by a viewport.
    ViewportSettings const* settings = nullptr;
};

}
