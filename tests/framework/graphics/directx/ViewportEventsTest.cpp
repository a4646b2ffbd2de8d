/*
 * Drives viewports through window messages, using an engine whose viewport handles make a window
 * and present nothing. A test opens a viewport, triggers a platform event and calls Pump, which
 * dispatches the messages to the DirectX window; from there they reach the event handlers and the
 * viewports that share the window. The tests then read the recorded calls, the engine's restore
 * flag or the window itself. A display change only marks the loss, and the system's next update
 * does the restoring.
 */
#include "framework/graphics/GraphicSearchCriterion.h"
#include "framework/graphics/ViewportEvent.h"
#include "framework/graphics/directx/DXViewport.h"
#include "framework/graphics/directx/DirectX6ViewportHandle.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXViewportEventHandler.h"
#include "framework/graphics/directx/DirectXWindow.h"

#include "tests/support/DirectXFixture.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// A DirectDraw viewport that only makes its window: enough for the window's messages.
class WindowOnlyViewportHandle : public DirectX6ViewportHandle {
public:
    using DirectX6ViewportHandle::DirectX6ViewportHandle;

    // The settings are dereferenced unchecked, so the pointer must not be null. The window is
    // attached before it is shown, because ShowWindow sends messages synchronously and they should
    // find a handle that already has its window.
    bool Configure(ViewportSettings const* settings) override
    {
        Settings() = *settings;
        DirectXWindow* window = CreateWindow(true);
        if (!window)
            return false;
        SetWindow(window);
        ShowWindow(window->Handle(), SW_SHOW);
        return true;
    }

    // Without graphics there is nothing to present.
    void Update() override {}
};

class WindowOnlyEngine : public DirectX6GraphicEngine {
public:
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override
    {
        auto const* graphic = dynamic_cast<GraphicSearchCriterion const*>(&criterion);
        // Just viewport requests are replaced; the other requests go to the base engine, which is
        // how the last test still gets a working Graphic.
        if (graphic && graphic->kind == GraphicSearchCriterion::kViewport)
            return new WindowOnlyViewportHandle(this);
        return DirectX6GraphicEngine::NewHandle(criterion, resource);
    }
};

// A plain viewport handle of another engine.
class PlainViewportEngine : public GraphicEngine {
public:
    PlainViewportEngine()
        : GraphicEngine(0x1000030, String("Plain Viewport Engine"))
    {
    }

    // The criterion is not looked at, so this engine can serve viewport requests only. The handle
    // derives from ViewportHandle alone and has no DirectX window for a DXViewport to find.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override
    {
        struct Plain : ViewportHandle {
            using ViewportHandle::ViewportHandle;
            bool Configure(ViewportSettings const*) override { return true; }
        };
        return new Plain(this);
    }
};

// Viewports given the same vector write into one log, which is what shows the order between them.
// The vector is held by reference and must outlive the viewport.
class RecordingViewport : public DXViewport {
public:
    RecordingViewport(char const* viewportName, std::vector<std::string>& heard)
        : name(viewportName)
        , log(heard)
    {
    }

    void OnActivated() override { log.push_back(name + " activated"); }
    void OnDeactivated() override { log.push_back(name + " deactivated"); }
    void OnClose(bool* allow) override
    {
        log.push_back(name + " close");
        // A refusal only writes false and acceptance leaves the value alone, so a viewport that
        // agrees cannot undo another's refusal.
        if (refusesClose)
            *allow = false;
    }
    void OnClosed() override { log.push_back(name + " closed"); }

    std::string name;
    std::vector<std::string>& log;
    bool refusesClose = false;
};

// A handler of the display layer's kind, counting what it hears.
class CountingHandler : public DirectXViewportEventHandler {
public:
    void OnMove(int x, int y) override { ++moves; }
    int moves = 0;
};

