// Entering a screen of pictures in the started application: the graph moves from an empty
// screen to one of a full-screen background and 20 pictures, each an image control of its
// own file, and the pass that enters it makes the controls, loads their pictures and draws
// and presents the screen. The anchor decodes the same 21 BMP files through the image
// system into the display's format, in the same iterations. Cold, the bitmap cache holds
// none of them (each entry decodes every file); warm, the screen was entered before and its
// pictures wait unused in the cache, so that the entry decodes nothing. Each result is the
// counter "ratio" (the entry's time over the decodes'), with "decodes", the pictures that an
// entry decoded.

#include "app/display/BitmapCache.h"
#include "app/display/MessengerViewport.h"
#include "bench/support/PictureDecodes.h"
#include "bench/support/Ratio.h"
#include "engine/Fragment.h"
#include "engine/MessengerStateGraph.h"
#include "framework/core/State.h"
#include "framework/core/StateGraph.h"
#include "framework/core/Win32Application.h"
#include "framework/storage/Path.h"
#include "tests/support/ApplicationKit.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Ravo::Omk::String;

constexpr int kPictures = 20;
constexpr int kColumns = 5;
constexpr int kPictureWidth = 96;
constexpr int kPictureHeight = 72;

// A 24-bit picture whose pixels differ from picture to picture and from row to row.
std::vector<std::uint8_t> Picture(int width, int height, int seed)
{
    std::vector<std::vector<std::uint32_t>> rows(std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[std::size_t(y)][std::size_t(x)] = std::uint32_t((x * 3 + seed * 17) & 0xFF) << 16
                | std::uint32_t((y * 5 + seed * 29) & 0xFF) << 8 | std::uint32_t((x + y + seed) & 0xFF);
    return Ravo::Omk::BmpFile::Stored(24, rows).Bytes();
}

std::string PictureName(int index)
{
    return "Picture" + std::to_string(index) + ".bmp";
}

// The installed title whose graph goes from the screen "Empty" to "Pictures" and back by
// the event 0, with the real viewport, 640 by 480 on the headless display.
class PictureTitle {
public:
    PictureTitle()
    {
        fs::path const c = m_drives.Add('C', "fixed");
        m_drives.AddSetting("[runtime]");
        m_drives.AddSetting("dir = " + (m_drives.Root() / "runtime").string());
        m_drives.Apply();
        // The presents wait for the vertical blank on the layer's clock: on the virtual one
        // that wait takes no time, so that the entry's work alone is measured.
        plat::test::UseVirtualClock();
        InstalledTitle const title(c);
        if (!title.Install())
            throw std::runtime_error("the title cannot be installed");
        std::string screen = "[Pictures]\r\nClass = NavigationState\r\nControl = Back\r\n";
        std::string controls = "[Back]\r\nClass = ImageControl\r\nBitmap = Back.bmp\r\n\r\n";
        Write(title.game / "Back.bmp", Picture(640, 480, 0));
        names.push_back("Back.bmp");
        for (int i = 1; i <= kPictures; ++i) {
            std::string const name = "Image" + std::to_string(i);
            int const x = 16 + (i - 1) % kColumns * (kPictureWidth + 28);
            int const y = 40 + (i - 1) / kColumns * (kPictureHeight + 40);
            screen += "Control = " + name + "\r\n";
            controls += "[" + name + "]\r\nClass = ImageControl\r\nPosition = " + std::to_string(x) + ", "
                + std::to_string(y) + "\r\nBitmap = " + PictureName(i) + "\r\n\r\n";
            Write(title.game / PictureName(i), Picture(kPictureWidth, kPictureHeight, i));
            names.push_back(PictureName(i));
        }
        WriteTestFile(title.game / "config.ini",
            "[App]\r\nFonts = Fonts\r\nViewport = Viewport\r\nGraph = Graph\r\nSearchPath = (HD)\r\n\r\n"
            "[Fonts]\r\nClass = FontCache\r\n\r\n"
            "[Viewport]\r\nClass = Viewport\r\nTitle = Vorlund\r\nSize = 640, 480\r\n\r\n"
            "[Graph]\r\nClass = NavigationStateGraph\r\nStartState = Empty\r\nState = Pictures\r\nEndState = Bye\r\n"
            "Action = Empty, 0, Pictures\r\nAction = Pictures, 0, Empty\r\nAction = Empty, 9, Bye\r\n\r\n"
            "[Empty]\r\nClass = NavigationState\r\n\r\n[Bye]\r\nClass = NavigationState\r\n\r\n"
                + screen + "\r\n" + controls);
        Ravo::Omk::StartValues() = { reinterpret_cast<HINSTANCE>(0x400000), nullptr, 5 };
    }

    // The picture files, the background first.
    std::vector<std::string> names;

private:
    static void Write(fs::path const& path, std::vector<std::uint8_t> const& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<char const*>(bytes.data()), std::streamsize(bytes.size()));
    }

    TemporaryDrives m_drives;
};

