/*
 * Checks how movies and controllers are opened, shared, linked and closed, with fake engines
 * standing in for real playback. A Movie or MovieController opens through the movie system, which
 * gets a handle from an engine; the fakes write what they are asked into one shared log, so that a
 * test can compare the order of steps as well as their results. Switches on the fakes make a
 * single step fail, and m_services gathers the error reports that come out of it. Log and reports
 * build up during a test, so each stage takes or clears them before the next one is checked. The
 * last two tests use the base movie engine instead, to cover the graphics its controllers draw
 * into.
 */
#include "framework/core/Error.h"
#include "framework/core/ResourceEngine.h"
#include "framework/core/ResourceSystem.h"
#include "framework/graphics/GraphicHandle.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/media/Movie.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieEngine.h"
#include "framework/media/MovieErrors.h"
#include "framework/media/MovieHandle.h"
#include "framework/media/MovieSearchCriterion.h"
#include "framework/media/MovieSystem.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"

#include "tests/support/MemoryGraphicEngine.h"
#include "tests/support/MemoryStorageTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Ravo::Omk;

namespace {

// What the fakes were asked to do, in order.
using Log = std::vector<std::string>;

// A movie that answers from what it was opened with, logs what it is asked and refuses
// what the test tells it to.
class FakeMovieHandle : public MovieHandle {
public:
    // The handle keeps a reference to the log, not a copy, so the log must outlive it: closing a
    // movie is logged too.
    FakeMovieHandle(ResourceEngine* engine, Path const& path, bool fileOpen, bool stream, Log& log)
        : MovieHandle(engine, path)
        , m_fileOpen(fileOpen)
        , m_stream(stream)
        , m_log(log)
    {
    }

    bool IsFileOpen() override { return m_fileOpen; }
    bool IsStreaming() override { return m_stream; }
    bool Play(bool forward) override { return m_log.push_back(forward ? "play" : "play back"), true; }
    // Milliseconds and other units give different numbers, so a test that reads 1500 also shows
    // that the unit reached the handle.
    std::int32_t GetDuration(std::int32_t unit) override { return unit == kMilliseconds ? 1500 : 900; }
    // AttachMovie is expected to turn this box into the controller's bounds, so the Rect(0, 0,
    // 160, 120) in the attaching test depends on these numbers.
    Point GetBox() override { return Point(160, 120); }
    void Idle() override { m_log.push_back("idle"); }
    // Logs the time but not the flag, and logs before it answers, so a refused preroll still shows
    // up as "preroll 0".
    bool Preroll(bool, std::int32_t time) override
    {
        m_log.push_back("preroll " + std::to_string(time));
        return !refusePreroll;
    }
    // The attempt is logged first. When refuseAttach is set, the && skips the base call, so the
    // handle gets no controller link, just as if a real handle had turned the controller down.
    bool AttachController(MovieControllerHandle* controller) override
    {
        m_log.push_back("movie attach");
        return !refuseAttach && MovieHandle::AttachController(controller);
    }
    // The base call clears the link before the refusal is returned. A refused detach therefore
    // stands for a handle that let go but complained, not for one that is still attached.
    bool DetachController() override
    {
        m_log.push_back("movie detach");
        MovieHandle::DetachController();
        return !refuseDetach;
    }

    // These are set after a movie is open, through FakeOf, so that opening succeeds and just the
    // step under test fails.
    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refusePreroll = false;

private:
    bool m_fileOpen;
    bool m_stream;
    Log& m_log;
};

class FakeControllerHandle : public MovieControllerHandle {
public:
    FakeControllerHandle(ResourceEngine* engine, Log& log)
        : MovieControllerHandle(engine, std::make_unique<MovieControllerGraphic>())
        , m_log(log)
    {
    }

    // The base method holds the real checks on the engine and the graphic. With refuseAttach set
    // they are skipped, and the refusal comes from the fake alone, without a report from the base.
    bool AttachMovie(MovieHandle* movie) override
    {
        m_log.push_back("controller attach");
        return !refuseAttach && MovieControllerHandle::AttachMovie(movie);
    }
    // As with the movie handle, the link is cleared first and refuseDetach changes just the
    // answer.
    bool DetachMovie() override
    {
        m_log.push_back("controller detach");
        MovieControllerHandle::DetachMovie();
        return !refuseDetach;
    }
    Rect Bounds() override { return m_bounds; }
    // The new bounds are stored even when the call then returns false, so Bounds() can show the
    // new value after a failure.
    bool Bounds(Rect const& bounds) override
    {
        m_bounds = bounds;
        return !refuseBounds;
    }

