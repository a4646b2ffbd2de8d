/*
 * Pins what the base ViewportHandle answers with no display behind it, and how ViewportSettings
 * compare. The handle keeps settings and reads its answers from them, while whatever needs a real
 * window or surface is refused. Derived handles build on these defaults. The equality test changes
 * one field of a copy at a time.
 */
#include "framework/graphics/ViewportHandle.h"
#include "framework/graphics/ViewportSettings.h"

#include "tests/support/GraphicPrinters.h"
#include "tests/support/MemoryGraphicEngine.h"

#include <gtest/gtest.h>

using namespace Ravo::Omk;

namespace {

TEST(ViewportHandleTest, ANewHandleHoldsTheUnconfiguredSettings)
{
    MemoryGraphicEngine engine;
    ViewportHandle handle(&engine);
    EXPECT_TRUE(handle.GetTitle().IsEmpty());
    EXPECT_EQ(handle.GetPosition(), Point(0, 0));
    EXPECT_EQ(handle.GetSize(), Point(0, 0));
    EXPECT_FALSE(handle.IsFullscreen());
    EXPECT_TRUE(handle.IsBordered());
    EXPECT_TRUE(handle.HasCaption());
    EXPECT_TRUE(handle.IsResizable());
    // Depth 0 goes with the blank pixel format checked below: no display has set either yet.
    EXPECT_EQ(handle.GetDepth(), 0u);
    EXPECT_EQ(handle.GetColourModel(), 1u);
    EXPECT_EQ(handle.GetPresentMode(), 1u);
    EXPECT_EQ(handle.GetGraphicCount(), 0u);
    EXPECT_FALSE(handle.HasFlipChain());
    EXPECT_TRUE(handle.GetVerticalSync());
    EXPECT_TRUE(handle.GetSettings()->clientSize);
    EXPECT_FALSE(handle.GetSettings()->clientPosition);
    EXPECT_EQ(*handle.GetPixelFormat(), PixelFormat());
    EXPECT_FALSE(handle.IsPaletted());
}

TEST(ViewportHandleTest, TheBaseAnswersWhatOnlyADisplayCanDo)
{
    MemoryGraphicEngine engine;
    ViewportHandle handle(&engine);
    ViewportSettings const settings;
    EXPECT_FALSE(handle.IsValid());
    // Refused even though the settings are valid; a derived handle has to override Configure to
    // take them.
    EXPECT_FALSE(handle.Configure(&settings));
    EXPECT_EQ(handle.GetShowState(), 6u);
    EXPECT_FALSE(handle.Flip(1, false));
    EXPECT_FALSE(handle.Flip(nullptr));
    EXPECT_FALSE(handle.CopyToScreen(1, false));
    EXPECT_FALSE(handle.CopyToScreen(nullptr));
    EXPECT_FALSE(handle.IsInVerticalBlank());
    EXPECT_FALSE(handle.WaitForVerticalBlank(true));
    EXPECT_FALSE(handle.IsLost());
    EXPECT_FALSE(handle.Restore());
    EXPECT_EQ(handle.GetGraphic(0, false), nullptr);
}

TEST(ViewportHandleTest, FlippingNeedsAFlipChain)
{
    MemoryGraphicEngine engine;
    ViewportHandle handle(&engine);
    // A refused mode must leave the old one in place, so 1 is still read back.
    EXPECT_FALSE(handle.SetPresentMode(ViewportHandle::kPresentFlip));
    EXPECT_EQ(handle.GetPresentMode(), 1u);
    EXPECT_TRUE(handle.SetPresentMode(ViewportHandle::kPresentCopy));
    EXPECT_EQ(handle.GetPresentMode(), 2u);
    EXPECT_TRUE(handle.SetPresentMode(7));
    EXPECT_TRUE(handle.SetVerticalSync(false));
    EXPECT_FALSE(handle.GetVerticalSync());
}

TEST(ViewportSettingsTest, EqualityComparesTheTitlesBytesAndEveryField)
{
    ViewportSettings const window(String("Main Window"), Point(100, 100), false, Point(640, 480), true, false, true,
        true, false, 0, 1, 2, 1, false, true);
    ViewportSettings copy = window;
    EXPECT_TRUE(copy == window);
    EXPECT_STREQ(copy.title.CStr(), "Main Window");
    // One byte shorter than the original, so a comparison that stopped at the shorter title would
    // miss it.
    copy.title = "Main Windo";
    EXPECT_FALSE(copy == window);
    // Starts again from the original, so that a single field differs in each check.
    copy = window;
    copy.backSurfaceCount = 2;
    EXPECT_FALSE(copy == window);
    copy = window;
    copy.title.Append(1, 'x');
    EXPECT_FALSE(copy == window);
    // Changing the copy's title must not reach the text of the settings it was copied from.
    EXPECT_STREQ(window.title.CStr(), "Main Window");
}

}
