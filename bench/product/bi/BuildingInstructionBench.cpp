// Building instructions played in a movie control on the virtual clock, the movies found in
// a folder of drive C: through a file finder that keeps what it found, as the application's
// does. Next on a four-step instruction (the next step's movie found, opened, attached and its
// first frame shown) is measured against opening, attaching and drawing the same files with
// Movie and MovieController directly (copies of the files, so that none is shared with the
// control's open movie), and against the movie control's own change of movie
// (ClearMovie, SetMovie, AttachMovie), which shows what the instruction adds. RwdFast(25),
// every frame shown on the way and decoded afresh, is measured against 25 steps back and
// draws of the controller, on a movie whose every frame is a key frame and one with a key
// frame every 12 frames.

#include "bench/support/BenchDrive.h"
#include "bench/support/Ratio.h"
#include "controls/ImageControl.h"
#include "controls/MovieControl.h"
#include "engine/Fragment.h"
#include "engine/FragmentStream.h"
#include "framework/media/Movie.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieSystem.h"
#include "framework/storage/Path.h"
#include "framework/storage/Win32StorageEngine.h"
#include "product/bi/BuildingInstruction.h"
#include "product/bi/MovieControlStepDisplay.h"
#include "tests/engine/TestMessengerApplication.h"
#include "tests/support/MovieServicesHook.h"
#include "tests/support/TestSystems.h"

#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Ravo::Omk;

constexpr char kFolder[] = "HD0:/Alpha/Bravo/Charlie/Delta";
constexpr char kIdent[] = "0001-0000-0000-0001";
// The bound of the movie services' cache of decoded frames after a reset.
constexpr std::size_t kFrameCacheLimit = std::size_t(64) << 20;

// The storage system on the drives of the layer, the graphic system on the tests' memory
// engine and the movie system with the movie services' engine; no error system.
class InstructionServices : public TestSystems {
public:
    InstructionServices()
    {
        AddStorage({ CreateWin32StorageEngine(nullptr) });
        AddMemoryGraphics();
        AddMovies();
    }
};

// The tests' finder keeping what it found under the name, as the application's does.
class FindingApplication : public TestMessengerApplication {
public:
    bool FindFile(Fragment const& name, Path& path) override
    {
        std::string const text(name.Text().ToString().CStr());
        auto found = m_found.find(text);
        if (found == m_found.end()) {
            Path looked;
            if (!TestMessengerApplication::FindFile(name, looked))
                return false;
            found = m_found.emplace(text, looked).first;
        }
        path = found->second;
        return true;
    }

    // Forgets what was found, before the storage system goes.
    void Forget() { m_found.clear(); }

private:
    std::map<std::string, Path> m_found;
};

// The movie services' hook, the files copied beside the drive's file, an
// application whose finder looks there, and the player's movie control with its element
// display.
class Player {
public:
    explicit Player(std::vector<std::string> const& movies)
    {
        for (std::string const& movie : movies)
            m_ready = m_ready && !m_drive.CopyIn(std::filesystem::path(VORLUND_MOVIE_MEDIA) / movie, movie).empty();
        std::string file = "RavoModule 1001 0103 \"Bench\" [\"steps\"] {";
        for (std::size_t i = 0; i < movies.size(); ++i)
            file += (i == 0 ? "\"\" \"" : ", \"\" \"") + movies[i] + "\" \"\" \"\"";
        std::ofstream(m_drive.File().parent_path() / kIdent) << file << "}";
        plat::test::UseVirtualClock();
        m_hook = std::make_unique<MovieServicesHook>("BuildingInstructionBench");
        m_services = std::make_unique<InstructionServices>();
        m_application.SetFolder("", kFolder);
        m_ready = m_ready && m_hook->Started() && m_control.Init() && m_folder.Parse(String(kFolder));
    }

    ~Player()
    {
        m_instruction.reset();
        m_display.reset();
        m_control.Clear();
        m_folder = Path();
        m_application.Forget();
        m_services.reset();
        m_hook.reset();
    }

    // A new instruction of the files, loaded; null when it does not load.
    BuildingInstruction* Load()
    {
        if (!m_ready)
            return nullptr;
        m_instruction.reset();
        m_control.Clear();
        m_display = std::make_unique<MovieControlStepDisplay>(m_control);
        m_instruction = std::make_unique<BuildingInstruction>(String(kIdent), m_display.get(), &m_elementDisplay, &m_state);
        if (!m_instruction->Load(m_folder, String(), String(), String(), Point(64, 48)))
            m_instruction.reset();
        return m_instruction.get();
    }

    // Copies the movie under the name and gives the file that the finder gives for it;
    // false when it cannot be copied or found.
    bool FindCopy(std::string const& movie, std::string const& name, Path& path)
    {
        return !m_drive.CopyIn(std::filesystem::path(VORLUND_MOVIE_MEDIA) / movie, name).empty()
            && m_application.FindFile(Fragment(String(name.c_str())), path);
    }

