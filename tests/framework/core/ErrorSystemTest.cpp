/*
 * Drives failures through ReportFailure and Error, then looks the stored reports up again by
 * index, from the error system's history or from its engine, to pin down order, reference counts,
 * the size limit and tear-down. Most tests use the fixture's m_services, whose recorder lists what
 * was reported. Tests that need a special engine, or none, build a system with CreateErrorSystem,
 * install it through OwnErrorSystem and end with DestroyResourceSystem. Reports go to whichever
 * services are installed at that moment, so the scopes in these tests matter.
 */
#include "framework/core/ErrorSystem.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/Error.h"
#include "framework/core/ErrorEngine.h"
#include "framework/core/ErrorHandle.h"
#include "framework/core/ErrorSearchCriterion.h"
#include "framework/core/String.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ravo::Omk;

namespace {

// Two different codes, so a lookup by index shows which of the two reports it found.
constexpr ErrorId kFirst = MakeErrorId(kApplicationFacility, 1);
constexpr ErrorId kSecond = MakeErrorId(kApplicationFacility, 2);

using ErrorSystemTest = ReportingTest;

// Services that hand out an error system the test builds itself.
class OwnErrorSystem : public ApplicationServices {
public:
    // Members are initialised in declaration order, so m_system is set before Install(this) makes
    // this object current. Swapping the two fields would make it current while GetErrorSystem
    // still returned an unset pointer.
    explicit OwnErrorSystem(ErrorSystem* system)
        : m_system(system)
        , m_previous(Install(this))
    {
    }
    // Puts the earlier services back but leaves the system alone; the test that created the system
    // must destroy it.
    ~OwnErrorSystem() override { Install(m_previous); }
    ErrorSystem* GetErrorSystem() override { return m_system; }

private:
    ErrorSystem* m_system;
    ApplicationServices* m_previous;
};

// An engine that reports from inside its own Report, as an application's engine
// might when showing a report fails.
class ReportingErrorEngine : public ErrorEngine {
public:
    ReportingErrorEngine()
        : ErrorEngine("Reporting Engine")
    {
    }
    // The nested ReportFailure goes through the installed services, so it comes back to this
    // engine's own system when that one is installed. Counting first means that a nested report
    // reaching the engine would show up as a second count. The outer report is handed to the base
    // class only after the nested one has returned.
    ErrorHandle* Report(ErrorId code, String const* message) override
    {
        ++m_reports;
        ReportFailure(kSecond, "inside a report");
        return ErrorEngine::Report(code, message);
    }
    int m_reports = 0;
};

// An engine whose closes fail once it is told to, so that every close reports.
class FailingCloseEngine : public ErrorEngine {
public:
    FailingCloseEngine()
        : ErrorEngine("Failing Engine")
    {
    }
    // The flag starts out false, so reports can be stored normally before a test turns the
    // failures on.
    bool PostClose(ResourceHandle*, Resource*, bool) override { return !m_failCloses; }
    bool m_failCloses = false;
};

}

TEST_F(ErrorSystemTest, RetrievesFromTheHistoryNewestFirst)
{
    ReportFailure(kFirst, "first");
    ReportFailure(kSecond);
    // TakeReports empties the recorder's list, which is why ReportsAre({}) holds below, but it
    // leaves the history at two entries.
    EXPECT_TRUE(m_services.TakeReports({{kFirst, "first"}, {kSecond}}));

    Error newest;
    EXPECT_EQ(newest.Retrieve(0, true), kSecond);
    Error oldest;
    // With two reports stored, index 0 is kSecond and index 1, the last valid one, is kFirst.
    EXPECT_EQ(oldest.Retrieve(1, true), kFirst);
    ASSERT_NE(oldest.Message(), nullptr);
    EXPECT_STREQ(oldest.Message()->CStr(), "first");
    // A retrieval of its own does not change the history.
    EXPECT_TRUE(m_services.ReportsAre({}));
    EXPECT_EQ(m_services.Errors().HistorySize(), 2u);

    // Past the end: the error system reports the refusal, which grows the history.
    Error missing;
    // Two entries make index 2 the first invalid one. The refusal makes two reports of its own,
    // one for the index and one for the missing report, so the history goes from 2 to 4.
    EXPECT_EQ(missing.Retrieve(2, true), GenericErrorId);
    EXPECT_FALSE(missing.HasHandle());
    EXPECT_TRUE(m_services.TakeReports({{ErrorSystemError::kIndexOutOfRange},
                                        {ErrorSystemError::kNoReport, "Error System"}}));
    EXPECT_EQ(m_services.Errors().HistorySize(), 4u);
    Error latest;
    // Index 0 has moved on to the later of the two refusal reports.
    EXPECT_EQ(latest.Retrieve(0, true), ErrorSystemError::kNoReport);
}

