// The demo title as a person meets it, in three measures, each the counter "ratio":
//
// - StartToFirstFrame: the main program started on the demo title (headless, on the virtual
//   clock) until its first frame, then ended by the close that its run asks for at its second
//   pump, against starting and ending a program on the layer that opens one empty window and
//   ends (the window holder), by turns in the same iterations. Cold: each start on a fresh copy
//   of the title and its state; warm: the same copy started again.
// - ScreenEntry/<screen>: the pass of the started application that enters one of the title's
//   screens from the menu (the menu from the robots screen; the intro and the good-bye screen,
//   which cannot be entered again, are not measured), against decoding the pictures that the
//   screen's script names through the image system into the display's format. Cold: the
//   bitmap cache has forgotten them; warm: the screen was entered before.
// - BusyMenu: the CPU time of one frame of the menu while its background fades, its panels
//   slide, its music plays, the pointer moves over the tiles and the help button and the
//   software cursor follows, over the frame's period of 40 ms (the menu entered again every 25
//   frames).

#include "app/display/BitmapCache.h"
#include "app/display/MessengerViewport.h"
#include "bench/support/PictureDecodes.h"
#include "engine/Fragment.h"
#include "engine/FragmentParser.h"
#include "engine/MessengerState.h"
#include "engine/MessengerStateGraph.h"
#include "framework/core/State.h"
#include "framework/core/StateGraph.h"
#include "framework/core/Win32Application.h"
#include "framework/storage/Path.h"
#include "tests/support/ApplicationKit.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/user.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Ravo::Omk::String;

fs::path const kSource = VORLUND_SOURCE_DIR;
// The period of the title's frames (its MaxGraphFPS and MaxDrawFPS of 50 allow one in 20 ms).
constexpr std::chrono::milliseconds kFramePeriod(40);
fs::path const kBin = VORLUND_BIN_DIR;

// Runs a program with its arguments and the environment given on top of this one's, waits
// for its end and gives its exit code (-1 when it does not start or ends by a signal).
int RunProgram(std::vector<std::string> arguments, std::vector<std::string> const& variables = {},
    fs::path const& folder = {})
{
    std::vector<std::string> environment = variables;
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.emplace_back(*entry);
    auto const pointers = [](std::vector<std::string>& texts) {
        std::vector<char*> list;
        for (auto& text : texts)
            list.push_back(text.data());
        list.push_back(nullptr);
        return list;
    };
    auto argv = pointers(arguments);
    auto envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int const started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

void Append(fs::path const& file, std::string const& text)
{
    std::ofstream(file, std::ios::app) << text;
}

// The demo's media, made once by its script.
fs::path const& Media()
{
    static fs::path const media = [] {
        fs::path const folder = fs::temp_directory_path() / ("vorlund-bench-media-" + std::to_string(getpid()));
        if (RunProgram({ (kSource / "demo" / "make-media").string(), folder.string() }) != 0)
            throw std::runtime_error("the demo's media cannot be made");
        return folder;
    }();
    return media;
}

// A copy of the demo title with its media and the state of a run (demo/make-state), whose
// settings add the headless run that ends at the program's second pump.
class TitleCopy {
public:
    TitleCopy()
        : m_root(fs::temp_directory_path() / ("vorlund-bench-title-" + std::to_string(getpid()) + "-" + std::to_string(++s_made)))
    {
        fs::create_directories(m_root);
        for (char const* part : { "Installed", "Disc", "platform.ini" })
            fs::copy(kSource / "demo" / part, m_root / part, fs::copy_options::recursive);
        fs::create_directories(m_root / "Installed" / "Media");
        fs::copy(Media(), m_root / "Installed" / "Media", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        if (RunProgram({ (kSource / "demo" / "make-state").string(), m_root.string(), (m_root / "State").string(), kBin.string() })
            != 0)
            throw std::runtime_error("the demo's state cannot be made");
        Append(Settings(), "\n[display]\nbackend = headless\n[clock]\nvirtual = true\n[run]\nlength_ms = 1\n");
    }
    ~TitleCopy() { fs::remove_all(m_root); }

    fs::path Settings() const { return m_root / "State" / "platform.ini"; }

    // The main program on the title until it ends; false unless it ended with exit code 0.
    bool Play() const
    {
        return RunProgram({ (kBin / "Vorlund").string() }, { "VORLUND_PLATFORM=" + Settings().string() }, m_root) == 0;
    }

private:
    static inline int s_made = 0;
    fs::path m_root;
};

// The window holder on a drive of its own, which opens its window and ends at once.
class EmptyWindowProgram {
public:
    EmptyWindowProgram()
    {
        fs::path const programs = m_drives.Add('P', "fixed");
        fs::copy_file(kBin / "standin_window", programs / "holder.exe");
        std::ofstream(programs / "holder.exe.standin") << "title=Empty\r\ntimeout=0\r\n";
        m_drives.AddSetting("[display]\nbackend = headless\n[runtime]\ndir = " + (m_drives.Root() / "runtime").string());
        fs::create_directories(m_drives.Root() / "runtime");
        fs::permissions(m_drives.Root() / "runtime", fs::perms::owner_all);
        m_settings = m_drives.Root() / "holder.ini";
        std::ofstream(m_settings) << m_drives.SettingsText();
        m_program = programs / "holder.exe";
    }

    bool Run() const { return RunProgram({ m_program.string() }, { "VORLUND_PLATFORM=" + m_settings.string() }) == 0; }

private:
    TemporaryDrives m_drives;
    fs::path m_settings;
    fs::path m_program;
};

void StartToFirstFrame(benchmark::State& state, bool warm)
{
    EmptyWindowProgram const anchor;
    std::unique_ptr<TitleCopy> title = std::make_unique<TitleCopy>();
    if (warm && !title->Play()) {
        state.SkipWithError("the title does not play");
        return;
    }
    Clock::duration anchorTime {};
    Clock::duration subjectTime {};
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            title = std::make_unique<TitleCopy>();
            state.ResumeTiming();
        }
        auto const anchorStart = Clock::now();
        bool const ran = anchor.Run();
        auto const subjectStart = Clock::now();
        bool const played = title->Play();
        subjectTime += Clock::now() - subjectStart;
        anchorTime += subjectStart - anchorStart;
        if (!ran || !played) {
            state.SkipWithError(ran ? "the title does not play" : "the empty window's program fails");
            return;
        }
    }
    state.counters["ratio"] = std::chrono::duration<double>(subjectTime) / std::chrono::duration<double>(anchorTime);
}

