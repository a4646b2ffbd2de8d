#pragma once

#include "framework/graphics/GraphicHandle.h"

#include <directx/ddraw.h>

namespace Ravo::Omk {

// The base of the pictures held in DirectDraw surfaces.
class DirectXGraphicHandle : public GraphicHandle {
public:
    explicit DirectXGraphicHandle(ResourceEngine* engine);

    // The surface (not referenced again: the caller must not release it), or null; null
    // here.
    virtual IDirectDrawSurface4* GetSurface() const;
};

}
