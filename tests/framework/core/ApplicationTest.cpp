/*
 * Drives applications through start, run and shutdown and checks the exit code, the reports and
 * who deletes the state graph. Constructing an application registers it globally, and
 * RunApplication and WinMain work on that registered object, so the tests build one and then pass
 * no pointer to it. Test subclasses replace single steps with scripted outcomes or count the
 * calls. The exit codes are 0 for success, 1 without an application, 2 for a failed step, 3 for an
 * exception and 4 for exhausted memory. Objects have to leave scope before the next test, which
 * may expect nothing to be registered.
 */
#include "framework/core/Application.h"
#include "framework/core/Exception.h"
#include "framework/core/StateGraph.h"
#include "framework/core/Win32Application.h"
#include "tests/support/TestServices.h"

#include <plat/test.h>
#include <win32/user.h>

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <utility>

using namespace Ravo::Omk;

namespace {

// The ways a scripted step can end; Perform turns a value into the matching behaviour.
enum class Outcome { Succeed, Fail, ThrowRange, ExhaustMemory };

// Fails an allocation the way the standard allocation operator does: by calling the
// installed new-handler, which the application main installs.
void ExhaustMemory()
{
    std::new_handler const handler = std::get_new_handler();
    // A fatal assertion needs a void function, which is why this is not part of Perform. On
    // failure it returns here instead of calling a null handler.
    ASSERT_NE(handler, nullptr);
    handler();
}

// Returns the step's result for the first two outcomes and leaves by an exception for ThrowRange.
bool Perform(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Succeed:
        return true;
    case Outcome::Fail:
        return false;
    case Outcome::ThrowRange:
        throw RangeException();
    case Outcome::ExhaustMemory:
        ExhaustMemory();
        // Reached only when the handler returns or is missing. The step then counts as a success,
        // so a row that expects code 4 fails.
        return true;
    }
    return true;
}

// An application whose steps succeed, fail, throw or exhaust memory as told, and
// which counts how often each step ran.
class ScriptedApplication : public Application {
public:
    // The base constructor registers the object, so RunApplication finds it without being given
    // it.
    ScriptedApplication()
        : Application(String("Scripted"))
    {
    }

    // Set before RunApplication; the defaults make a run that succeeds throughout.
    Outcome initialise = Outcome::Succeed;
    Outcome run = Outcome::Succeed;
    Outcome shutdown = Outcome::Succeed;
    int initialiseCalls = 0;
    int runCalls = 0;
    int shutdownCalls = 0;

    bool Initialise(BasicVector<String> const& arguments) override
    {
        // Counted before the outcome is performed, so a step that throws is counted too.
        ++initialiseCalls;
        // The base start runs only when the scripted outcome is a success.
        return Perform(initialise) && Application::Initialise(arguments);
    }
    bool Run() override
    {
        ++runCalls;
        // Leaves out the base loop, so the run ends at once with the scripted result.
        return Perform(run);
    }
    bool Shutdown() override
    {
        ++shutdownCalls;
        // The base shutdown comes first, so its cleanup is done even when the scripted outcome
        // then throws.
        bool const base = Application::Shutdown();
        return Perform(shutdown) && base;
    }
};

// One case: the outcome of the three steps, the exit code and how often Run may be entered, which
// is 0 when the start does not succeed.
struct ExitCodeRow {
    char const* name;
    Outcome initialise;
    Outcome run;
    Outcome shutdown;
    int code;
    int runCalls;
};

class ExitCodeTest : public testing::TestWithParam<ExitCodeRow> { };

// Shutdown has to run exactly once in every row: after a failed or throwing start, and without a
// second try when Shutdown itself throws.
TEST_P(ExitCodeTest, MapsTheOutcomeAndAlwaysShutsDownOnce)
{
    auto const& row = GetParam();
    ScriptedApplication application;
    application.initialise = row.initialise;
    application.run = row.run;
    application.shutdown = row.shutdown;

    BasicVector<String> arguments;
    EXPECT_EQ(RunApplication(arguments), row.code);
    EXPECT_EQ(application.initialiseCalls, 1);
    EXPECT_EQ(application.runCalls, row.runCalls);
    EXPECT_EQ(application.shutdownCalls, 1);
}

