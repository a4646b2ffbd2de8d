/*
 * Tests Viewport as the front for a handle that an engine makes. A small engine hands out handles
 * that store whatever settings they are given, so opening, forwarding and sharing can be followed
 * without a real window. Failures are judged by the codes reported to the fixture's services,
 * which have to be taken or cleared between steps. Events go the other way: they are sent to a
 * handle, which passes them to the hooks of the viewports attached to it.
 */
#include "framework/graphics/Viewport.h"

#include "framework/core/ResourceSystem.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicEngine.h"
#include "framework/graphics/ViewportDisplayModes.h"
#include "framework/graphics/ViewportEvent.h"
#include "framework/graphics/ViewportHandle.h"

#include "tests/support/GraphicFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// A viewport handle that takes any settings and keeps them.
class KeepingViewportHandle : public ViewportHandle {
public:
    using ViewportHandle::ViewportHandle;

    // Null settings are accepted too and leave the stored ones as they were.
    bool Configure(ViewportSettings const* settings) override
    {
        if (settings)
            Settings() = *settings;
        return true;
    }
};

// Makes KeepingViewportHandle objects whatever the criterion asks for. Its id must match the
// fixture's m_engineId, since the tests open viewports by that id.
class ViewportEngine : public GraphicEngine {
public:
    ViewportEngine()
        : GraphicEngine(0x1000020, String("Viewport Engine"))
    {
    }

    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override
    {
        return makes ? new KeepingViewportHandle(this) : nullptr;
    }

    // Cleared by a test to make NewHandle return null, which Open must turn into kOpenFailed.
    bool makes = true;
};

// A Viewport that writes down each hook it hears and answers close and paint as told.
class RecordingViewport : public Viewport {
public:
    // The log is held by reference and must outlive the viewport. Several viewports can share one
    // log, which then shows the order in which they were called.
    RecordingViewport(std::string viewportName, std::vector<std::string>& heard)
        : name(std::move(viewportName))
        , log(heard)
    {
    }

    void OnActivated() override { log.push_back(name + " activated"); }
    void OnDeactivated() override { log.push_back(name + " deactivated"); }
    // Writes false or nothing at all, so a viewport that agrees cannot undo the refusal of
    // another.
    void OnClose(bool* allow) override
    {
        log.push_back(name + " close");
        if (refusesClose)
            *allow = false;
    }
    void OnClosed() override { log.push_back(name + " closed"); }
    // Logs the right edge to show that the event's rectangle arrived. As with closing, the flag is
    // set or left alone, not reset.
    void OnPaint(Rect const* painted, bool* done) override
    {
        log.push_back(name + " paint " + std::to_string(painted->right));
        if (paints)
            *done = true;
    }
    // Called with false for the event built from (false, false); the one built from (true, true)
    // arrives at OnRestored instead.
    void OnRestore(bool success) override { log.push_back(name + (success ? " restore ok" : " restore failed")); }
    void OnRestored() override { log.push_back(name + " restoring"); }
    void OnStyleChanged() override { log.push_back(name + " style"); }

    std::string name;
    std::vector<std::string>& log;
    bool refusesClose = false;
    bool paints = false;
};

class ViewportTest : public GraphicTest {
protected:
    // A constructor cannot use the ASSERT macros, which return from the function, so a failure is
    // added by hand. AddEngine is reached only if the engine could be created.
    ViewportTest()
    {
        m_viewportEngine = new ViewportEngine;
        if (!CreateGraphicEngine(m_viewportEngine) || !m_system->AddEngine(m_viewportEngine))
            ADD_FAILURE() << "the viewport engine could not be added";
    }

    // Title, position, size and present mode differ from those of an unconfigured handle, so
    // reading them back proves that the settings arrived.
    ViewportSettings Settings() const
    {
        return ViewportSettings(String("Main Window"), Point(100, 100), false, Point(640, 480), true, false, true, true,
            false, 0, 1, 2, 1, false, true);
    }

    // Kept so that a test can switch off handle creation after the engine has joined the system.
    ViewportEngine* m_viewportEngine = nullptr;
    std::uint32_t const m_engineId = 0x1000020;
};

// These answers are not those of a fresh handle: without one the colour model is 0 rather than 1,
// and vertical sync is off rather than on.
TEST_F(ViewportTest, WithoutAHandleEveryAnswerIsFixedAndReported)
{
    Viewport viewport;
    Graphic graphic;
    ViewportDisplayModes modes;
    struct Row {
        char const* call;
        std::function<bool()> answersDefault;
    };
    // The lambdas capture the local objects by reference, so the table must not outlive them.
    Row const rows[] = {
        { "GetShowState", [&] { return viewport.GetShowState() == 6u; } },
        { "PresentMode", [&] { return viewport.PresentMode() == 1u; } },
        { "GetTitle", [&] { return viewport.GetTitle().IsEmpty(); } },
        { "GetPosition", [&] { return viewport.GetPosition() == Point(0, 0); } },
        { "GetSize", [&] { return viewport.GetSize() == Point(0, 0); } },
        { "GetWidth", [&] { return viewport.GetWidth() == 0u; } },
        { "GetDepth", [&] { return viewport.GetDepth() == 0u; } },
        { "GetColourModel", [&] { return viewport.GetColourModel() == 0u; } },
        { "GetGraphicCount", [&] { return viewport.GetGraphicCount() == 0u; } },
        { "IsFullscreen", [&] { return !viewport.IsFullscreen(); } },
        { "VerticalSync", [&] { return !viewport.VerticalSync(); } },
        { "Settings", [&] { return viewport.Settings() == nullptr; } },
        { "GetPixelFormat", [&] { return viewport.GetPixelFormat() == nullptr; } },
        { "EnumerateDisplayModes", [&] { return !viewport.EnumerateDisplayModes(modes, false); } },
        { "Flip", [&] { return !viewport.Flip(1, false); } },
        { "CopyToScreen graphic", [&] { return !viewport.CopyToScreen(graphic); } },
        { "WaitForVerticalBlank", [&] { return !viewport.WaitForVerticalBlank(true); } },
        { "Restore", [&] { return !viewport.Restore(); } },
    };
    for (Row const& row : rows) {
        EXPECT_TRUE(row.answersDefault()) << row.call;
        // Taking the reports after each call ties exactly one kNoHandle to it, so a silent call
        // cannot hide behind a noisy one.
        EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoHandle } })) << row.call;
    }
    EXPECT_FALSE(viewport.IsOpen());
}

