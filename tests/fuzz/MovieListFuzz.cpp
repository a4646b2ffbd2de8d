// Fuzz target of the movie building of the movie control. Every input is a list of
// messages in the script syntax; those named "Movie", "Audio" and "ClearMovie" (in any
// case) go to a movie control, at most 12 of them, with file lists, location arguments and
// nested arguments as they come. The files are found on a drive in memory whose game folder
// holds the two generated movies A (10 frames) and B (5 frames) and the tones of 1 s and
// 3 s, and opened from the same names on the layer's drive C. It checks that each message
// ends, that the built movie never outgrows what its values can add (3 s a message), and
// that clearing the movie closes every file.

#include "controls/MovieControl.h"
#include "engine/FragmentParser.h"
#include "engine/KeywordIds.h"
#include "engine/Messenger.h"
#include "framework/media/MovieSystem.h"
#include "tests/fuzz/FuzzApplication.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/support/MovieServicesHook.h"
#include "tests/support/TemporaryDrives.h"
#include "tests/support/TestServices.h"

#include <plat/test.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::String;

namespace {

constexpr char const* kTarget = "MovieList";
constexpr int kMaxMessages = 12;
// The longest file lasts 3 s: no value can make the movie longer by more.
constexpr std::int32_t kMillisecondsPerMessage = 3000;
constexpr char const* kFiles[] = { "a10.mov", "b5.mov", "tone1s.wav", "tone3s.wav" };

[[noreturn]] void Fault(char const* what)
{
    FuzzFault(kTarget, what);
}

std::vector<unsigned char> Bytes(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Made once and never destroyed, as the platform layer's own state outlives no static; its
// folders are removed at exit.
struct FuzzSetUp {
    FuzzSetUp()
        : storage(FuzzStorage::Get(kTarget))
    {
        std::filesystem::path const c = drives.Add('C', "fixed");
        drives.AddSetting("[runtime]");
        drives.AddSetting("dir = " + (drives.Root() / "runtime").string());
        drives.Apply();
        plat::test::UseVirtualClock();
        // The movie engine needs the movie services' hook on a window.
        hook = std::make_unique<Ravo::Omk::MovieServicesHook>("MovieListFuzz");
        if (!hook->Started())
            Fault("the movie services could not start");
        services.SetStorageSystem(storage.system);
        if (services.AddMovies() == nullptr)
            Fault("the movie system could not be made");

        Ravo::Omk::MemoryNode& root = *storage.folder;
        root.AddFile("config.ini", { '[', 'A', 'p', 'p', ']', '\r', '\n' });
        root.AddFile("Vorlund.loc");
        root.AddFolder("Shared");
        root.AddFolder("User");
        std::filesystem::create_directories(c / "Data");
        for (char const* name : kFiles) {
            std::filesystem::path const source = std::filesystem::path(VORLUND_MOVIE_MEDIA) / name;
            std::vector<unsigned char> const bytes = Bytes(source);
            if (bytes.empty())
                Fault("a generated movie is missing");
            root.AddFile(name, bytes);
            std::filesystem::copy_file(source, c / "Data" / name);
        }
        FuzzApplication::WriteProductPaths(kTarget);
    }

    FuzzStorage& storage;
    TemporaryDrives drives;
    // Made once the drives are loaded, as loading them starts the layer afresh.
    std::unique_ptr<Ravo::Omk::MovieServicesHook> hook;
    Ravo::Omk::TestServices services;
};

KeywordIds<int> const& Building()
{
    static KeywordIds<int> const table = [] {
        KeywordIds<int> messages;
        messages.Add("Movie", 0);
        messages.Add("Audio", 1);
        messages.Add("ClearMovie", 2);
        messages.SetDefaultId(-1);
        return messages;
    }();
    return table;
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static FuzzSetUp& setUp = *new FuzzSetUp;
    static RemoveAtExit const remover { setUp.drives.Root() };
    setUp.services.ClearReports();
    std::string const text(reinterpret_cast<char const*>(data), size);
    if (text.find('\0') != std::string::npos)
        return 0;
    Ravo::Omk::BasicVector<Fragment> messages;
    if (!ParseFragments(String(text.c_str()), messages))
        return 0;

    FuzzApplication application;
    if (!application.Prepare())
        Fault("the product's folders cannot be read");
    Ravo::Omk::MovieSystem& movies = *setUp.services.GetMovieSystem();
    {
        Messenger screen(String("Screen"), nullptr, nullptr);
        MovieControl control(String("Film"), &screen, nullptr);
        if (!control.Init())
            Fault("the control does not start");
        int sent = 0;
        for (Fragment const& message : messages) {
            if (Building().Find(message.Text()) < 0)
                continue;
            if (++sent > kMaxMessages)
                break;
            control.HandleMessage(message, nullptr);
            MovieControl::MovieRecord* const record = control.GetMovieRecord();
            if (record != nullptr && record->movie.GetDuration(2) > sent * kMillisecondsPerMessage)
                Fault("the movie grew more than its values can add");
        }
        if (!control.ClearMovie())
            Fault("the movie could not be cleared");
        if (!movies.OpenMovies().empty())
            Fault("a file stayed open after the movie was cleared");
    }
    return 0;
}