// A shutdown that returns false takes precedence over an earlier exception: a throwing run alone
// gives 3, but followed by a failing shutdown it gives 2. The same turns 4 into 2 after exhausted
// memory.
INSTANTIATE_TEST_SUITE_P(Table, ExitCodeTest,
    testing::Values(
        ExitCodeRow { "AllSucceed", Outcome::Succeed, Outcome::Succeed, Outcome::Succeed, 0, 1 },
        ExitCodeRow { "InitialiseFails", Outcome::Fail, Outcome::Succeed, Outcome::Succeed, 2, 0 },
        ExitCodeRow { "RunFails", Outcome::Succeed, Outcome::Fail, Outcome::Succeed, 2, 1 },
        ExitCodeRow { "RunThrows", Outcome::Succeed, Outcome::ThrowRange, Outcome::Succeed, 3, 1 },
        ExitCodeRow { "InitialiseThrows", Outcome::ThrowRange, Outcome::Succeed, Outcome::Succeed, 3, 0 },
        ExitCodeRow { "RunExhaustsMemory", Outcome::Succeed, Outcome::ExhaustMemory, Outcome::Succeed, 4, 1 },
        ExitCodeRow { "ShutdownFails", Outcome::Succeed, Outcome::Succeed, Outcome::Fail, 2, 1 },
        ExitCodeRow { "ShutdownFailsAfterThrow", Outcome::Succeed, Outcome::ThrowRange, Outcome::Fail, 2, 1 },
        ExitCodeRow { "ShutdownFailsAfterMemory", Outcome::Succeed, Outcome::ExhaustMemory, Outcome::Fail, 2, 1 },
        ExitCodeRow { "ShutdownFailsAfterFailedInitialise", Outcome::Fail, Outcome::Succeed, Outcome::Fail, 2, 0 },
        // An exception escaping Shutdown is caught like one escaping Run.
        ExitCodeRow { "ShutdownThrows", Outcome::Succeed, Outcome::Succeed, Outcome::ThrowRange, 3, 1 },
        ExitCodeRow { "ShutdownExhaustsMemory", Outcome::Succeed, Outcome::Succeed, Outcome::ExhaustMemory, 4, 1 }),
    [](auto const& info) { return std::string(info.param.name); });

// An application whose base hooks fail as told, with a graph whose start and stop
// fail as told: every failure leaves its own report.
class HookApplication : public Application {
public:
    HookApplication()
        : Application(String("Hooks"))
    {
    }

    // A graph with fixed answers. It gets them from CreateStateGraph before the application takes
    // it over.
    struct Graph : StateGraph {
        ~Graph() override
        {
            if (deletions != nullptr)
                ++*deletions;
        }
        bool startResult = true;
        bool stopResult = true;
        // Counts the graph's deletions, when set.
        int* deletions = nullptr;
        bool Start() override { return startResult; }
        bool Stop() override { return stopResult; }
        void Update() override { ++updates; }
        // Raised by the main loop through Update; read it before Shutdown deletes the graph.
        int updates = 0;
    };

    // The results the hooks return. They have to be set before the application starts, because
    // CreateStateGraph copies the graph's values when it builds the graph.
    bool createSystems = true;
    bool destroySystems = true;
    // createGraph is only what the hook returns, while makeGraph decides whether a graph is
    // installed. With createGraph false the start fails although the application already holds a
    // graph.
    bool createGraph = true;
    bool makeGraph = true;
    bool graphStarts = true;
    bool graphStops = true;
    Outcome run = Outcome::Succeed;
    // Does not own the graph; it dangles once Shutdown or the application's destructor has deleted
    // it.
    Graph* graph = nullptr;
    // Where the graph counts its deletions, when set.
    int* graphDeletions = nullptr;