// The demo title installed on drive C: of the tests' kit, started in this process with the
// real viewport on the headless display, the virtual clock and the shell's calls recorded.
class StartedTitle {
public:
    StartedTitle()
    {
        fs::path const c = m_drives.Add('C', "fixed");
        m_drives.AddSetting("[runtime]");
        m_drives.AddSetting("dir = " + (m_drives.Root() / "runtime").string());
        m_drives.Apply();
        plat::test::UseVirtualClock();
        InstalledTitle const installed(c);
        if (!installed.Install())
            throw std::runtime_error("the title cannot be installed");
        fs::copy(kSource / "demo" / "Installed", installed.game,
            fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Where the help screen opens it: the demo's game folder is the drive's root.
        fs::copy_file(kSource / "demo" / "Installed" / "readme.txt", c / "readme.txt");
        // The building instructions, in the shared folder.
        fs::copy(kSource / "demo" / "Installed" / "Shared", c / "Shared",
            fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::create_directories(installed.game / "Media");
        fs::copy(Media(), installed.game / "Media", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        m_scripts = installed.game / "Scripts";
        Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
        if (!m_application.Initialise({}))
            throw std::runtime_error("the application does not start");
        m_application.RunFrame();
        // Past the intro, as its skip does, and past the login, a player logged in as its OK
        // does, so that the menu greets the player.
        Progress(0);
        LogIn();
        Progress(1);
        m_menu = m_application.MainGraph()->CurrentState();
    }
    ~StartedTitle() { m_application.Shutdown(); }

    // One pass after the event of the current screen, as its Progress does, a frame's period
    // after the last pass, so that the title's frame-rate gates let the graph and the drawing
    // run (the virtual clock's move takes no time).
    void Progress(int event)
    {
        Ravo::Omk::StateGraph* const graph = m_application.MainGraph();
        graph->Signal(graph->CurrentState(), MessengerStateGraph::kEventKeyOffset + event);
        plat::test::AdvanceClock(kFramePeriod);
        m_application.RunFrame();
    }

    // Logs the player "Player" in through the login screen's accounts, as its OK does.
    void LogIn()
    {
        auto* const login = dynamic_cast<MessengerState*>(m_application.MainGraph()->CurrentState());
        Messenger* const users = login != nullptr ? login->FindMessenger(String("Users")) : nullptr;
        Ravo::Omk::BasicVector<Fragment> message;
        if (users == nullptr
            || !m_application.GetVariables().SetValue(String("Login"), String("Name"),
                String("Player"))
            || !ParseFragments(String("SetUserVar(Name(Login))"), message)
            || !users->HandleMessage(message.front(), login) || m_application.GetUserSettings() == nullptr)
            throw std::runtime_error("no player logs in");
    }

    bool OnMenu() const { return m_application.MainGraph()->CurrentState() == m_menu; }

    // The paths of the pictures that the screen's script names.
    std::vector<Ravo::Omk::Path> PicturesOf(std::string const& screen)
    {
        std::ifstream script(m_scripts / (screen + ".ini"));
        std::string const text((std::istreambuf_iterator<char>(script)), std::istreambuf_iterator<char>());
        std::regex const picture("[A-Za-z0-9_]+\\.bmp");
        std::set<std::string> names;
        for (auto match = std::sregex_iterator(text.begin(), text.end(), picture); match != std::sregex_iterator(); ++match)
            names.insert(match->str());
        std::vector<Ravo::Omk::Path> paths;
        for (std::string const& name : names) {
            Ravo::Omk::Path path;
            if (!m_application.FindFile(Fragment(String(name.c_str())), path))
                throw std::runtime_error("a picture is not found: " + name);
            paths.push_back(path);
        }
        return paths;
    }

    // The pictures decoded as the image controls decode them, each into the display's format.
    void Decode(std::vector<Ravo::Omk::Path> const& paths) { DecodePictures(paths, Viewport().GetDisplayFormat()); }

    // Lets the cache forget every picture that no screen shows.
    void ForgetUnused() { m_application.GetBitmapCache()->AgeIdleRecords(1000); }

    // A frame: the clock moved on by its period, the pointer at its place, one pass.
    void Frame(int x, int y)
    {
        PostMessageA(m_application.GetMainWindowHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        plat::test::AdvanceClock(kFramePeriod);
        m_application.RunFrame();
    }

private:
    MessengerViewport& Viewport() { return *dynamic_cast<MessengerViewport*>(m_application.GetViewport()); }

    TemporaryDrives m_drives;
    TestApplication m_application;
    fs::path m_scripts;
    Ravo::Omk::State const* m_menu = nullptr;
};

// A screen of the title: its script's name, the menu's way to it and its way back (the menu
// is entered from the robots screen).
struct Screen {
    char const* name;
    int into;
    int back;
};

void ScreenEntry(benchmark::State& state, Screen screen, bool warm)
{
    StartedTitle title;
    bool const menu = std::string(screen.name) == "Menu";
    // The menu is entered from the robots screen and left again for it.
    Screen const way = menu ? Screen { "Robots", 0, 3 } : screen;
    auto const pictures = title.PicturesOf(screen.name);
    if (menu)
        title.Progress(3);
    if (warm) {
        title.Progress(way.into);
        title.Progress(way.back);
    }
    Clock::duration entries {};
    Clock::duration decodes {};
    for (auto _ : state) {
        auto const decodeStart = Clock::now();
        title.Decode(pictures);
        decodes += Clock::now() - decodeStart;
        auto const entryStart = Clock::now();
        title.Progress(way.into);
        entries += Clock::now() - entryStart;
        if (title.OnMenu() != menu) {
            state.SkipWithError("the screen was not entered");
            return;
        }
        title.Progress(way.back);
        if (!warm)
            title.ForgetUnused();
    }
    state.counters["ratio"] = std::chrono::duration<double>(entries) / std::chrono::duration<double>(decodes);
}

void BusyMenu(benchmark::State& state)
{
    StartedTitle title;
    constexpr int kFramesPerVisit = 25;
    // Over the three tiles and the help button, and between them.
    constexpr int kPlaces[][2] = { { 120, 220 }, { 320, 220 }, { 520, 220 }, { 468, 28 }, { 300, 120 } };
    std::clock_t used = 0;
    std::size_t frames = 0;
    for (auto _ : state) {
        title.Progress(3);
        title.Progress(0);
        std::clock_t const start = std::clock();
        for (int frame = 0; frame < kFramesPerVisit; ++frame) {
            auto const& place = kPlaces[(frame / 3) % std::size(kPlaces)];
            title.Frame(place[0] + frame % 3 * 7, place[1] + frame % 3 * 5);
        }
        used += std::clock() - start;
        frames += kFramesPerVisit;
    }
    double const perFrame = double(used) / CLOCKS_PER_SEC / double(frames == 0 ? 1 : frames);
    state.counters["ratio"] = perFrame / std::chrono::duration<double>(kFramePeriod).count();
}

}

BENCHMARK_CAPTURE(StartToFirstFrame, Cold, false)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(StartToFirstFrame, Warm, true)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ScreenEntry, MenuCold, Screen { "Menu", 0, 0 }, false)->Iterations(50);
BENCHMARK_CAPTURE(ScreenEntry, MenuWarm, Screen { "Menu", 0, 0 }, true)->Iterations(50);
BENCHMARK_CAPTURE(ScreenEntry, BuildCold, Screen { "Build", 1, 0 }, false)->Iterations(20);
BENCHMARK_CAPTURE(ScreenEntry, BuildWarm, Screen { "Build", 1, 0 }, true)->Iterations(20);
BENCHMARK_CAPTURE(ScreenEntry, GalleryCold, Screen { "Gallery", 2, 0 }, false)->Iterations(50);
BENCHMARK_CAPTURE(ScreenEntry, GalleryWarm, Screen { "Gallery", 2, 0 }, true)->Iterations(50);
BENCHMARK_CAPTURE(ScreenEntry, RobotsCold, Screen { "Robots", 3, 0 }, false)->Iterations(50);
BENCHMARK_CAPTURE(ScreenEntry, RobotsWarm, Screen { "Robots", 3, 0 }, true)->Iterations(50);
BENCHMARK_CAPTURE(ScreenEntry, HelpCold, Screen { "Help", 4, 0 }, false)->Iterations(50);
BENCHMARK_CAPTURE(ScreenEntry, HelpWarm, Screen { "Help", 4, 0 }, true)->Iterations(50);
BENCHMARK(BusyMenu)->Iterations(20);
