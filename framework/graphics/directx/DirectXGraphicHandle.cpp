/*
 * Supplies the default without a surface, which classes holding a DirectDraw surface override.
 */
#include "framework/graphics/directx/DirectXGraphicHandle.h"

namespace Ravo::Omk {

DirectXGraphicHandle::DirectXGraphicHandle(ResourceEngine* engine)
    : GraphicHandle(engine)
{
}

IDirectDrawSurface4* DirectXGraphicHandle::GetSurface() const
{
    return nullptr;
}

}