    // Unlike ScriptedApplication, this goes on into the real loop after a success.
    bool Run() override { return Perform(run) && Application::Run(); }

protected:
    bool CreateSystems() override { return createSystems; }
    bool DestroySystems() override { return destroySystems; }
    // Asks for the end in the first frame; without it the loop would go on.
    void UpdateSystems() override { Quit(); }
    bool CreateStateGraph() override
    {
        if (makeGraph) {
            auto made = std::make_unique<Graph>();
            made->startResult = graphStarts;
            made->stopResult = graphStops;
            made->deletions = graphDeletions;
            // Taken before the move below, which leaves the unique pointer empty.
            graph = made.get();
            SetMainGraph(std::move(made));
        }
        return createGraph;
    }
};

// One case: a function that sets up the application, the exit code and the reports in the order
// they are made. The lambdas in the table capture nothing, so they convert to a plain function
// pointer.
struct ReportRow {
    char const* name;
    void (*configure)(HookApplication&);
    int code;
    std::vector<RecordedReport> reports;
};

class ApplicationReportTest : public ReportingTest, public testing::WithParamInterface<ReportRow> { };

TEST_P(ApplicationReportTest, ReportsEachFailedStep)
{
    auto const& row = GetParam();
    HookApplication application;
    row.configure(application);
    BasicVector<String> arguments;
    EXPECT_EQ(RunApplication(arguments), row.code);
    EXPECT_TRUE(m_services.TakeReports(row.reports));
    // Holds in every row, also where the start failed after the graph had been set.
    EXPECT_EQ(application.MainGraph(), nullptr);
}

// A failed stop does not keep the systems from being destroyed, so StopAndDestroyFail leaves two
// reports, the stop first. After a failed start the shutdown adds no report of its own.
INSTANTIATE_TEST_SUITE_P(Table, ApplicationReportTest,
    testing::Values(
        ReportRow { "Succeeds", [](HookApplication&) {}, 0, {} },
        ReportRow { "WithoutGraph", [](HookApplication& a) { a.makeGraph = false; }, 0, {} },
        ReportRow { "CreateSystemsFails", [](HookApplication& a) { a.createSystems = false; }, 2,
            { { ApplicationError::kCreateSystemsFailed } } },
        ReportRow { "CreateStateGraphFails", [](HookApplication& a) { a.createGraph = false; }, 2,
            { { ApplicationError::kCreateStateGraphFailed } } },
        ReportRow { "GraphStartFails", [](HookApplication& a) { a.graphStarts = false; }, 2,
            { { ApplicationError::kStartGraphFailed } } },
        ReportRow { "GraphStopFails", [](HookApplication& a) { a.graphStops = false; }, 2,
            { { ApplicationError::kStopGraphFailed } } },
        ReportRow { "DestroySystemsFails", [](HookApplication& a) { a.destroySystems = false; }, 2,
            { { ApplicationError::kDestroySystemsFailed } } },
        ReportRow { "StopAndDestroyFail", [](HookApplication& a) { a.graphStops = false; a.destroySystems = false; }, 2,
            { { ApplicationError::kStopGraphFailed }, { ApplicationError::kDestroySystemsFailed } } },
        ReportRow { "RunThrows", [](HookApplication& a) { a.run = Outcome::ThrowRange; }, 3,
            { { ApplicationError::kUnexpectedException } } },
        ReportRow { "RunExhaustsMemory", [](HookApplication& a) { a.run = Outcome::ExhaustMemory; }, 4,
            { { ApplicationError::kOutOfMemory } } }),
    [](auto const& info) { return std::string(info.param.name); });

TEST_F(ReportingTest, TheGraphIsUpdatedOncePerFrame)
{
    HookApplication application;
    BasicVector<String> arguments;
    ASSERT_TRUE(application.Initialise(arguments));
    ASSERT_TRUE(application.Run());
    // UpdateSystems quits in the first frame, yet the graph is still updated in that frame.
    EXPECT_EQ(application.graph->updates, 1);
    EXPECT_TRUE(application.Shutdown());
}