    MovieController* Controller() { return m_control.GetController(); }
    MovieControl& Control() { return m_control; }

private:
    BenchDrive m_drive;
    std::unique_ptr<MovieServicesHook> m_hook;
    bool m_ready = true;
    std::unique_ptr<InstructionServices> m_services;
    FindingApplication m_application;
    Path m_folder;
    MovieControl m_control { String("BuildDisplay"), nullptr, nullptr };
    ImageControl m_elementDisplay { String("ElementDisplay"), nullptr, nullptr };
    ElementDisplayState m_state;
    std::unique_ptr<MovieControlStepDisplay> m_display;
    std::unique_ptr<BuildingInstruction> m_instruction;
};

// The anchors of Next: the files opened, attached and drawn directly, or changed by the
// movie control's own operations.
enum class NextAnchor { kDirect, kMovieControl };

void MeasureNext(benchmark::State& state, NextAnchor anchor)
{
    std::vector<std::string> const movies { "step1.mov", "step2.mov", "step3.mov", "step4.mov" };
    Player player(movies);
    BuildingInstruction* const instruction = player.Load();
    if (instruction == nullptr || instruction->GetLength() != 4) {
        state.SkipWithError("the instruction does not load");
        return;
    }
    std::vector<Path> paths(movies.size());
    std::vector<BasicVector<Fragment>> names;
    for (std::size_t i = 0; i < movies.size(); ++i) {
        // Copies, so that the anchor's first movie is not the one that the control holds
        // (which it would share rather than open).
        if (!player.FindCopy(movies[i], "anchor-" + movies[i], paths[i])) {
            state.SkipWithError("the copies of the files are not found");
            return;
        }
        names.emplace_back();
        names.back().push_back(Fragment(String(movies[i].c_str())));
    }
    MovieController* const controller = player.Controller();
    // Four step loads: three times Next, then back to the first step.
    auto const direct = [&] {
        for (Path const& path : paths) {
            Movie movie;
            // Drawn as the control draws a frame: with the controller active.
            if (movie.Open(path, false, true, MovieSystem::kId) && controller->AttachMovie(&movie, true)) {
                controller->SetActive(true);
                controller->Idle();
                controller->SetActive(false);
                controller->DetachMovie();
            }
        }
    };
    auto const changes = [&] {
        MovieControl& control = player.Control();
        for (BasicVector<Fragment> const& name : names) {
            FragmentStream stream(name);
            control.ClearMovie();
            control.SetMovie(stream);
            control.AttachMovie();
        }
    };
    auto const steps = [&] {
        instruction->Next();
        instruction->Next();
        instruction->Next();
        instruction->PrevFast(3);
    };
    steps();
    if (instruction->GetPosition() != 1 || instruction->GetStepLength() != 8) {
        state.SkipWithError("the steps do not load");
        return;
    }
    if (anchor == NextAnchor::kDirect)
        MeasureRatio(state, direct, steps);
    else
        MeasureRatio(state, changes, steps);
}

void NextStep(benchmark::State& state)
{
    MeasureNext(state, NextAnchor::kDirect);
}

// What the instruction adds to the movie control's own change of movie.
void NextStepOverTheMovieControlsChange(benchmark::State& state)
{
    MeasureNext(state, NextAnchor::kMovieControl);
}

void RewindFast(benchmark::State& state, char const* movie)
{
    Player player({ movie });
    BuildingInstruction* const instruction = player.Load();
    if (instruction == nullptr || instruction->GetStepLength() < 26) {
        state.SkipWithError("the movie does not load");
        return;
    }
    MovieController* const controller = player.Controller();
    // Drawn as the control draws a frame: with the controller active.
    auto const direct = [&] {
        controller->SetActive(true);
        controller->GoToEnd();
        controller->Idle();
        for (int frame = 0; frame < 25; ++frame) {
            controller->StepBackward();
            controller->Idle();
        }
        controller->SetActive(false);
    };
    std::uint32_t const end = instruction->GetStepLength();
    auto const rewind = [&] {
        instruction->PositionStep(end);
        instruction->RwdFast(25);
    };
    rewind();
    if (instruction->GetStepPosition() != end - 25) {
        state.SkipWithError("the rewind stops elsewhere");
        return;
    }
    // Every frame decoded afresh, as in a first rewind: no decoded frames kept between runs.
    plat::test::SetMovieFrameCacheLimit(0);
    MeasureRatio(state, direct, rewind);
    plat::test::SetMovieFrameCacheLimit(kFrameCacheLimit);
}

void RwdFastEveryFrameAKeyFrame(benchmark::State& state)
{
    RewindFast(state, "mjpeg.mov");
}

void RwdFastKeyFrameEvery12(benchmark::State& state)
{
    RewindFast(state, "gop-mpeg4.mov");
}

}

BENCHMARK(NextStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(NextStepOverTheMovieControlsChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RwdFastEveryFrameAKeyFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(RwdFastKeyFrameEvery12)->Unit(benchmark::kMillisecond)->MinTime(2.0);
