/*
 * Sets up a graphic system over a memory engine for each test and hands out the memory handle
 * behind a Graphic, through which tests reach its pixels.
 */
#include "tests/support/GraphicFixture.h"

#include "framework/graphics/GraphicHandle.h"

namespace Ravo::Omk {

GraphicTest::GraphicTest()
    : m_engine(new MemoryGraphicEngine)
{
    m_system = m_services.AddMemoryGraphics(m_engine);
    // This failure is not fatal, so the test body still runs, with m_system null.
    if (!m_system)
        ADD_FAILURE() << "the test's graphic system could not be made";
}

GraphicTest::~GraphicTest() = default;

MemoryGraphicHandle* GraphicTest::CreateMemory(Graphic& graphic, std::uint32_t width, std::uint32_t height,
    std::uint32_t formatId)
{
    PixelFormat format;
    format.SetFormat(formatId);
    if (!graphic.Create(width, height, &format, GraphicSystem::System, kRGBColourModel, GraphicSystem::kId))
        return nullptr;
    return MemoryOf(graphic);
}

MemoryGraphicHandle* GraphicTest::MemoryOf(Graphic& graphic)
{
    return dynamic_cast<MemoryGraphicHandle*>(graphic.GetGraphicHandle());
}

}
