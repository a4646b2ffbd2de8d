/*
 * Starts and stops the hook that brings up the QuickTime services, and checks what is left
 * afterwards: the return value, the Instance() pointer, the recorded reports, the keep-alive movie
 * file and the mixed samples. A test creates the hook, lets time pass with PlayFor where sound
 * matters, destroys it and looks for leftovers. An expected list of reports runs from the step
 * that failed out to the call that gave up. Failures are planted by routine name through
 * plat::test before the call under test.
 */
#include "framework/core/Error.h"
#include "framework/core/ResourceEngineHook.h"
#include "framework/core/String.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "tests/framework/media/SoundFixture.h"

#include <plat/test.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

using namespace Ravo::Omk;
using namespace std::chrono_literals;

namespace {

namespace Hook = QuickTimeEngineHookError;
namespace fs = std::filesystem;

class QuickTimeEngineHookTest : public MovieServicesTest {
protected:
    // The same file as m_keepAlivePath, which is the name the hook is given for it, so the two
    // have to be changed together.
    fs::path KeepAliveFile() const { return m_c / "Vorlund.mov"; }

    String const m_keepAlivePath { "C:\\Vorlund.mov" };
};

// The keep-alive file is there with content while the hook runs and gone after the stop.
TEST_F(QuickTimeEngineHookTest, StartsWithANearSilentLoopAndStopsWithoutATrace)
{
    ASSERT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, &m_keepAlivePath));
    ASSERT_NE(QuickTimeEngineHook::Instance(), nullptr);
    EXPECT_GT(fs::file_size(KeepAliveFile()), 32U);
    PlayFor(1000ms);
    // Samples one step below the unsigned midpoint: 1/128 of full scale below zero, on and on.
    auto const left = Left();
    // This has to be an ASSERT because the loop below would prove nothing on an empty capture: a
    // second of play must give more than half a second of samples.
    ASSERT_GT(left.size(), std::size_t(kRate / 2));
    // The first tenth of a second is left out, and the prime stride of 997 spreads the checks
    // without falling in step with a repeating pattern.
    for (std::size_t i = kRate / 10; i < left.size(); i += 997)
        EXPECT_NEAR(left[i], -256, 2) << i;
    EXPECT_TRUE(DestroyQuickTimeEngineHook());
    EXPECT_EQ(QuickTimeEngineHook::Instance(), nullptr);
    EXPECT_FALSE(fs::exists(KeepAliveFile()));
    EXPECT_TRUE(NoReports());
}

// Another run on the same title keeps its keep-alive movie: this one starts without the
// sound, says why, and leaves the file alone.
TEST_F(QuickTimeEngineHookTest, AKeepAliveFileOfAnotherRunIsReportedAndLeftAlone)
{
    WriteTestFile(KeepAliveFile(), "another run's movie");
    // The start still succeeds: a file that is already there costs the hook only its sound. A file
    // that cannot be made fails the start, as the table of failed steps below shows.
    ASSERT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, &m_keepAlivePath));
    EXPECT_TRUE(m_services.TakeReports({ { Hook::kKeepAliveFileInUse, "C:\\Vorlund.mov" } }));
    PlayFor(500ms);
    EXPECT_TRUE(DestroyQuickTimeEngineHook());
    EXPECT_EQ(ReadTestFile(KeepAliveFile()), "another run's movie");
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeEngineHookTest, OneHookAtATime)
{
    // Idle without a hook has to do nothing and report nothing: the check below expects a single
    // report, the one from the failed destroy.
    QuickTimeEngineHook::Idle();
    EXPECT_FALSE(DestroyQuickTimeEngineHook());
    EXPECT_TRUE(m_services.TakeReports({ { ResourceEngineHookError::kNotInstalled } }));
    ASSERT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, nullptr));
    QuickTimeEngineHook* first = QuickTimeEngineHook::Instance();
    // The refused call passes a keep-alive path although the first did not, so a file would appear
    // if it got as far as making one.
    EXPECT_FALSE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, &m_keepAlivePath));
    EXPECT_TRUE(m_services.TakeReports({ { ResourceEngineHookError::kAlreadyInstalled } }));
    EXPECT_EQ(QuickTimeEngineHook::Instance(), first);
    // Without a keep-alive path there is no file.
    EXPECT_FALSE(fs::exists(KeepAliveFile()));
    EXPECT_TRUE(DestroyQuickTimeEngineHook());
    QuickTimeEngineHook::Idle();
    EXPECT_TRUE(NoReports());
}

