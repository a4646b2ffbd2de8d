/*
 * Dispatches events to Graphics; the restored event lends its own flag, so answers accumulate.
 */
#include "framework/graphics/GraphicEvent.h"

#include "framework/graphics/Graphic.h"

namespace Ravo::Omk {

GraphicEvent::~GraphicEvent() = default;

void GraphicEvent::Dispatch(Graphic* graphic)
{
}

void RestoredGraphicEvent::Dispatch(Graphic* graphic)
{
    graphic->OnRestored(&handled);
}

}
