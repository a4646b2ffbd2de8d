// One frame of a screen of 30 opaque controls on a 640 by 480 viewport: a number of small
// random invalidations (10, 100 or 1,000) and the Paint that draws them, against one full
// 640 by 480 Graphic::Blit into the same back picture in the same run. The counter "ratio" is
// the frame's time over the blit's; "rects" is the dirty region's size before the paint.
#include "app/display/GraphicalControl.h"
#include "app/display/GraphicalControlManager.h"
#include "bench/support/BenchGraphicServices.h"
#include "bench/support/Ratio.h"
#include "engine/Messenger.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/RasterOp.h"
#include "tests/support/MemoryGraphicEngine.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// Set-up fills a manager's root with overlapping solid controls and draws the random rectangles
// once, outside the timing. The timed part then only invalidates those stored rectangles and
// paints, so each iteration repeats the same work.
constexpr std::int32_t kWidth = 640;
constexpr std::int32_t kHeight = 480;
constexpr int kControls = 30;

// Fills its rectangle with its pixel value.
class SolidControl : public GraphicalControl {
public:
    SolidControl(String const& name, Messenger* parent, std::uint32_t pixel)
        : GraphicalControl(name, parent, nullptr)
        , m_pixel(pixel)
    {
    }
    // Fills just the clip it is handed, so the cost of a draw follows the dirty area and not the
    // control's size.
    void Draw(Rect const& clip) override { FillRect(clip, m_pixel, true, kRasterOpCopy); }
    bool HitTest(Point const&) override { return true; }

private:
    std::uint32_t m_pixel;
};

void InvalidateAndPaint(benchmark::State& state)
{
    // Declared first so that it is destroyed last, after the pictures and the manager made below.
    BenchGraphicServices services;
    PixelFormat format;
    format.SetFormat(PixelFormat::kRGB565);
    Graphic back;
    Graphic picture;
    if (!back.Create(kWidth, kHeight, &format, GraphicSystem::System, kRGBColourModel, GraphicSystem::kId)
        || !picture.Create(kWidth, kHeight, &format, GraphicSystem::System, kRGBColourModel, GraphicSystem::kId)) {
        // SkipWithError only marks the run as failed and does not leave the function, so a return
        // has to follow it.
        state.SkipWithError("the pictures could not be made");
        return;
    }
    // Recording each call would add its own cost to both sides of the ratio. The cast relies on
    // the services having made a memory picture.
    static_cast<MemoryGraphicHandle*>(back.GetGraphicHandle())->SetRecording(false);

    GraphicalControlManager manager(String("Viewport"), nullptr, nullptr);
    Messenger screen(String("Screen"), nullptr, nullptr);
    if (!manager.Init() || !screen.Init()) {
        state.SkipWithError("the manager could not be made");
        return;
    }
    manager.GetRootControl()->SetRectangle(Rect(0, 0, kWidth, kHeight));
    // The fixed seed gives every argument the same controls, and the 10 rectangles of the smallest
    // run are the first 10 of the larger ones.
    std::mt19937 random(640480);
    auto pick = [&](std::int32_t n) { return std::int32_t(random() % std::uint32_t(n)); };
    for (int n = 0; n < kControls; ++n) {
        std::string name = "C";
        name += std::to_string(n);
        auto* const control = new SolidControl(String(name.c_str()), &screen, std::uint32_t(random()));
        if (!control->Init() || !control->Attach(manager.GetRootControl(), nullptr)) {
            state.SkipWithError("a control could not be made");
            return;
        }
        std::int32_t const x = pick(kWidth - 40), y = pick(kHeight - 40);
        // Control 0 covers the viewport, so every dirty pixel has a control to draw it. The others
        // may pass the edge: x is at most 599 and the width at most 219, so right can reach 818.
        control->SetRectangle(n == 0 ? Rect(0, 0, kWidth, kHeight) : Rect(x, y, x + 20 + pick(200), y + 20 + pick(150)));
    }
    Rect bounds;
    // Paints once untimed, so that the first measured frame does not include the first drawing of
    // the whole screen.
    manager.Paint(&back, bounds);

    int const invalidations = int(state.range(0));
    std::vector<Rect> rects;
    for (int n = 0; n < invalidations; ++n) {
        std::int32_t const x = pick(kWidth), y = pick(kHeight);
        // Sides run from 1 to 24, so no rectangle is empty, though one starting at x = 639 can end
        // at 663, outside the viewport.
        rects.push_back(Rect(x, y, x + 1 + pick(24), y + 1 + pick(24)));
    }
    Point const origin;
    std::size_t dirtyRects = 0;
    MeasureRatio(
        state, [&] { back.Blit(&origin, &picture, kRasterOpCopy); },
        [&] {
            for (Rect const& rect : rects)
                manager.Invalidate(&rect);
            // Read between the invalidations and the paint, while the region still holds this
            // frame's rectangles.
            dirtyRects = manager.GetDirtyRegion().Count();
            manager.Paint(&back, bounds);
        });
    state.counters["rects"] = double(dirtyRects);
}

}

BENCHMARK(InvalidateAndPaint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
