#include "tests/support/TestServices.h"
#include "tests/support/TestSystems.h"

#include "framework/core/ApplicationServices.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/images/ImageSystem.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/Win32StorageEngine.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

TEST(TestSystemsTest, TheChosenSystemsAreTheApplicationsWhileTheyLive)
{
    TestServices outer;
    {
        TestSystems systems;
        EXPECT_EQ(ApplicationServices::Current(), &systems);
        EXPECT_EQ(ApplicationServices::CurrentGraphicSystem(), nullptr);
        GraphicSystem* graphics = systems.AddMemoryGraphics();
        ImageSystem* images = systems.AddImages();
        StorageSystem* storage = systems.AddStorage({CreateWin32StorageEngine(nullptr)});
        ASSERT_NE(graphics, nullptr);
        ASSERT_NE(images, nullptr);
        ASSERT_NE(storage, nullptr);
        EXPECT_EQ(ApplicationServices::CurrentGraphicSystem(), graphics);
        EXPECT_EQ(ApplicationServices::CurrentImageSystem(), images);
        EXPECT_EQ(ApplicationServices::CurrentStorageSystem(), storage);
        // Without an error system of their own nothing is reported, not even to the outer one.
        EXPECT_EQ(ApplicationServices::CurrentErrorSystem(), nullptr);
    }
    // The services installed before come back, and the outer error system heard nothing.
    EXPECT_EQ(ApplicationServices::Current(), &outer);
    EXPECT_TRUE(outer.ReportsAre({}));
}

TEST(TestSystemsTest, ASystemSetByTheUserIsAnsweredAndLeftToIt)
{
    GraphicSystem* own = CreateGraphicSystem(nullptr);
    ASSERT_NE(own, nullptr);
    {
        TestServices services;
        services.SetGraphicSystem(own);
        EXPECT_EQ(ApplicationServices::CurrentGraphicSystem(), own);
    }
    // The services did not destroy it: it still answers as a system.
    EXPECT_EQ(own->Id(), GraphicSystem::kId);
    EXPECT_TRUE(DestroyResourceSystem(own));
}

}
}