TEST_F(ErrorSystemTest, RetrievesFromTheEngineAsFromTheHistory)
{
    ReportFailure(kFirst);
    ReportFailure(kSecond);
    Error fromHistory;
    Error fromEngine;
    EXPECT_EQ(fromHistory.Retrieve(0, true), kSecond);
    // The flag false searches the engine instead of the history; both searches must lead to the
    // same handle, not to a copy.
    EXPECT_EQ(fromEngine.Retrieve(0, false), kSecond);
    EXPECT_EQ(fromEngine.AttachedReport(), fromHistory.AttachedReport());
    // One reference belongs to the history and one to each of the two Errors that retrieved the
    // report.
    EXPECT_EQ(fromEngine.AttachedReport()->ReferenceCount(), 3u);

    Error missing;
    EXPECT_EQ(missing.Retrieve(7, false), GenericErrorId);
    // The last context names the place that refused: "Error Engine" here, "Error System" when the
    // history was searched.
    EXPECT_TRUE(m_services.TakeReports({{kFirst},
                                        {kSecond},
                                        {ErrorSystemError::kIndexOutOfRange},
                                        {ErrorSystemError::kNoReport, "Error Engine"}}));
}

TEST_F(ErrorSystemTest, RetrievalOnAnErrorWithAReportChangesNothing)
{
    ReportFailure(kFirst);
    Error error;
    error.Report(kSecond, nullptr);
    // Index 0 exists, so the generic answer comes from the Error already having a report, not from
    // a failed search.
    EXPECT_EQ(error.Retrieve(0, true), GenericErrorId);
    EXPECT_EQ(error.Code(), kSecond);
}

TEST_F(ErrorSystemTest, RetrievalCriterionNeedsIndexAndFlag)
{
    // The criterion holds pointers, so a field left unset differs from one that is 0 or false.
    // These locals must outlive the Open calls that read them.
    std::uint32_t const index = 0;
    bool const fromHistory = true;
    ReportFailure(kFirst);
    // One report exists, so index 0 could be found; clearing the recorder leaves only the two
    // refusals to compare below.
    m_services.ClearReports();

    ErrorSearchCriterion noIndex(false);
    noIndex.m_fromHistory = &fromHistory;
    EXPECT_EQ(m_services.Errors().Open(noIndex, nullptr), nullptr);

    ErrorSearchCriterion noFlag(false);
    noFlag.m_index = &index;
    EXPECT_EQ(m_services.Errors().Open(noFlag, nullptr), nullptr);

    EXPECT_TRUE(m_services.TakeReports({{ErrorSystemError::kNoIndex}, {ErrorSystemError::kNoFromHistory}}));
}

TEST_F(ErrorSystemTest, ReportOutlivesItsErrorWithOneReference)
{
    ErrorHandle* report = nullptr;
    {
        Error error;
        error.Report(kFirst, nullptr);
        // The raw pointer is used after the Error is gone. That is valid only because the history
        // keeps its own reference to the report.
        report = error.AttachedReport();
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->ReferenceCount(), 2u);
        EXPECT_EQ(report->FirstResource(), &error);
    }
    EXPECT_EQ(report->ReferenceCount(), 1u);
    // The destroyed Error has unlinked itself, so the report does not point at a dead object.
    EXPECT_EQ(report->FirstResource(), nullptr);
    EXPECT_EQ(m_services.Errors().FirstOpenHandle(), report);
    EXPECT_EQ(m_services.Recorder().ReportCount(), 1u);
    EXPECT_EQ(m_services.Errors().HistorySize(), 1u);
}

TEST_F(ErrorSystemTest, DestroyingTheSystemDetachesTheErrorsThatOutliveIt)
{
    // Lives on the heap so the test can destroy it at a chosen moment, after the system.
    auto survivor = std::make_unique<Error>();
    survivor->Report(kFirst, nullptr);
    Error retriever;
    EXPECT_EQ(retriever.Retrieve(0, true), kFirst);

    // Both Errors are attached to the same report here, so the tear-down has to detach more than
    // one.
    EXPECT_TRUE(m_services.DestroyErrorSystem());
    EXPECT_FALSE(survivor->HasHandle());
    EXPECT_FALSE(retriever.HasHandle());
    EXPECT_EQ(survivor->Code(), GenericErrorId);
    // Destroying it now touches nothing that is gone.
    survivor.reset();
}

