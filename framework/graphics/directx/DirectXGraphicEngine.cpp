/*
 * Gives the DirectDraw engines a common base and its creation, with no DirectDraw object until a
 * derived class supplies one.
 */
#include "framework/graphics/directx/DirectXGraphicEngine.h"

#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"

namespace Ravo::Omk {

DirectXGraphicEngine::DirectXGraphicEngine()
    : DirectXGraphicEngine(kId, String(DefaultResourceName("DirectX Graphic Engine")))
{
}

DirectXGraphicEngine::DirectXGraphicEngine(std::uint32_t id, String const& name)
    : GraphicEngine(id, name)
{
}

IDirectDraw4* DirectXGraphicEngine::GetDirectDraw()
{
    return nullptr;
}

DirectXGraphicEngine* CreateDirectXGraphicEngine(DirectXGraphicEngine* given)
{
    // CreateOnBase is handed the base initialisation as a step, and a null from
    // CreateGraphicEngine counts as its failure.
    return CreateOnBase(given, [](DirectXGraphicEngine* engine) { return CreateGraphicEngine(engine) != nullptr; });
}

}
