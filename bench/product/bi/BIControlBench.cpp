// A building-instruction player's tick against the tick of the movie control it plays in.
// The started application shows one screen with a movie control and a player, both of 320 by
// 240 on the same generated movie of 15 frames, played over and over with the virtual clock
// moved on a frame each iteration. The anchor is the movie control's own tick and the
// painting of its area; the subject is the player's tick (its movie display's tick, the
// instruction's poll and the messages of what changed, which ten "OnMessage" rules of the
// screen take) and the painting of its area. The counter "ratio" is the subject's time over
// the anchor's, measured in the same iterations.

#include "app/display/MessengerViewport.h"
#include "bench/support/Ratio.h"
#include "controls/MovieControl.h"
#include "framework/core/Rect.h"
#include "framework/core/Win32Application.h"
#include "framework/media/MovieController.h"
#include "product/bi/BIControl.h"
#include "tests/support/ApplicationKit.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

constexpr char kStartLines[] = "Control = Movie\r\nControl = Player\r\n"
                               "OnMessage = StepPosition(Player), SetVar(Position(Seen), 1)\r\n"
                               "OnMessage = AtStepEnd(Player), SetVar(End(Seen), 1)\r\n"
                               "OnMessage = BIPosition(Player), SetVar(Step(Seen), 1)\r\n"
                               "OnMessage = EnablePlay(Player), SetVar(Play(Seen), 1)\r\n"
                               "OnMessage = DisablePlay(Player), SetVar(Play(Seen), 0)\r\n"
                               "OnMessage = EnableFwd(Player), SetVar(Fwd(Seen), 1)\r\n"
                               "OnMessage = DisableFwd(Player), SetVar(Fwd(Seen), 0)\r\n"
                               "OnMessage = EnableRwd(Player), SetVar(Rwd(Seen), 1)\r\n"
                               "OnMessage = EnableNext(Player), SetVar(Next(Seen), 1)\r\n"
                               "OnMessage = EnablePrev(Player), SetVar(Prev(Seen), 1)\r\n";

constexpr char kSections[] = "[Movie]\r\nClass = MovieControl\r\nPosition = 0, 0\r\nSize = 320, 240\r\n"
                             "Movie = green320x240.mov\r\n\r\n"
                             "[Player]\r\nClass = BIControl\r\nPosition = 320, 0\r\nSize = 320, 240\r\n"
                             "SharedPath = Instructions\r\nLoadScript = 0001-0000-0000-0043\r\n\r\n";

// The installed title with the screen, on fresh drives and the virtual clock.
class Title {
public:
    Title()
    {
        plat::test::UseVirtualClock(true);
        std::filesystem::path const c = m_drives.Add('C', "fixed");
        m_drives.AddSetting("[runtime]");
        m_drives.AddSetting("dir = " + (m_drives.Root() / "runtime").string());
        m_drives.AddSetting("[display]");
        m_drives.AddSetting("desktop = 1024x768x32");
        m_drives.Apply();
        plat::test::UseVirtualClock(true);
        InstalledTitle const title(c);
        if (!title.Install())
            throw std::runtime_error("the title cannot be installed");
        title.WriteConfig("SearchPath = (HD)\r\n", kStartLines, "Class = Viewport\r\nTitle = Vorlund\r\nSize = 640, 480\r\n",
            kSections);
        std::filesystem::copy_file(std::filesystem::path(VORLUND_MOVIE_MEDIA) / "green320x240.mov",
            title.game / "green320x240.mov");
        std::filesystem::create_directories(c / "Shared" / "Instructions");
        std::ofstream(c / "Shared" / "Instructions" / "0001-0000-0000-0043")
            << "RavoModule 1001 0103 \"Bench\" [\"two steps\"] {\"\" \"green320x240.mov\" \"\" \"\",\n"
               "\"\" \"green320x240.mov\" \"\" \"\"}\n";
        Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
    }

private:
    TemporaryDrives m_drives;
};

template <class T>
T* FindControl(GraphicalControl* root)
{
    for (GraphicalControl* child = root->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (auto* const control = dynamic_cast<T*>(child))
            return control;
    }
    return nullptr;
}

// One tick of the control on a movie that plays on: the clock a frame on, the movie played
// again from its beginning once it is at its end, the controller's idle, the tick, the
// painting of what it made dirty.
template <class Restart, class Tick>
void TickPlaying(MessengerViewport& viewport, Ravo::Omk::MovieController& controller, Restart&& restart, Tick&& tick)
{
    plat::test::AdvanceClock(std::chrono::milliseconds(67));
    if (controller.IsAtEnd())
        restart();
    controller.Idle();
    tick();
    Ravo::Omk::Rect painted;
    viewport.Paint(viewport.GetBackGraphic(), painted);
}

void BM_PlayerTickAgainstMovieControlTick(benchmark::State& state)
{
    Title const title;
    TestApplication application;
    if (!application.Initialise({})) {
        state.SkipWithError("the application does not start");
        return;
    }
    auto* const viewport = dynamic_cast<MessengerViewport*>(application.GetViewport());
    MovieControl* const movie = viewport ? FindControl<MovieControl>(viewport->GetRootControl()) : nullptr;
    BIControl* const player = viewport ? FindControl<BIControl>(viewport->GetRootControl()) : nullptr;
    if (movie == nullptr || player == nullptr || player->GetInstruction() == nullptr || movie->GetController() == nullptr
        || player->GetMovieDisplay()->GetController() == nullptr) {
        state.SkipWithError("the screen is not made");
        application.Shutdown();
        return;
    }
    movie->Play(true, false);
    player->GetInstruction()->Play();
    MeasureRatio(
        state, 100,
        [&] {
            TickPlaying(*viewport, *movie->GetController(), [&] { movie->Play(true, false); }, [&] { movie->Tick(); });
        },
        [&] {
            TickPlaying(*viewport, *player->GetMovieDisplay()->GetController(),
                [&] { player->GetInstruction()->Play(); }, [&] { player->Tick(); });
        });
    application.Shutdown();
}
BENCHMARK(BM_PlayerTickAgainstMovieControlTick);

}