TEST_F(QuickTimeEngineHookTest, AFailedStartReportsItsStepAndLeavesNothing)
{
    struct Row {
        char const* routine;
        std::vector<RecordedReport> reports;
    };
    // The first four steps belong to the hook itself and give one report. The later ones belong to
    // the keep-alive movie, and their error passes outwards: a failed NewHandle gives
    // kNoMemoryHandle, then kAddSampleFailed, then kKeepAliveFailed, and the loop adds
    // kInstallRefused at the end.
    std::vector<Row> const rows = {
        { "InitializeQTML", { { Hook::kInitializeFailed } } },
        { "EnterMovies", { { Hook::kEnterMoviesFailed } } },
        { "Gestalt", { { Hook::kGestaltFailed } } },
        { "CreatePortAssociation", { { Hook::kNoPort } } },
        { "NativePathNameToFSSpec", { { Hook::kFileSpecFailed }, { Hook::kKeepAliveFailed } } },
        { "CreateMovieFile", { { Hook::kCreateMovieFileFailed }, { Hook::kKeepAliveFailed } } },
        { "NewMovieTrack", { { Hook::kNoTrack }, { Hook::kKeepAliveFailed } } },
        { "NewTrackMedia", { { Hook::kNoMedia }, { Hook::kKeepAliveFailed } } },
        { "NewHandle", { { Hook::kNoMemoryHandle }, { Hook::kAddSampleFailed }, { Hook::kKeepAliveFailed } } },
        { "SetHandleSize", { { Hook::kHandleSizeFailed }, { Hook::kAddSampleFailed }, { Hook::kKeepAliveFailed } } },
        { "BeginMediaEdits", { { Hook::kBeginEditsFailed }, { Hook::kAddSampleFailed }, { Hook::kKeepAliveFailed } } },
        { "AddMediaSample", { { Hook::kAddMediaSampleFailed }, { Hook::kAddSampleFailed }, { Hook::kKeepAliveFailed } } },
        { "EndMediaEdits", { { Hook::kEndEditsFailed }, { Hook::kAddSampleFailed }, { Hook::kKeepAliveFailed } } },
        { "InsertMediaIntoTrack", { { Hook::kInsertMediaFailed }, { Hook::kAddSampleFailed }, { Hook::kKeepAliveFailed } } },
        { "AddMovieResource", { { Hook::kAddMovieResourceFailed }, { Hook::kAddSampleFailed }, { Hook::kKeepAliveFailed } } },
        { "NewMovieController", { { Hook::kControllerMissing }, { Hook::kNoController }, { Hook::kKeepAliveFailed } } },
        { "ScaleMovieSegment", { { Hook::kScaleFailed }, { Hook::kStartFailed }, { Hook::kKeepAliveFailed } } },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.routine);
        plat::test::FailMovieRoutine(row.routine, -37);
        EXPECT_FALSE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, &m_keepAlivePath));
        auto expected = row.reports;
        expected.push_back({ ResourceEngineHookError::kInstallRefused });
        EXPECT_TRUE(m_services.TakeReports(expected));
        EXPECT_EQ(QuickTimeEngineHook::Instance(), nullptr);
        // Steps after CreateMovieFile fail when the file has already been made, so this also
        // checks that a failed start deletes it again.
        EXPECT_FALSE(fs::exists(KeepAliveFile()));
        // What the failed start set up was released: the next start succeeds.
        plat::test::FailMovieRoutine(row.routine, 0, 0);
        ASSERT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, &m_keepAlivePath));
        EXPECT_TRUE(DestroyQuickTimeEngineHook());
        EXPECT_TRUE(NoReports());
    }
}

TEST_F(QuickTimeEngineHookTest, RefusesAnOldVersionAndAMissingWindow)
{
    plat::test::SetMovieServicesVersion(0x03028000);
    EXPECT_FALSE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, nullptr));
    EXPECT_TRUE(m_services.TakeReports({ { Hook::kTooOld }, { ResourceEngineHookError::kInstallRefused } }));
    // The version is raised before the window is left out, so that the second refusal comes from
    // the window and not again from the version.
    plat::test::SetMovieServicesVersion(0x04000000);
    EXPECT_FALSE(CreateQuickTimeEngineHook(nullptr, nullptr, nullptr, nullptr));
    EXPECT_TRUE(m_services.TakeReports({ { Hook::kNoWindow }, { ResourceEngineHookError::kInstallRefused } }));
    EXPECT_EQ(QuickTimeEngineHook::Instance(), nullptr);
    EXPECT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, nullptr));
}

TEST_F(QuickTimeEngineHookTest, AFailedShutDownStepStillRunsTheOthers)
{
    ASSERT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, &m_keepAlivePath));
    // Both failures are planted after a good start. The failed close must not keep the
    // controller's disposal from being tried, the file from being deleted or the instance from
    // being cleared; the return value and kUninstallRefused still tell of the trouble.
    plat::test::FailMovieRoutine("CloseMovieFile", -36);
    plat::test::FailMovieRoutine("DisposeMovieController", -50);
    EXPECT_FALSE(DestroyQuickTimeEngineHook());
    EXPECT_TRUE(m_services.TakeReports({ { Hook::kCloseMovieFileFailed }, { Hook::kDisposeControllerFailed },
        { Hook::kKeepAliveDisposeFailed }, { ResourceEngineHookError::kUninstallRefused } }));
    EXPECT_EQ(QuickTimeEngineHook::Instance(), nullptr);
    EXPECT_FALSE(fs::exists(KeepAliveFile()));
}

}

namespace {

TEST_F(QuickTimeEngineHookTest, WhileItRunsViewportWindowsGetPortsOfTheirOwn)
{
    EXPECT_EQ(WindowPortAssociations::Installed(), nullptr);
    ASSERT_TRUE(CreateQuickTimeEngineHook(m_window, nullptr, nullptr, nullptr));
    WindowPortAssociations* ports = WindowPortAssociations::Installed();
    // The hook itself is the installed association service, so code that knows only
    // WindowPortAssociations reaches it while it runs.
    ASSERT_EQ(ports, QuickTimeEngineHook::Instance());
    HWND const other = CreateWindowExA(0, "SoundFixtureWindow", "Viewport", WS_POPUP, 0, 0, 8, 8, nullptr, nullptr, nullptr,
        nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(QT::GetNativeWindowPort(other), nullptr);
    EXPECT_TRUE(ports->Associate(other));
    EXPECT_NE(QT::GetNativeWindowPort(other), nullptr);
    ports->Dissociate(other);
    EXPECT_EQ(QT::GetNativeWindowPort(other), nullptr);
    EXPECT_NE(QT::GetNativeWindowPort(m_window), nullptr) << "the main window keeps the hook's own port";
    DestroyWindow(other);
    EXPECT_TRUE(DestroyQuickTimeEngineHook());
    EXPECT_EQ(WindowPortAssociations::Installed(), nullptr);
    EXPECT_TRUE(m_services.ReportsAre({}));
}

}
