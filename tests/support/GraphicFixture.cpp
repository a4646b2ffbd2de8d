#include "tests/support/GraphicFixture.h"

#include "framework/graphics/GraphicHandle.h"

namespace Ravo::Omk {

GraphicTest::GraphicTest()
{
    m_system = CreateGraphicSystem(nullptr);
    m_engine = new MemoryGraphicEngine;
    if (!m_system || !CreateGraphicEngine(m_engine) || !m_system->AddEngine(m_engine))
        ADD_FAILURE() << "the test's graphic system could not be made";
    m_services.SetGraphicSystem(m_system);
}

GraphicTest::~GraphicTest()
{
    m_services.SetGraphicSystem(nullptr);
    if (m_system)
        DestroyResourceSystem(m_system);
}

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
