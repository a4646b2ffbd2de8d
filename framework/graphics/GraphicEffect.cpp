/*
 * Runs the draw routine held by an effect, refusing a null or read-only target before the routine
 * can touch any pixel.
 */
#include "framework/graphics/GraphicEffect.h"

#include "framework/graphics/GraphicHandle.h"

namespace Ravo::Omk {

GraphicEffect::GraphicEffect(GraphicHandle* target)
    : m_target(target)
{
}

GraphicEffect::~GraphicEffect() = default;

bool GraphicEffect::Draw()
{
    if (!m_target || m_target->IsReadOnly())
        return false;
    return m_draw(*this);
}

bool GraphicEffect::Failing(GraphicEffect&)
{
    return false;
}

}