// The application owns its graph alone: Shutdown deletes it, and the application's
// destruction deletes one that no shut-down took, as after a start that failed inside it.
TEST_F(ReportingTest, TheGraphIsDeletedOnceWithOrWithoutAShutDown)
{
    for (bool const shutDown : { false, true }) {
        SCOPED_TRACE(shutDown ? "shut down" : "not shut down");
        // Declared outside the inner block because the graph writes to it while the application is
        // being destroyed.
        int deletions = 0;
        {
            HookApplication application;
            application.graphStarts = false;
            application.graphDeletions = &deletions;
            // The start fails only after the graph was handed over, so the application still owns
            // one here.
            EXPECT_FALSE(application.Initialise(BasicVector<String>()));
            EXPECT_TRUE(m_services.TakeReports({ { ApplicationError::kStartGraphFailed } }));
            if (shutDown) {
                EXPECT_TRUE(application.Shutdown());
            }
        }
        // One deletion either way: after a shutdown the destructor finds no graph left to delete.
        EXPECT_EQ(deletions, 1);
    }
}

TEST(RunApplicationTest, WithoutAnApplicationReturnsOne)
{
    // The result 1 means something only if no application of another test is still registered.
    ASSERT_EQ(Application::Registered(), nullptr);
    BasicVector<String> arguments;
    EXPECT_EQ(RunApplication(arguments), 1);
}

TEST(RunApplicationTest, RestoresTheNewHandler)
{
    // The run installs a handler of its own for the time it lasts; the one found here has to be
    // back afterwards.
    std::new_handler const before = std::get_new_handler();
    ScriptedApplication application;
    BasicVector<String> arguments;
    RunApplication(arguments);
    EXPECT_EQ(std::get_new_handler(), before);
}

TEST(ApplicationTest, TheLastConstructedIsRegisteredAndAnOlderOneDoesNotClearIt)
{
    // On the heap, so that it can be deleted while the younger application still exists.
    auto* first = new ScriptedApplication;
    EXPECT_EQ(Application::Registered(), first);
    {
        ScriptedApplication second;
        EXPECT_EQ(Application::Registered(), &second);
        // Only the registered object may clear the registration. If the older one did, the second
        // application would no longer be found.
        delete first;
        EXPECT_EQ(Application::Registered(), &second);
    }
    // Destroying the registered application leaves none.
    EXPECT_EQ(Application::Registered(), nullptr);
}

TEST(ApplicationTest, NameIsReplaceable)
{
    ScriptedApplication application;
    EXPECT_STREQ(application.Name()->CStr(), "Scripted");
    EXPECT_TRUE(application.SetName(String("Other")));
    EXPECT_STREQ(application.Name()->CStr(), "Other");
}

// A Win32 application that counts its frame steps and can act inside one.
class CountingWin32Application : public Win32Application {
public:
    CountingWin32Application()
        : Win32Application(String("Counting"))
    {
    }

    int systemUpdates = 0;
    // Both frame numbers count from 1. The default 0 means not at all, because the counter is
    // raised before it is compared.
    int quitAtUpdate = 0;
    int postQuitCodeAtUpdate = 0;
    int postedQuitCode = 0;

protected:
    void UpdateSystems() override
    {
        ++systemUpdates;
        if (systemUpdates == quitAtUpdate)
            Quit();
        // Posts WM_QUIT without going through Quit, as code outside the application could.
        if (systemUpdates == postQuitCodeAtUpdate)
            PostQuitMessage(postedQuitCode);
    }
};

// Calls WinMain directly, as the system would at program start, with a handle and a command line
// set by the test.
class Win32ApplicationTest : public ReportingTest {
protected:
    void SetUp() override
    {
        plat::test::Reset();
        plat::test::SetCommandLine("/opt/vorlund/Vorlund -x");
    }
    // Not null, because a start without an instance fails, and different from the previous
    // instance used below, so that a mix-up would show.
    HINSTANCE const m_instance = reinterpret_cast<HINSTANCE>(0x400000);
};

