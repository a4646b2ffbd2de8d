#pragma once
// The DirectX 6 graphic engine as the multimedia application sets it up, on a small
// headless emulated display: the platform reset, the Win32 and DirectX engine hooks,
// the exclusive main window, a graphic system with the engine, installed as the
// application's graphic system for one test.

#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectX6GraphicHandle.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "tests/support/GraphicPrinters.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace Ravo::Omk {

class DirectXTest : public ::testing::Test {
protected:
    // More display settings (lines of the "[display]" section) after the desktop's.
    explicit DirectXTest(std::string const& displaySettings = {});
    ~DirectXTest() override;

    void SetUp() override;
    void TearDown() override;

    // Creates the Graphic as a DirectDraw picture of the size and format id in the memory
    // and returns its handle; null when that failed.
    DirectX6GraphicHandle* Create(Graphic& graphic, std::uint32_t width, std::uint32_t height,
        std::uint32_t formatId = PixelFormat::kRGB565, GraphicSystem::Memory memory = GraphicSystem::Hardware);
    static DirectX6GraphicHandle* HandleOf(Graphic& graphic);
    // Opens DirectDraw on the engine, as the first open through it does.
    bool Activate();
    // The engine the system gets; a test may serve some criteria itself.
    virtual DirectX6GraphicEngine* NewEngine();

    std::string m_displaySettings;
    TestServices m_services;
    std::unique_ptr<DirectXWindow> m_mainWindow;
    GraphicSystem* m_system = nullptr;
    DirectX6GraphicEngine* m_engine = nullptr;
};

}