    bool refuseAttach = false;
    bool refuseDetach = false;
    bool refuseBounds = false;

private:
    Rect m_bounds;
    Log& m_log;
};

// The ids must differ so that an open can name one engine. Opening with kFakeId reaches m_engine,
// and so does MovieSystem::kId, because the fixture adds that engine first.
constexpr std::uint32_t kFakeId = 0x2020007;
constexpr std::uint32_t kOtherId = 0x2020008;

class FakeMovieEngine : public MovieEngine {
public:
    FakeMovieEngine(std::uint32_t id, Log& log)
        : MovieEngine(id, String("Fake Movie Engine"))
        , m_log(log)
    {
    }

    using MovieEngine::CreateMovie;
    using MovieEngine::OpenMovie;

    // Counts before the base class does its work, so a request that fails later is counted as
    // well. An open that joins a movie already open adds nothing here, which is how the sharing
    // test tells one handle from two.
    ResourceHandle* NewHandle(ResourceSearchCriterion const& criterion, Resource* resource) override
    {
        ++newHandles;
        return MovieEngine::NewHandle(criterion, resource);
    }
    // Just the file name is logged, so "HD0:/Movies/a.mov" and "HD0:/Other/a.mov" both read "open
    // a.mov". The file is not looked at, which lets a test open a path that differs in letter case
    // alone.
    MovieHandle* OpenMovie(Path const& path, bool keepFileOpen, bool stream) override
    {
        m_log.push_back("open " + std::string(path.m_name.CStr()));
        return new FakeMovieHandle(this, path, keepFileOpen, stream, m_log);
    }
    MovieHandle* CreateMovie() override
    {
        m_log.push_back("create");
        return new FakeMovieHandle(this, Path(), true, false, m_log);
    }
    MovieHandle* CreateMovie(Path const& path) override
    {
        m_log.push_back("create " + std::string(path.m_name.CStr()));
        // A created movie never streams, so that it is never shared.
        return new FakeMovieHandle(this, path, true, false, m_log);
    }
    // Size and format are ignored: the controller starts with default bounds, so a test that later
    // finds other bounds knows that something set them.
    MovieControllerHandle* OpenControllerForFormat(Point const&, std::int32_t, std::int32_t, std::int32_t) override
    {
        m_log.push_back("controller");
        return new FakeControllerHandle(this, m_log);
    }
    // The handle is deleted whether or not the close is refused. refuseClose thus tests the
    // reporting of a failed close without leaving a handle behind, and the handle must not be
    // touched after this call.
    bool CloseMovie(MovieHandle* handle) override
    {
        m_log.push_back("close movie");
        delete handle;
        return !refuseClose;
    }
    bool CloseController(MovieControllerHandle* handle) override
    {
        m_log.push_back("close controller");
        delete handle;
        return !refuseClose;
    }

    int newHandles = 0;
    bool refuseClose = false;

private:
    Log& m_log;
};

class MovieSystemTest : public MemoryStorageTest {
protected:
    MovieSystemTest()
    {
        // Two folders hold a file of the same name, so that the sharing test can vary the folder
        // alone. The contents don't matter to the fake engine.
        m_hd0->AddFolder("Movies").AddFile("a.mov", Bytes(4));
        m_hd0->AddFolder("Other").AddFile("a.mov", Bytes(4));
        m_movies = CreateMovieSystem(nullptr);
        m_engine = new FakeMovieEngine(kFakeId, m_log);
        m_other = new FakeMovieEngine(kOtherId, m_log);
        EXPECT_TRUE(CreateMovieEngine(m_engine));
        EXPECT_TRUE(CreateMovieEngine(m_other));
        // The order counts: opens made with MovieSystem::kId are expected at m_engine, and the
        // handle counts in the tests look there.
        EXPECT_TRUE(m_movies->AddEngine(m_engine));
        EXPECT_TRUE(m_movies->AddEngine(m_other));
        m_services.SetMovieSystem(m_movies);
    }

    ~MovieSystemTest() override
    {
        // Runs in the destructor body, while m_log still exists, because the engines and handles
        // hold references to it. The services let go of the pointer right after the system is
        // gone.
        DestroyResourceSystem(m_movies);
        m_services.SetMovieSystem(nullptr);
    }

    // The cast is unchecked, so it holds just for movies opened by one of the fake engines.
    // Callers dereference the result, so the movie must be open.
    static FakeMovieHandle* FakeOf(Movie& movie) { return static_cast<FakeMovieHandle*>(movie.GetMovieHandle()); }
    static FakeControllerHandle* FakeOf(MovieController& controller)
    {
        return static_cast<FakeControllerHandle*>(controller.GetControllerHandle());
    }