TEST_F(Win32ApplicationTest, QuitEndsTheLoopAfterTheCurrentFrame)
{
    CountingWin32Application application;
    application.quitAtUpdate = 3;
    EXPECT_EQ(WinMain(m_instance, nullptr, nullptr, SW_SHOW), 0);
    // The third step finished; the fourth fetched WM_QUIT and skipped the systems.
    EXPECT_EQ(application.systemUpdates, 3);
    // Set by Quit; it tells the application's own end from a foreign WM_QUIT.
    EXPECT_TRUE(application.ExitFlag());
}

TEST_F(Win32ApplicationTest, AForeignQuitWithACodeFailsTheRun)
{
    CountingWin32Application application;
    application.postQuitCodeAtUpdate = 1;
    application.postedQuitCode = 7;
    // The posted code 7 is not passed on: a quit with a code other than 0 makes Run fail, which
    // gives 2.
    EXPECT_EQ(WinMain(m_instance, nullptr, nullptr, SW_SHOW), 2);
    EXPECT_FALSE(application.ExitFlag());
}

TEST_F(Win32ApplicationTest, KeepsTheStartValuesUntilShutdown)
{
    CountingWin32Application application;
    application.quitAtUpdate = 1;
    auto const previous = reinterpret_cast<HINSTANCE>(0x500000);
    // SW_SHOWMAXIMIZED differs from the default SW_SHOW, so the checks below can tell a kept value
    // from a reset one.
    EXPECT_EQ(WinMain(m_instance, previous, nullptr, SW_SHOWMAXIMIZED), 0);
    EXPECT_EQ(application.Instance(), m_instance);
    EXPECT_EQ(application.PrevInstance(), previous);
    EXPECT_EQ(application.ShowCommand(), SW_SHOWMAXIMIZED);
    // The application keeps its own copies, while the shared start values are back at their
    // defaults after the shutdown.
    EXPECT_EQ(StartValues().instance, nullptr);
    EXPECT_EQ(StartValues().showCommand, SW_SHOW);
}

TEST_F(Win32ApplicationTest, InitialiseWithoutWinMainFails)
{
    CountingWin32Application application;
    BasicVector<String> arguments;
    // No WinMain has stored an instance, so the start values hold a null one and the start is
    // refused.
    EXPECT_FALSE(application.Initialise(arguments));
    EXPECT_TRUE(m_services.TakeReports({ { Win32ApplicationError::kNoInstance } }));
}

TEST_F(Win32ApplicationTest, ASecondStartAfterShutdownFails)
{
    CountingWin32Application application;
    application.quitAtUpdate = 1;
    EXPECT_EQ(WinMain(m_instance, nullptr, nullptr, SW_SHOW), 0);
    BasicVector<String> arguments;
    // The first shutdown cleared the start values, and RunApplication does not set them as WinMain
    // does. The start fails with 2, and the update count stays at 1 because the loop is not
    // entered again.
    EXPECT_EQ(RunApplication(arguments), 2);
    EXPECT_TRUE(m_services.TakeReports({ { Win32ApplicationError::kNoInstance } }));
    EXPECT_EQ(application.systemUpdates, 1);
}

TEST_F(Win32ApplicationTest, HandsTheWholeCommandLineOverAsOneArgument)
{
    struct Recording : CountingWin32Application {
        BasicVector<String> received;
        bool Initialise(BasicVector<String> const& arguments) override
        {
            received = arguments;
            return CountingWin32Application::Initialise(arguments);
        }
    } application;
    application.quitAtUpdate = 1;
    plat::test::SetCommandLine("\"/opt/My Title/Vorlund\" -x \"a b\"");
    EXPECT_EQ(WinMain(m_instance, nullptr, nullptr, SW_SHOW), 0);
    // The program path, the options and the quotes arrive unsplit; taking the line apart is left
    // to the receiver.
    ASSERT_EQ(application.received.size(), 1u);
    EXPECT_STREQ(application.received[0].CStr(), "\"/opt/My Title/Vorlund\" -x \"a b\"");
}

}
