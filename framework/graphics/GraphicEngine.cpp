/*
 * Supplies the plain graphic engine, which answers each handle request with null, and creates
 * engines through the shared CreateOnBase helper under the graphic system's id and a default name.
 */
#include "framework/graphics/GraphicEngine.h"

#include "framework/core/ResourceCreation.h"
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
    return CreateOnBase(given, CreateResourceEngine, GraphicSystem::kId, String(DefaultResourceName("Graphic Engine")));
}

}