    // An open controller and movie of the fake engine; the log starts empty.
    void OpenBoth(MovieController& controller, Movie& movie)
    {
        // ASSERT_TRUE leaves just this helper, and it needs a function that returns void, which is
        // why both fronts come in by reference. The two must end up at the same engine, since a
        // controller handle refuses a movie of another one.
        ASSERT_TRUE(controller.Open(Point(160, 120), PixelFormat::kRGB565, 0, 0, MovieSystem::kId));
        ASSERT_TRUE(movie.Open(ParsedPath("HD0:/Movies/a.mov"), false, true, kFakeId));
        m_log.clear();
    }

    MovieSystem* m_movies = nullptr;
    FakeMovieEngine* m_engine = nullptr;
    FakeMovieEngine* m_other = nullptr;
    Log m_log;
};

ErrorId const kNoHandle = ResourceSystemError::kNoHandle;
ErrorId const kNoOpenMovie = MovieSystemError::kNoOpenMovie;

TEST_F(MovieSystemTest, AMovieIsSharedOnlyByTheSamePathTextDirectoryAndFlags)
{
    struct Open {
        char const* path;
        bool keepFileOpen;
        bool stream;
    };
    struct Row {
        char const* name;
        Open first;
        Open second;
        bool shared;
    };
    // Each row after the first changes one thing, so a failure names the part of the comparison
    // that broke. The letter case row shows that paths are compared as text: "A.mov" and "a.mov"
    // get separate handles.
    Row const rows[] = {
        { "same path and flags", { "HD0:/Movies/a.mov", false, true }, { "HD0:/Movies/a.mov", false, true }, true },
        { "other stream flag", { "HD0:/Movies/a.mov", false, true }, { "HD0:/Movies/a.mov", false, false }, false },
        { "other keep-open flag", { "HD0:/Movies/a.mov", false, true }, { "HD0:/Movies/a.mov", true, true }, false },
        { "other letter case", { "HD0:/Movies/a.mov", false, true }, { "HD0:/Movies/A.mov", false, true }, false },
        { "other folder", { "HD0:/Movies/a.mov", false, true }, { "HD0:/Other/a.mov", false, true }, false },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // Both movies live in an inner block so that their destructors close the handles
            // before the lists are checked for being empty.
            Movie first;
            Movie second;
            ASSERT_TRUE(first.Open(ParsedPath(row.first.path), row.first.keepFileOpen, row.first.stream, MovieSystem::kId));
            ASSERT_TRUE(second.Open(ParsedPath(row.second.path), row.second.keepFileOpen, row.second.stream,
                MovieSystem::kId));
            EXPECT_EQ(first.GetMovieHandle() == second.GetMovieHandle(), row.shared);
            // A shared handle counts both movies: one handle with two references. Otherwise there
            // are two handles with one reference each, and the lists of the system and the engine
            // hold both.
            EXPECT_EQ(first.GetMovieHandle()->ReferenceCount(), row.shared ? 2U : 1U);
            EXPECT_EQ(m_movies->OpenMovies().size(), row.shared ? 1U : 2U);
            EXPECT_EQ(m_engine->OpenMovies().size(), row.shared ? 1U : 2U);
            EXPECT_EQ(m_engine->newHandles, row.shared ? 1 : 2);
        }
        EXPECT_TRUE(m_movies->OpenMovies().empty());
        EXPECT_TRUE(m_engine->OpenMovies().empty());
        // A shared row logs "open a.mov" and "close movie", which makes 2 entries; an unshared row
        // logs each of them twice, which makes 4.
        EXPECT_EQ(m_log.size(), row.shared ? 2U : 4U) << "one open and one close per handle";
        // The fixture lives through all rows, so the log and the count have to start again from
        // nothing for the next one.
        m_log.clear();
        m_engine->newHandles = 0;
    }
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(MovieSystemTest, AnOpenFileIsTakenAsItsPathAndCreatedMoviesAreNeverShared)
{
    File file;
    ASSERT_TRUE(file.Open(ParsedPath("HD0:/Movies/a.mov"), AccessStyle(), false));
    Movie fromFile;
    Movie fromPath;
    // The flags match those of the open by path below. With different flags the two would not
    // share, and the test would say nothing about files.
    ASSERT_TRUE(fromFile.Open(file, true, false, MovieSystem::kId));
    ASSERT_TRUE(fromPath.Open(ParsedPath("HD0:/Movies/a.mov"), true, false, MovieSystem::kId));
    EXPECT_EQ(fromFile.GetMovieHandle(), fromPath.GetMovieHandle());

    // Not even a movie open with the very flags a create asks for.
    Movie keptAndStreamed;
    ASSERT_TRUE(keptAndStreamed.Open(ParsedPath("HD0:/Movies/a.mov"), true, true, MovieSystem::kId));

    Movie created;
    Movie createdAgain;
    Movie empty;
    ASSERT_TRUE(created.Create(ParsedPath("HD0:/Movies/a.mov"), MovieSystem::kId));
    ASSERT_TRUE(createdAgain.Create(ParsedPath("HD0:/Movies/a.mov"), MovieSystem::kId));
    ASSERT_TRUE(empty.Create(MovieSystem::kId));
    EXPECT_NE(created.GetMovieHandle(), fromPath.GetMovieHandle());
    EXPECT_NE(created.GetMovieHandle(), keptAndStreamed.GetMovieHandle());
    EXPECT_NE(created.GetMovieHandle(), createdAgain.GetMovieHandle());
    EXPECT_EQ(keptAndStreamed.GetMovieHandle()->ReferenceCount(), 1U);
    // Three opens leave two "open a.mov" entries, because the file and the path share a handle
    // while the streaming one gets its own. Each of the three creates reaches the engine.
    EXPECT_EQ(m_log, (Log { "open a.mov", "open a.mov", "create a.mov", "create a.mov", "create" }));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(MovieSystemTest, CriteriaThatNameTooLittleAreRefusedBeforeAnyEngineIsAsked)
{
    // The criterion holds pointers, where one left unset means that nothing was said. These values
    // must therefore outlive every criterion in the loop, and the lambdas capture them by
    // reference.
    bool const no = false;
    bool const yes = true;
    std::int32_t const format = PixelFormat::kRGB565;
    struct Row {
        char const* name;
        std::function<void(MovieSearchCriterion&)> fill;
        MovieSearchCriterion::Kind kind;
        ErrorId code;
    };
    // The rows leave out one needed thing at a time. The last one gives all three flags but
    // neither a file nor a path, so it gets past the flag check and fails on the missing source.
    Row const rows[] = {
        { "controller with only a format", [&](MovieSearchCriterion& c) { c.formatId = &format; },
            MovieSearchCriterion::kController, MovieSystemError::kNoControllerTarget },
        { "movie without the stream flag", [&](MovieSearchCriterion& c) { c.create = &no, c.keepFileOpen = &no; },
            MovieSearchCriterion::kMovie, MovieSystemError::kMissingFlag },
        { "movie without the create flag", [&](MovieSearchCriterion& c) { c.stream = &yes, c.keepFileOpen = &no; },
            MovieSearchCriterion::kMovie, MovieSystemError::kMissingFlag },
        { "open of nothing", [&](MovieSearchCriterion& c) { c.create = &no, c.keepFileOpen = &no, c.stream = &yes; },
            MovieSearchCriterion::kMovie, MovieSystemError::kNoFileOrPath },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        MovieSearchCriterion criterion(row.kind);
        row.fill(criterion);
        EXPECT_EQ(m_movies->Open(criterion, nullptr), nullptr);
        EXPECT_TRUE(m_services.TakeReports({ row.code }));
    }
    // Checked once after all rows: had any criterion got as far as this engine, the count would be
    // above zero.
    EXPECT_EQ(m_engine->newHandles, 0);
}

TEST_F(MovieSystemTest, TheLastCloseClosesTheMovieOnceAndFailedClosesAreReported)
{
    // Held by pointer so that each movie can be closed at a chosen moment, with checks in between.
    auto first = std::make_unique<Movie>();
    auto second = std::make_unique<Movie>();
    ASSERT_TRUE(first->Open(ParsedPath("HD0:/Movies/a.mov"), false, true, MovieSystem::kId));
    ASSERT_TRUE(second->Open(ParsedPath("HD0:/Movies/a.mov"), false, true, MovieSystem::kId));
    // Drops one of two references. The handle has to stay usable for the second movie, and no
    // "close movie" may appear yet.
    first.reset();
    EXPECT_EQ(m_movies->OpenMovies().size(), 1U);
    EXPECT_EQ(second->GetDuration(MovieHandle::kMilliseconds), 1500);
    EXPECT_EQ(m_log, (Log { "open a.mov" }));
    second.reset();
    EXPECT_EQ(m_log, (Log { "open a.mov", "close movie" }));
    EXPECT_TRUE(m_services.ReportsAre({}));

    // From here the engine reports failure on closing, though the fake still deletes the handle.
    // The movie opened next gets a new handle, as the earlier one is closed.
    m_engine->refuseClose = true;
    {
        Movie movie;
        MovieController controller;
        ASSERT_TRUE(movie.Open(ParsedPath("HD0:/Movies/a.mov"), false, true, kFakeId));
        ASSERT_TRUE(controller.Open(Point(8, 8), PixelFormat::kRGB565, 0, 0, kFakeId));
    }
    // The controller goes first: it was made last. The framework adds its own reports.
    std::vector<RecordedReport> const framework = { { ResourceEngineError::kDeleteHandleFailed, "Fake Movie Engine" },
        { ResourceSystemError::kEngineCloseFailed, "Fake Movie Engine" },
        { ResourceSystemError::kCloseFailed, "Movie System" } };
    // Each failed close gives four reports, from the inside out: the movie engine's own code, then
    // the engine that could not delete the handle, then two from the system. Controller and movie
    // together make eight, and the order is part of the check.
    std::vector<RecordedReport> expected = { MovieEngineError::kCloseControllerFailed };
    expected.insert(expected.end(), framework.begin(), framework.end());
    expected.push_back(MovieEngineError::kCloseMovieFailed);
    expected.insert(expected.end(), framework.begin(), framework.end());
    EXPECT_TRUE(m_services.TakeReports(expected));
}

TEST_F(MovieSystemTest, FrontsOpenOnceAndWithoutAHandleAnswerDefaults)
{
    MovieController controller;
    ASSERT_TRUE(controller.Open(Point(8, 8), PixelFormat::kRGB565, 0, 0, MovieSystem::kId));
    // Kept to show that a refused second open leaves the handle of the first in place.
    MovieControllerHandle* first = controller.GetControllerHandle();
    EXPECT_FALSE(controller.Open(Point(8, 8), PixelFormat::kRGB565, 0, 0, MovieSystem::kId));
    EXPECT_EQ(controller.GetControllerHandle(), first);
    Movie movie;
    ASSERT_TRUE(movie.Open(ParsedPath("HD0:/Movies/a.mov"), false, true, MovieSystem::kId));
    EXPECT_FALSE(movie.Create(MovieSystem::kId));
    ErrorId const alreadyOpen = ResourceSystemError::kAlreadyOpen;
    EXPECT_TRUE(m_services.TakeReports({ alreadyOpen, alreadyOpen }));

    Movie closed;
    // Each entry is true when its calls give the default answers. The && stops at the first wrong
    // answer, so later calls in that entry are then not made. Idle returns nothing, so the comma
    // supplies the true.
    std::vector<std::function<bool()>> const movieCalls = {
        [&] { return closed.GetBox() == Point(); },
        [&] { return closed.ReservedValue1() == 0 && closed.ReservedValue2() == 0 && closed.ReservedValue3() == 0; },
        [&] { return !closed.Balance(0.5F) && closed.Balance() == 0.0F; },
        [&] { return closed.GetFrameCount() == 0 && closed.GetDuration(MovieHandle::kMilliseconds) == 0; },
        [&] { return !closed.Volume(std::uint8_t { 9 }) && closed.Volume() == 0; },
        [&] { return !closed.InsertSegment(movie, 0, 0, 10, 1) && !closed.InsertVisualSegment(movie, 0, 0, 10, 1); },
        [&] { return !closed.InsertAudioSegment(movie, 0, 0, 10, 1) && !closed.AppendSegment(movie); },
        [&] { return !closed.AppendVisualSegment(movie) && !closed.AppendAudioSegment(movie); },
        [&] { return !closed.IsStreaming() && !closed.IsFileOpen(); },
        [&] {
            Path path;
            return !closed.GetPath(path);
        },
        [&] { return closed.Idle(), true; },
    };
    for (std::size_t i = 0; i < movieCalls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(movieCalls[i]());
        // An entry may make several calls, so the number of reports is left open. At least one
        // must exist, and each must carry the same code and name.
        ASSERT_FALSE(m_services.Reports().empty());
        for (RecordedReport const& report : m_services.Reports())
            EXPECT_EQ(report, RecordedReport(kNoHandle, "Movie"));
        m_services.ClearReports();
    }
    // A source without a handle is refused like the movie itself.
    EXPECT_FALSE(movie.AppendSegment(closed));
    EXPECT_TRUE(m_services.TakeReports({ { kNoHandle, "Movie" } }));

    // This controller is open but has no movie, which is a different case from a front without a
    // handle: the code is kNoOpenMovie, and no name comes with it.
    std::vector<std::function<bool()>> const controllerCalls = {
        [&] { return !controller.Play(true) && !controller.Pause() && !controller.Stop(true); },
        [&] { return !controller.Resume() && !controller.StepForward() && !controller.StepBackward(); },
        [&] { return !controller.Rewind() && !controller.GoToEnd() && !controller.Position(5, 1); },
        [&] { return controller.Position(1) == 0 && controller.NextFrameTime(0, 1) == 0; },
        [&] { return controller.PreviousFrameTime(9, 1) == 0 && !controller.IsAtStart() && !controller.IsAtEnd(); },
        [&] { return !controller.IsPlaying() && !controller.Preroll(true, 0); },
        [&] { return !controller.SetLooping(true, false, false, true) && !controller.IsLooping(); },
        [&] { return !controller.SetActive(true) && !controller.IsActive(); },
        [&] { return !controller.Balance(0.5F) && controller.Balance() == 0.0F; },
        [&] { return !controller.Volume(std::uint8_t { 9 }) && controller.Volume() == 0; },
        [&] { return controller.Bounds() == Rect() && !controller.Bounds(Rect(0, 0, 4, 4)); },
    };
    for (std::size_t i = 0; i < controllerCalls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(controllerCalls[i]());
        ASSERT_FALSE(m_services.Reports().empty());
        for (RecordedReport const& report : m_services.Reports())
            EXPECT_EQ(report, RecordedReport(kNoOpenMovie));
        m_services.ClearReports();
    }
    // Idle without a movie makes no report, as the detaching test checks too. The single report
    // taken below therefore comes from asking the unopened controller for its bounds.
    controller.Idle();
    MovieController unopened;
    EXPECT_EQ(unopened.Bounds(), Rect());
    EXPECT_TRUE(m_services.TakeReports({ { kNoHandle, "Movie" } }));
}

TEST_F(MovieSystemTest, AttachingLinksBothSidesAndPlaybackGoesThroughTheController)
{
    MovieController controller;
    Movie movie;
    OpenBoth(controller, movie);
    ASSERT_TRUE(controller.AttachMovie(&movie, true));
    // The controller's handle is asked first, then the movie's, and preroll at time 0 comes once
    // both have agreed. The refusal test relies on this order to tell how far an attach got.
    EXPECT_EQ(m_log, (Log { "controller attach", "movie attach", "preroll 0" }));
    EXPECT_EQ(controller.GetMovie(), &movie);
    EXPECT_EQ(movie.GetController(), &controller);
    // The link exists on three levels, each of which must agree: the two fronts, their two
    // handles, and the graphic that the controller draws into.
    EXPECT_EQ(movie.GetMovieHandle()->GetController(), controller.GetControllerHandle());
    EXPECT_EQ(controller.GetControllerHandle()->GetMovie(), movie.GetMovieHandle());
    EXPECT_EQ(controller.GetControllerHandle()->Graphic()->GetMovie(), movie.GetMovieHandle());
    // The fake controller drops the size it was opened with, so this value can come just from the
    // movie's box of 160 by 120, set during the attach.
    EXPECT_EQ(controller.Bounds(), Rect(0, 0, 160, 120));
    EXPECT_TRUE(controller.Play(false));
    controller.Idle();
    EXPECT_EQ(m_log.back(), "idle");

    // A second controller cannot take it while the first has it.
    MovieController second;
    // Opened at the same engine, so that the refusal below is due to the existing controller and
    // not to a foreign engine.
    ASSERT_TRUE(second.Open(Point(8, 8), PixelFormat::kRGB565, 0, 0, kFakeId));
    EXPECT_FALSE(second.AttachMovie(&movie, false));
    EXPECT_TRUE(m_services.TakeReports({ MovieSystemError::kMovieHasController }));

    // A null movie lets the current one go first.
    m_log.clear();
    // Returns false and reports the missing movie, yet the old movie is gone afterwards. A caller
    // can't read the false as "nothing changed".
    EXPECT_FALSE(controller.AttachMovie(nullptr, false));
    // Detaching runs in the reverse order of attaching: the movie's handle lets go before the
    // controller's.
    EXPECT_EQ(m_log, (Log { "movie detach", "controller detach" }));
    EXPECT_EQ(movie.GetController(), nullptr);
    EXPECT_EQ(controller.GetControllerHandle()->Graphic()->GetMovie(), nullptr);
    EXPECT_TRUE(m_services.TakeReports({ MovieSystemError::kNoMovie }));
    // Succeeds just because the first controller gave the movie up on both levels; a leftover link
    // would bring kMovieHasController again.
    EXPECT_TRUE(second.AttachMovie(&movie, false));
    EXPECT_TRUE(m_services.ReportsAre({}));
}

TEST_F(MovieSystemTest, RefusalsWhileAttachingAreRolledBackOrLeaveTheMovieAttached)
{
    struct Row {
        char const* name;
        std::function<void(FakeControllerHandle&, FakeMovieHandle&)> refuse;
        ErrorId code;
        bool attached;
        Log log;
    };
    // The first two rows fail before the link is complete, so nothing stays attached. When the
    // movie's handle refuses, the controller's has already agreed and must be detached again.
    // Preroll and bounds come after linking, so their failure returns false with the movie still
    // attached. The bounds row logs "preroll 0", which places the bounds after the preroll.
    Row const rows[] = {
        { "controller handle refuses", [](FakeControllerHandle& c, FakeMovieHandle&) { c.refuseAttach = true; },
            MovieSystemError::kControllerRefusedMovie, false, { "controller attach" } },
        { "movie handle refuses", [](FakeControllerHandle&, FakeMovieHandle& m) { m.refuseAttach = true; },
            MovieSystemError::kMovieRefusedController, false,
            { "controller attach", "movie attach", "controller detach" } },
        { "preroll fails", [](FakeControllerHandle&, FakeMovieHandle& m) { m.refusePreroll = true; },
            MovieSystemError::kPrerollFailed, true, { "controller attach", "movie attach", "preroll 0" } },
        { "bounds fail", [](FakeControllerHandle& c, FakeMovieHandle&) { c.refuseBounds = true; },
            MovieSystemError::kBoundsFailed, true, { "controller attach", "movie attach", "preroll 0" } },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        {
            // The movie is declared last and so destroyed first. That is why the first entry after
            // the block comes from the movie: "movie detach" if it was attached, "close movie" if
            // not.
            MovieController controller;
            Movie movie;
            OpenBoth(controller, movie);
            row.refuse(*FakeOf(controller), *FakeOf(movie));
            EXPECT_FALSE(controller.AttachMovie(&movie, true));
            EXPECT_EQ(m_log, row.log);
            EXPECT_TRUE(m_services.TakeReports({ row.code }));
            EXPECT_EQ(controller.GetMovie() == &movie, row.attached);
            EXPECT_EQ(movie.GetController() == &controller, row.attached);
            EXPECT_EQ(movie.GetMovieHandle()->GetController() != nullptr, row.attached);
            // Cleared inside the block, so that what follows in the log comes from the destructors
            // alone.
            m_log.clear();
        }
        // Destruction still unlinks an attached movie.
        EXPECT_EQ(m_log.front(), row.attached ? "movie detach" : "close movie");
        EXPECT_TRUE(m_services.ReportsAre({}));
        m_log.clear();
    }
}

TEST_F(MovieSystemTest, DetachingReportsRefusalsAndABrokenLinkButClearsTheLinks)
{
    struct Row {
        char const* name;
        std::function<void(FakeControllerHandle&, FakeMovieHandle&)> refuse;
        std::vector<RecordedReport> reports;
    };
    Row const rows[] = {
        { "both agree", [](FakeControllerHandle&, FakeMovieHandle&) {}, {} },
        { "movie handle refuses", [](FakeControllerHandle&, FakeMovieHandle& m) { m.refuseDetach = true; },
            { MovieSystemError::kMovieDetachRefused } },
        { "controller handle refuses", [](FakeControllerHandle& c, FakeMovieHandle&) { c.refuseDetach = true; },
            { MovieSystemError::kControllerDetachRefused } },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        MovieController controller;
        Movie movie;
        OpenBoth(controller, movie);
        ASSERT_TRUE(controller.AttachMovie(&movie, false));
        row.refuse(*FakeOf(controller), *FakeOf(movie));
        // True just when neither side refused. A refusal is reported, but the links are gone in
        // either case, as the next checks show.
        EXPECT_EQ(controller.DetachMovie(), row.reports.empty());
        EXPECT_TRUE(m_services.TakeReports(row.reports));
        EXPECT_EQ(controller.GetMovie(), nullptr);
        EXPECT_EQ(movie.GetController(), nullptr);
        EXPECT_TRUE(controller.DetachMovie()) << "nothing left to let go";
    }

    // Destroying an attached movie leaves the controller without one, silently.
    MovieController controller;
    auto movie = std::make_unique<Movie>();
    OpenBoth(controller, *movie);
    ASSERT_TRUE(controller.AttachMovie(movie.get(), false));
    // The movie's destructor has to clear the controller's pointers, both in the front and in its
    // handle. Otherwise the Idle and Play below would use a movie that no longer exists.
    movie.reset();
    EXPECT_EQ(controller.GetMovie(), nullptr);
    EXPECT_EQ(controller.GetControllerHandle()->GetMovie(), nullptr);
    controller.Idle();
    EXPECT_TRUE(m_services.ReportsAre({}));
    // Unlike Idle, Play reports the missing movie, which also confirms that the controller itself
    // is still open.
    EXPECT_FALSE(controller.Play(true));
    EXPECT_TRUE(m_services.TakeReports({ kNoOpenMovie }));
}

TEST_F(MovieSystemTest, AControllerHandleTakesOnlyMoviesOfItsEngineThatItsGraphicAccepts)
{
    // A graphic that turns movies away.
    class RefusingGraphic : public MovieControllerGraphic {
    public:
        bool AttachMovie(MovieHandle*) override { return false; }
    };
    // The handles are made here directly, without the system or any fronts. The log comes first
    // because both movies refer to it and must be destroyed before it.
    Log log;
    FakeMovieHandle mine(m_engine, Path(), false, true, log);
    FakeMovieHandle foreign(m_other, Path(), false, true, log);
    // These are base controller handles rather than fakes, so that the real checks in AttachMovie
    // run.
    MovieControllerHandle accepting(m_engine, std::make_unique<MovieControllerGraphic>());
    MovieControllerHandle refusing(m_engine, std::make_unique<RefusingGraphic>());
    EXPECT_FALSE(accepting.AttachMovie(&foreign));
    EXPECT_FALSE(refusing.AttachMovie(&mine));
    EXPECT_EQ(accepting.GetMovie(), nullptr);
    EXPECT_EQ(refusing.GetMovie(), nullptr);
    // One report per refusal, in the order of the calls: the foreign movie fails on its engine,
    // while the movie of the right engine fails on the graphic.
    EXPECT_TRUE(m_services.TakeReports({ MovieSystemError::kOtherEngine, MovieSystemError::kGraphicRefusedMovie }));
    // The same handle refused a foreign movie above, so this also shows that a refusal leaves it
    // ready for a movie it can take.
    EXPECT_TRUE(accepting.AttachMovie(&mine));
    EXPECT_EQ(accepting.Graphic()->GetMovie(), &mine);
    EXPECT_TRUE(accepting.DetachMovie());
    EXPECT_EQ(accepting.Graphic()->GetMovie(), nullptr);
    EXPECT_EQ(accepting.GetMovie(), nullptr);
}

// The base engine's controllers draw into graphics that the graphic system makes.
class BaseMovieEngineTest : public ReportingTest {
protected:
    BaseMovieEngineTest()
    {
        m_movies = CreateMovieSystem(nullptr);
        // With null, the call is expected to return an engine of the framework's own; the other
        // fixture passes in engines that it made itself.
        m_engine = CreateMovieEngine(nullptr);
        EXPECT_TRUE(m_engine && m_movies->AddEngine(m_engine));
        m_services.SetMovieSystem(m_movies);
    }
    ~BaseMovieEngineTest() override
    {
        // The movie system goes before the graphic system, because its controllers may still hold
        // graphics made there. The graphic system exists just in the test that creates one, hence
        // the check for null.
        DestroyResourceSystem(m_movies);
        m_services.SetMovieSystem(nullptr);
        m_services.SetGraphicSystem(nullptr);
        if (m_graphics)
            DestroyResourceSystem(m_graphics);
    }

    MovieSystem* m_movies = nullptr;
    MovieEngine* m_engine = nullptr;
    GraphicSystem* m_graphics = nullptr;
};

TEST_F(BaseMovieEngineTest, AFailedGraphicIsReportedBeforeTheControllerAndTheOpen)
{
    MovieController controller;
    EXPECT_FALSE(controller.Open(Point(32, 16), PixelFormat::kRGB565, 0, 0, MovieSystem::kId));
    // No graphic system is set, and that first cause is reported first. Each layer then adds its
    // own report on the way out: the graphic, the controller, the engine, the movie system and
    // finally the controller front, seven in all.
    EXPECT_TRUE(m_services.TakeReports({ ResourceSystemError::kNoSystem, MovieEngineError::kOffscreenGraphicFailed,
        MovieEngineError::kControllerFailed, { ResourceEngineError::kNewHandleFailed, "Movie Engine" },
        { ResourceSystemError::kEngineOpenFailed, "Movie Engine" }, { ResourceSystemError::kOpenFailed, "Movie System" },
        ResourceSystemError::kOpenFailed }));
    EXPECT_EQ(controller.GetControllerHandle(), nullptr);
}

TEST_F(BaseMovieEngineTest, AnOffscreenControllerDrawsIntoAGraphicOfItsSizeAndFormat)
{
    // Set up in the test and not in the fixture, since the test before this one needs it to be
    // absent. The destructor of the fixture takes it down.
    m_graphics = CreateGraphicSystem(nullptr);
    auto* memory = new MemoryGraphicEngine;
    ASSERT_TRUE(CreateGraphicEngine(memory) && m_graphics->AddEngine(memory));
    m_services.SetGraphicSystem(m_graphics);
    MovieController controller;
    ASSERT_TRUE(controller.Open(Point(32, 16), PixelFormat::kRGB565, GraphicSystem::System, 0, MovieSystem::kId));
    MovieControllerGraphic* graphic = controller.GetControllerHandle()->Graphic();
    EXPECT_EQ(graphic->GetSize(), Point(32, 16));
    EXPECT_EQ(graphic->GetGraphicHandle()->Format().formatId, PixelFormat::kRGB565);
    Movie movie;
    ASSERT_TRUE(movie.Create(MovieSystem::kId));
    // The base handles do nothing, so that the bounds cannot follow the movie.
    EXPECT_FALSE(controller.AttachMovie(&movie, false));
    EXPECT_TRUE(m_services.TakeReports({ MovieSystemError::kBoundsFailed }));
    // As in the row where the bounds fail, the attach returned false but the link stands, right
    // down to the graphic.
    EXPECT_EQ(graphic->GetMovie(), movie.GetMovieHandle());
}

}
