#pragma once

#include "framework/graphics/GraphicEngine.h"

#include <directx/ddraw.h>

#include <cstdint>

namespace Ravo::Omk {

// The base of the DirectDraw graphic engines (0x1000001, "DirectX Graphic Engine"); its
// id is the member of the DirectX engine's error codes. It has no DirectDraw object.
class DirectXGraphicEngine : public GraphicEngine {
public:
    static constexpr std::uint32_t kId = 0x1000001;

    DirectXGraphicEngine();

    // The engine's DirectDraw object (not referenced again), or null; null here.
    virtual IDirectDraw4* GetDirectDraw();

protected:
    DirectXGraphicEngine(std::uint32_t id, String const& name);
};

// Initialises the given engine, or a new plain one when given is null; null on failure
// (reported), having deleted only an engine made here.
DirectXGraphicEngine* CreateDirectXGraphicEngine(DirectXGraphicEngine* given);

}
