#include "framework/graphics/GraphicEngine.h"

#include "framework/core/TextHelpers.h"
#include "framework/graphics/GraphicSystem.h"

namespace Ravo::Omk {

GraphicEngine::GraphicEngine(std::uint32_t id, String const& name)
    : ResourceEngine(id, name)
{
}

ResourceHandle* GraphicEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    return nullptr;
}

GraphicEngine* CreateGraphicEngine(GraphicEngine* given)
{
    GraphicEngine* engine = given ? given : new GraphicEngine(GraphicSystem::kId, String(DefaultResourceName("Graphic Engine")));
    if (CreateResourceEngine(engine))
        return engine;
    if (!given)
        delete engine;
    return nullptr;
}

}
