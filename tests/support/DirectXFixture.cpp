/*
 * Builds the graphic stack from the bottom up for each test: platform, hooks, main window, graphic
 * system, engine. Each step is asserted, so SetUp stops at the first that fails. TearDown runs
 * even then, and takes down in reverse order whatever was made, which is why it checks each part.
 * Create and HandleOf give tests the engine's own handle behind a Graphic.
 */
#include "tests/support/DirectXFixture.h"

#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/directx/DirectXEngineHook.h"

#include <plat/test.h>

namespace Ravo::Omk {

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x400000);

}

DirectXTest::DirectXTest(std::string const& displaySettings)
    : m_displaySettings(displaySettings)
{
}

DirectXTest::~DirectXTest() = default;

void DirectXTest::SetUp()
{
    plat::test::Reset("[display]\ndesktop = 320x240x32\n" + m_displaySettings);
    ASSERT_TRUE(Win32EngineHook::Install(kInstance));
    ASSERT_TRUE(Win32EngineHook::RegisterWindowClass(
        String(Win32EngineHook::kWindowClassName), 0, nullptr, nullptr, nullptr, nullptr, String()));
    ASSERT_TRUE(CreateDirectXEngineHook(kInstance));
    m_mainWindow = std::make_unique<DirectXWindow>();
    m_mainWindow->SetExclusive(true);
    ASSERT_TRUE(m_mainWindow->Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_POPUP,
        nullptr, nullptr, true, true));
    m_system = CreateGraphicSystem(nullptr);
    ASSERT_NE(m_system, nullptr);
    // The call is made here and not in the constructor, where an override in a derived test would
    // not be reached yet.
    m_engine = NewEngine();
    ASSERT_EQ(CreateDirectX6GraphicEngine(m_engine), m_engine);
    ASSERT_NE(m_engine, nullptr);
    ASSERT_TRUE(m_system->AddEngine(m_engine));
    m_services.SetGraphicSystem(m_system);
    // Reports made during the setup are dropped, so a test finds only its own.
    m_services.ClearReports();
}

void DirectXTest::TearDown()
{
    // The services let go of the system before it is destroyed, so they never hold a dead pointer.
    m_services.SetGraphicSystem(nullptr);
    if (m_system)
        DestroyResourceSystem(m_system);
    m_system = nullptr;
    m_engine = nullptr;
    m_mainWindow.reset();
    if (DirectXEngineHook::Installed())
        DestroyDirectXEngineHook();
    if (Win32EngineHook::Installed())
        Win32EngineHook::Uninstall();
}

DirectX6GraphicEngine* DirectXTest::NewEngine()
{
    return new DirectX6GraphicEngine;
}

bool DirectXTest::Activate()
{
    // An engine already active is not activated again.
    return m_engine->IsActive() || m_engine->Activate();
}

DirectX6GraphicHandle* DirectXTest::Create(Graphic& graphic, std::uint32_t width, std::uint32_t height,
    std::uint32_t formatId, GraphicSystem::Memory memory)
{
    PixelFormat format;
    format.SetFormat(formatId);
    if (!graphic.Create(width, height, &format, memory, kRGBColourModel, DirectX6GraphicEngine::kId))
        return nullptr;
    return HandleOf(graphic);
}

DirectX6GraphicHandle* DirectXTest::HandleOf(Graphic& graphic)
{
    // Null also when the graphic's handle belongs to another engine's type.
    return dynamic_cast<DirectX6GraphicHandle*>(graphic.GetGraphicHandle());
}

}