TEST_F(ErrorSystemTest, HistoryKeepsTheNewestReportsUpToItsLimit)
{
    std::uint32_t const limit = ErrorSystem::kHistoryLimit;
    // An Error that still holds the oldest report when it is dropped from the history.
    Error holder;
    holder.Report(MakeErrorId(kApplicationFacility, 1), nullptr);
    // Together with the holder's number 1 this makes limit + 3 reports. The three oldest, 1 to 3,
    // fall out, so the oldest one kept is number 4.
    for (std::uint32_t number = 2; number <= limit + 3; ++number)
        ReportFailure(MakeErrorId(kApplicationFacility, std::uint16_t(number)), "repeated");

    EXPECT_EQ(m_services.Errors().HistorySize(), limit);
    Error newest;
    EXPECT_EQ(newest.Retrieve(0, true), MakeErrorId(kApplicationFacility, std::uint16_t(limit + 3)));
    Error oldestKept;
    // Index limit - 1 is the last valid one in a full history.
    EXPECT_EQ(oldestKept.Retrieve(limit - 1, true), MakeErrorId(kApplicationFacility, 4));

    // Dropped reports are freed, except the one the holder still has.
    EXPECT_EQ(m_services.Recorder().ReportCount(), limit + 1);
    EXPECT_EQ(holder.Code(), MakeErrorId(kApplicationFacility, 1));
    ASSERT_NE(holder.AttachedReport(), nullptr);
    // The history gave up its reference when it dropped the report; the one left is the holder's.
    EXPECT_EQ(holder.AttachedReport()->ReferenceCount(), 1u);
}

TEST_F(ErrorSystemTest, ReportFromInsideAReportIsDropped)
{
    // The test never deletes the engine; once it is added, taking it down is left to
    // DestroyResourceSystem.
    auto* engine = new ReportingErrorEngine;
    ErrorSystem* system = CreateErrorSystem(nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(CreateErrorEngine(engine), nullptr);
    ASSERT_TRUE(system->AddEngine(engine));
    {
        // The inner scope ends before the system is destroyed, so the stored Error is gone and the
        // fixture's services are current again by then.
        OwnErrorSystem services(system);
        ReportFailure(kFirst, "outer");
        // A nested report that got through to the engine would have made this 2.
        EXPECT_EQ(engine->m_reports, 1);
        EXPECT_EQ(system->HistorySize(), 1u);
        Error stored;
        EXPECT_EQ(stored.Retrieve(0, true), kFirst);
    }
    EXPECT_TRUE(DestroyResourceSystem(system));
}

TEST_F(ErrorSystemTest, ReportWithoutAnEngineEnds)
{
    ErrorSystem* system = CreateErrorSystem(nullptr);
    ASSERT_NE(system, nullptr);
    {
        // No engine was added, so storing a report fails. That failure is itself something to
        // report, and the call must still return instead of going round in circles.
        OwnErrorSystem services(system);
        Error error;
        error.Report(kFirst, nullptr);
        EXPECT_FALSE(error.HasHandle());
        EXPECT_EQ(system->HistorySize(), 0u);
        // A retrieval may report: its refusal runs into the same missing engine.
        Error retriever;
        EXPECT_EQ(retriever.Retrieve(0, false), GenericErrorId);
    }
    // Nothing was stored, so no handle is left open for the shut-down.
    EXPECT_EQ(system->FirstOpenHandle(), nullptr);
    EXPECT_TRUE(DestroyResourceSystem(system));
}

TEST_F(ErrorSystemTest, EngineReportWithoutSystem)
{
    auto engine = std::make_unique<ErrorEngine>("Loose Engine");
    String const message("lost");
    // The engine belongs to no system, so it returns null and the complaint goes to the fixture's
    // system. The caller's text "lost" is not part of that report.
    EXPECT_EQ(engine->Report(kFirst, &message), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoSystem}}));
}

TEST_F(ErrorSystemTest, CreateMakesNamedSystemAndEngine)
{
    ErrorSystem* system = CreateErrorSystem(nullptr);
    ErrorEngine* engine = CreateErrorEngine(nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(engine, nullptr);
    // System and engine are both expected to get 0x10000, so an id alone does not tell the two
    // kinds apart.
    EXPECT_EQ(system->Id(), 0x10000u);
    EXPECT_STREQ(system->Name().CStr(), "Error System");
    EXPECT_EQ(engine->Id(), 0x10000u);
    EXPECT_STREQ(engine->Name().CStr(), "Error Engine");
    EXPECT_TRUE(system->AddEngine(engine));
    EXPECT_TRUE(DestroyResourceSystem(system));
}

TEST_F(ErrorSystemTest, ReportsMadeWhileTheSystemIsDestroyedAreDropped)
{
    // Every close of a report fails and reports; kept, each such report would be
    // one more handle for the shut-down to close.
    auto* engine = new FailingCloseEngine;
    ErrorSystem* system = CreateErrorSystem(nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(CreateErrorEngine(engine), nullptr);
    ASSERT_TRUE(system->AddEngine(engine));
    // No inner scope here: the services must stay installed during the destruction, so that
    // reports made by failing closes go to the very system being shut down.
    OwnErrorSystem services(system);
    ReportFailure(kFirst);
    ReportFailure(kSecond);
    // Set only once both reports are stored, so that just the closes made from here on fail.
    engine->m_failCloses = true;
    // The failed closes show in the result; that the call returns at all shows the shut-down does
    // not chase new reports.
    EXPECT_FALSE(DestroyResourceSystem(system));
}