// The started application on the title, with the paths of its pictures.
class PictureScreens {
public:
    PictureScreens()
    {
        if (!m_application.Initialise({}))
            throw std::runtime_error("the application does not start");
        for (std::string const& name : m_title.names) {
            Ravo::Omk::Path path;
            if (!m_application.FindFile(Fragment(String(name.c_str())), path))
                throw std::runtime_error("a picture is not found");
            m_paths.push_back(path);
        }
        m_application.RunFrame();
        m_empty = m_application.MainGraph()->CurrentState();
    }

    ~PictureScreens() { m_application.Shutdown(); }

    // One pass that moves the graph on by the event 0, as Progress(0) does: into the pictures
    // or out of them.
    void Move()
    {
        Ravo::Omk::StateGraph* const graph = m_application.MainGraph();
        graph->Signal(graph->CurrentState(), MessengerStateGraph::kEventKeyOffset);
        m_application.RunFrame();
    }

    bool OnPictures() const
    {
        Ravo::Omk::State const* const current = m_application.MainGraph()->CurrentState();
        return current != m_empty && m_application.MainGraph()->CurrentEndState() == nullptr;
    }

    // The pictures decoded as the image controls decode them, each into the display's format.
    void DecodeAll() { DecodePictures(m_paths, Viewport().GetDisplayFormat()); }

    // The pictures that the cache holds.
    std::set<void const*> Cached() const
    {
        std::set<void const*> records;
        for (BitmapCache::Record const* record : Cache().GetRecords())
            records.insert(record);
        return records;
    }

    // Lets the cache forget every picture that no screen shows.
    void ForgetUnused() { Cache().AgeIdleRecords(1000); }

private:
    MessengerViewport& Viewport() { return *dynamic_cast<MessengerViewport*>(m_application.GetViewport()); }
    BitmapCache& Cache() const { return *const_cast<TestApplication&>(m_application).GetBitmapCache(); }

    PictureTitle m_title;
    TestApplication m_application;
    std::vector<Ravo::Omk::Path> m_paths;
    Ravo::Omk::State const* m_empty = nullptr;
};

void ScreenEntry(benchmark::State& state, bool warm)
{
    PictureScreens screens;
    using Clock = std::chrono::steady_clock;
    Clock::duration entries {};
    Clock::duration decodes {};
    std::size_t decoded = 0;
    std::size_t count = 0;
    if (warm) {
        screens.Move();
        screens.Move();
    }
    for (auto _ : state) {
        auto const decodeStart = Clock::now();
        screens.DecodeAll();
        decodes += Clock::now() - decodeStart;

        std::set<void const*> const before = screens.Cached();
        auto const entryStart = Clock::now();
        screens.Move();
        entries += Clock::now() - entryStart;
        if (!screens.OnPictures()) {
            state.SkipWithError("the screen of pictures was not entered");
            return;
        }
        for (void const* record : screens.Cached())
            decoded += before.count(record) == 0 ? 1 : 0;
        ++count;

        screens.Move();
        if (!warm)
            screens.ForgetUnused();
    }
    state.counters["ratio"] = std::chrono::duration<double>(entries) / std::chrono::duration<double>(decodes);
    state.counters["decodes"] = double(decoded) / double(count == 0 ? 1 : count);
}

}

BENCHMARK_CAPTURE(ScreenEntry, Cold, false)->Iterations(200);
BENCHMARK_CAPTURE(ScreenEntry, Warm, true)->Iterations(200);