void Pump()
{
    MSG message;
    // PM_REMOVE empties the queue and PeekMessageA returns zero once nothing is left, so the loop
    // ends instead of blocking as GetMessageA would.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

class ViewportEventsTest : public DirectXTest {
protected:
    DirectX6GraphicEngine* NewEngine() override { return new WindowOnlyEngine; }

    static ViewportSettings Windowed(char const* title)
    {
        return ViewportSettings(String(title), Point(20, 20), false, Point(64, 48), true, false, true, true, false, 0,
            1, 2, 1, false, true);
    }

    std::vector<std::string> m_heard;
};

TEST_F(ViewportEventsTest, WindowMessagesReachEveryViewportAndAnyRefusesTheClose)
{
    RecordingViewport first("first", m_heard);
    RecordingViewport second("second", m_heard);
    ViewportSettings const settings = Windowed("Viewport");
    ASSERT_TRUE(first.Open(&settings, DirectX6GraphicEngine::kId));
    ASSERT_TRUE(second.OpenShared(&first));
    HWND const window = first.GetWindowHandle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(second.GetWindowHandle(), window);
    EXPECT_EQ(first.GetDirectXWindow()->Hook(), DirectXEngineHook::Installed());
    Pump();
    m_heard.clear();

    plat::test::Focus(window, false);
    Pump();
    plat::test::Focus(window, true);
    Pump();
    EXPECT_EQ(m_heard, (std::vector<std::string>{ "first deactivated", "second deactivated", "first activated",
                           "second activated" }));

    m_heard.clear();
    second.refusesClose = true;
    plat::test::RequestClose(window);
    Pump();
    EXPECT_EQ(m_heard, (std::vector<std::string>{ "first close", "second close" }));
    EXPECT_TRUE(IsWindow(window));

    // Minimised, nothing is restored; shown again, the engine restores at its next update.
    m_engine->SetRestorePending(true);
    // The flag was set by hand above, so finding it false proves that minimising cleared it, not
    // that it was never set.
    plat::test::Minimise(window);
    Pump();
    EXPECT_FALSE(m_engine->IsRestorePending());
    plat::test::Restore(window);
    Pump();
    EXPECT_TRUE(m_engine->IsRestorePending());

    m_heard.clear();
    second.refusesClose = false;
    plat::test::RequestClose(window);
    Pump();
    EXPECT_FALSE(IsWindow(window));
    // Closing can log activation changes between the questions and the final notices, so the test
    // fixes the first two and last two entries and requires at least four, which keeps the two
    // ranges from overlapping.
    ASSERT_GE(m_heard.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(m_heard.begin(), m_heard.begin() + 2),
        (std::vector<std::string>{ "first close", "second close" }));
    EXPECT_EQ(std::vector<std::string>(m_heard.end() - 2, m_heard.end()),
        (std::vector<std::string>{ "first closed", "second closed" }));
}

TEST_F(ViewportEventsTest, AHandlerMovesFromOneViewportToAnother)
{
    DXViewport first;
    DXViewport second;
    ViewportSettings const one = Windowed("One");
    ViewportSettings const two = Windowed("Two");
    ASSERT_TRUE(first.Open(&one, DirectX6GraphicEngine::kId));
    ASSERT_TRUE(second.Open(&two, DirectX6GraphicEngine::kId));
    DirectXViewportHandle* firstHandle = first.GetDirectXViewportHandle();
    DirectXViewportHandle* secondHandle = second.GetDirectXViewportHandle();
    CountingHandler handler;
    firstHandle->AddEventHandler(&handler);
    EXPECT_TRUE(firstHandle->HasEventHandler(&handler));
    EXPECT_TRUE(first.GetDirectXWindow()->HasEventHandler(&handler));
    // A handler belongs to one viewport handle at a time. Adding it to the second also takes it
    // off the first handle and the first window, with no explicit removal.
    secondHandle->AddEventHandler(&handler);
    EXPECT_FALSE(firstHandle->HasEventHandler(&handler));
    EXPECT_TRUE(secondHandle->HasEventHandler(&handler));
    EXPECT_FALSE(first.GetDirectXWindow()->HasEventHandler(&handler));
    EXPECT_TRUE(second.GetDirectXWindow()->HasEventHandler(&handler));
    EXPECT_EQ(handler.ViewportHandle(), secondHandle);

    MoveWindow(second.GetWindowHandle(), 40, 40, 64, 48, FALSE);
    // Both windows move but the handler counts 1, since it now listens to the second only; a
    // leftover registration on the first would give 2.
    MoveWindow(first.GetWindowHandle(), 50, 50, 64, 48, FALSE);
    Pump();
    EXPECT_EQ(handler.moves, 1);
    // The viewport's own handler keeps the position of the client area.
    EXPECT_NE(second.GetPosition(), Point(20, 20));
}

TEST_F(ViewportEventsTest, ADXViewportOnAnotherKindOfHandleStaysAttachedWithoutAWindow)
{
    auto* plain = new PlainViewportEngine;
    ASSERT_TRUE(CreateGraphicEngine(plain));
    ASSERT_TRUE(m_system->AddEngine(plain));
    Viewport other;
    ViewportSettings const settings = Windowed("Other");
    ASSERT_TRUE(other.Open(&settings, 0x1000030));
    DXViewport viewport;
    // False here does not mean closed: the viewport stays attached but has no DirectX window, so
    // both window getters return null and nothing is reported.
    EXPECT_FALSE(viewport.OpenShared(&other));
    EXPECT_TRUE(viewport.IsOpen());
    EXPECT_EQ(viewport.GetDirectXWindow(), nullptr);
    EXPECT_EQ(viewport.GetWindowHandle(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

// A Graphic that counts the restore notices.
class RestoredGraphic : public Graphic {
public:
    void OnRestored(bool* handled) override { ++restored; }
    int restored = 0;
};

TEST_F(ViewportEventsTest, ADisplayChangeRestoresAndClearsTheGraphicsAtTheNextUpdate)
{
    DXViewport viewport;
    ViewportSettings const settings = Windowed("Viewport");
    ASSERT_TRUE(viewport.Open(&settings, DirectX6GraphicEngine::kId));
    Pump();
    RestoredGraphic graphic;
    ASSERT_NE(Create(graphic, 8, 8), nullptr);
    Point const at(1, 1);
    graphic.Pixel(0x1234, &at);
    // Showing the window flagged a loss; the update finds nothing lost.
    m_system->Update();
    EXPECT_FALSE(m_engine->IsRestorePending());
    EXPECT_EQ(graphic.restored, 0);

    plat::test::SimulateDisplayChange(16);
    Pump();
    EXPECT_TRUE(m_engine->IsRestorePending());
    EXPECT_TRUE(graphic.IsLost());
    m_system->Update();
    EXPECT_FALSE(m_engine->IsRestorePending());
    EXPECT_EQ(graphic.restored, 1);
    EXPECT_FALSE(graphic.IsLost());
    // Restoring brings back the surface, not its content: the 0x1234 written at (1, 1) reads as 0,
    // so an owner has to redraw.
    EXPECT_EQ(graphic.Pixel(&at), 0u);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}
