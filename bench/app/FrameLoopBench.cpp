// The frame loop's idle pass (no frame-rate gates, nothing dirty, no cursor, headless)
// against the bare message pump that every pass begins with, and the start of the
// application up to its first present against that idle pass. Each result is the counter
// "ratio": the subject's time over the anchor's, measured in the same iterations.

#include "bench/support/Ratio.h"
#include "framework/core/Rect.h"
#include "framework/core/Win32Application.h"
#include "tests/support/ApplicationKit.h"
#include "tests/support/TemporaryDrives.h"

#include <win32/user.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>

namespace {

// The installed title on fresh drives, its registry in a runtime folder of its own.
class Title {
public:
    Title()
    {
        std::filesystem::path const c = m_drives.Add('C', "fixed");
        m_drives.AddSetting("[runtime]");
        m_drives.AddSetting("dir = " + (m_drives.Root() / "runtime").string());
        m_drives.Apply();
        if (!InstalledTitle(c).Install())
            throw std::runtime_error("the title cannot be installed");
        Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
    }

private:
    TemporaryDrives m_drives;
};

void PumpMessages()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        GetMessageA(&message, nullptr, 0, 0);
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

void BM_IdlePassAgainstBarePump(benchmark::State& state)
{
    Title const title;
    TestApplication application;
    if (!application.Initialise({})) {
        state.SkipWithError("the application does not start");
        return;
    }
    MeasureRatio(state, 1000, [] { PumpMessages(); }, [&] { application.RunFrame(); });
    application.Shutdown();
}
BENCHMARK(BM_IdlePassAgainstBarePump);

void BM_StartToFirstPresentAgainstIdlePass(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Clock::duration start {};
    Clock::duration idle {};
    for (auto _ : state) {
        Title const title;
        TestApplication application;
        auto const begin = Clock::now();
        bool const started = application.Initialise({});
        if (started) {
            // The first pass presents the whole picture.
            SpyViewport::Last()->dirty = Ravo::Omk::Rect(0, 0, 640, 480);
            application.RunFrame();
            SpyViewport::Last()->dirty = Ravo::Omk::Rect();
        }
        start += Clock::now() - begin;
        if (!started) {
            state.SkipWithError("the application does not start");
            return;
        }
        // The anchor: one idle pass, the mean of many.
        constexpr int kPasses = 1000;
        auto const idleBegin = Clock::now();
        for (int pass = 0; pass < kPasses; ++pass)
            application.RunFrame();
        idle += (Clock::now() - idleBegin) / kPasses;
        application.Shutdown();
    }
    state.counters["ratio"] = std::chrono::duration<double>(start) / std::chrono::duration<double>(idle);
}
BENCHMARK(BM_StartToFirstPresentAgainstIdlePass)->Iterations(5);

}
