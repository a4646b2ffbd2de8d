#pragma once
// A graphic system with the memory graphic engine, installed as the application's
// graphic system for one test.

#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicSystem.h"
#include "tests/support/GraphicPrinters.h"
#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Ravo::Omk {

class GraphicTest : public ::testing::Test {
protected:
    GraphicTest();
    ~GraphicTest() override;

    // Creates the Graphic as a memory picture of the size and format id (system memory,
    // RGB) and returns its handle; null when that failed.
    MemoryGraphicHandle* CreateMemory(Graphic& graphic, std::uint32_t width, std::uint32_t height,
        std::uint32_t formatId = PixelFormat::kRGB565);
    // The Graphic's handle as a memory picture, or null.
    static MemoryGraphicHandle* MemoryOf(Graphic& graphic);

    TestServices m_services;
    MemoryGraphicEngine* m_engine = nullptr;
    GraphicSystem* m_system = nullptr;
};

}
