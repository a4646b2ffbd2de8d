#pragma once

#include "framework/core/Resource.h"

namespace Ravo::Omk {

// The common base of the graphic system's front objects, Graphic and Viewport: a
// fresh id and no handle.
class GraphicSystemResource : public Resource {
public:
    GraphicSystemResource();
    ~GraphicSystemResource() override;
};

}