TEST_F(ViewportTest, OpensThroughTheSystemAndForwards)
{
    Viewport viewport;
    ViewportSettings const settings = Settings();
    ASSERT_TRUE(viewport.Open(&settings, m_engineId));
    EXPECT_TRUE(viewport.IsOpen());
    EXPECT_STREQ(viewport.GetTitle().CStr(), "Main Window");
    EXPECT_EQ(viewport.GetSize(), Point(640, 480));
    EXPECT_EQ(viewport.PresentMode(), 2u);
    EXPECT_TRUE(*viewport.Settings() == settings);
    // Flipping needs a flip chain; the mode stays.
    EXPECT_FALSE(viewport.PresentMode(3));
    EXPECT_EQ(viewport.PresentMode(), 2u);
    // A Graphic without a handle is refused before the handle is asked.
    Graphic graphic;
    EXPECT_FALSE(viewport.Flip(graphic));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoHandle } }));
}

TEST_F(ViewportTest, OpenFailuresReportTheirCodes)
{
    ViewportSettings const settings = Settings();
    Viewport open;
    ASSERT_TRUE(open.Open(&settings, m_engineId));
    EXPECT_FALSE(open.Open(&settings, m_engineId));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kAlreadyOpen } }));
    // The viewport is also its own source here; that it is already open is what gets reported.
    EXPECT_FALSE(open.OpenShared(&open));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kAlreadyOpen } }));

    Viewport closed;
    Viewport sharing;
    EXPECT_FALSE(sharing.OpenShared(&closed));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoHandle } }));

    m_viewportEngine->makes = false;
    Viewport refused;
    EXPECT_FALSE(refused.Open(&settings, m_engineId));
    // Guards the call to back() below, which is undefined on an empty list.
    ASSERT_FALSE(m_services.Reports().empty());
    // Only the last report is checked, as earlier ones may come from the layers below.
    EXPECT_EQ(m_services.Reports().back().code, ResourceSystemError::kOpenFailed);
    m_services.ClearReports();

    m_services.SetGraphicSystem(nullptr);
    EXPECT_FALSE(refused.Open(&settings, m_engineId));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoSystem } }));
    // The source has a handle this time, so the missing system is the one thing left to report.
    EXPECT_FALSE(sharing.OpenShared(&open));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceSystemError::kNoSystem } }));
    // Put back while open still holds its handle, before the viewports go out of scope.
    m_services.SetGraphicSystem(m_system);
}

TEST_F(ViewportTest, EveryViewportOfAHandleHearsEachEventAndAnyRefusesAClose)
{
    std::vector<std::string> heard;
    RecordingViewport first("first", heard);
    RecordingViewport second("second", heard);
    ViewportSettings const settings = Settings();
    ASSERT_TRUE(first.Open(&settings, m_engineId));
    // Both viewports now hang on the same handle, so an event sent to it once reaches both.
    ASSERT_TRUE(second.OpenShared(&first));
    ViewportHandle* handle = first.GetViewportHandle();

    ActivateViewportEvent active(true);
    ActivateViewportEvent inactive(false);
    handle->NotifyViewports(active);
    handle->NotifyViewports(inactive);
    CloseViewportEvent allowed;
    handle->NotifyViewports(allowed);
    EXPECT_TRUE(allowed.allow);
    second.refusesClose = true;
    // A new event, so that its flag starts out allowing the close.
    CloseViewportEvent refused;
    handle->NotifyViewports(refused);
    EXPECT_FALSE(refused.allow);
    first.paints = true;
    PaintViewportEvent paint(Rect(0, 0, 32, 16));
    handle->NotifyViewports(paint);
    EXPECT_TRUE(paint.done);
    RestoreViewportEvent before(true, true);
    RestoreViewportEvent failed(false, false);
    ClosedViewportEvent closed;
    ViewportStyleChangedEvent style;
    handle->NotifyViewports(before);
    handle->NotifyViewports(failed);
    handle->NotifyViewports(style);
    handle->NotifyViewports(closed);
    // For each event the viewport that opened first hears it first. Neither second's refusal nor
    // first having painted keeps the event from the other: both closes are heard twice, and second
    // still gets its paint.
    EXPECT_EQ(heard, (std::vector<std::string>{ "first activated", "second activated", "first deactivated",
                         "second deactivated", "first close", "second close", "first close", "second close",
                         "first paint 32", "second paint 32", "first restoring", "second restoring",
                         "first restore failed", "second restore failed", "first style", "second style", "first closed",
                         "second closed" }));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST(ViewportSettingsTest, TheVerticalSyncByteAndTheTitlesCaseCount)
{
    ViewportSettings const window(String("Main Window"), Point(100, 100), false, Point(640, 480), true, false, true,
        true, false, 0, 1, 2, 1, false, true);
    ViewportSettings other = window;
    other.verticalSync = false;
    EXPECT_FALSE(other == window);
    other = window;
    // Titles are compared with regard to case, so a change of capitals alone makes the settings
    // differ.
    other.title = "main window";
    EXPECT_FALSE(other == window);
}

}
