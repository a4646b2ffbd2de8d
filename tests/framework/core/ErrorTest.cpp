/*
 * Checks what a single Error answers before, during and after a report, and what happens when
 * there is nowhere to report to. Tests on the ReportingTest fixture read the outcome back from
 * m_services, while the plain TEST cases swap the installed services themselves or need none. An
 * Error takes one report at most; without one it answers GenericErrorId and counts as neither
 * failed nor succeeded.
 */
#include "framework/core/Error.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/ErrorHandle.h"
#include "framework/core/ErrorSystem.h"
#include "framework/core/ResourceHandle.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/String.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Ravo::Omk;

namespace {

constexpr ErrorId kSampleCode = MakeErrorId(kApplicationFacility, 5);

using ErrorTest = ReportingTest;

}

TEST(ErrorIdCounterTest, FirstResourceErrorAndHandleIds)
{
    // The counters are process-wide: the check runs in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe style starts the test program again, so the counters begin afresh; a plain
    // fork would inherit the values already reached. Resource and Error draw from one counter (1,
    // 2, 3) while the handle starts its own at 1. The child passes its verdict back as the exit
    // code, and _Exit leaves without running destructors.
    EXPECT_EXIT(
        {
            Resource first;
            Error second;
            ResourceHandle handle(nullptr);
            Resource third;
            bool const numbered = first.Id() == 1 && second.Id() == 2 && handle.Id() == 1 && third.Id() == 3;
            std::_Exit(numbered ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ErrorTest, UnreportedErrorAnswersGeneric)
{
    Error error;
    EXPECT_EQ(error.Code(), GenericErrorId);
    EXPECT_EQ(error.Message(), nullptr);
    // Both answers are false without a report, so a caller must not read "not failed" as success.
    EXPECT_FALSE(error.Failed());
    EXPECT_FALSE(error.Succeeded());
    EXPECT_EQ(error.Facility(), 0u);
    EXPECT_EQ(error.CodeNumber(), 0);
    EXPECT_EQ(error.Severity(), 0);
    EXPECT_EQ(error.FacilityKind(), 0);
    EXPECT_FALSE(error.HasHandle());
}

TEST_F(ErrorTest, ReportAnswersFromTheReport)
{
    Error error;
    String const context("Resource System");
    error.Report(ResourceSystemError::kNoEngine, &context);
    ASSERT_TRUE(error.HasHandle());
    EXPECT_EQ(error.Code(), ResourceSystemError::kNoEngine);
    ASSERT_NE(error.Message(), nullptr);
    EXPECT_STREQ(error.Message()->CStr(), "Resource System");
    EXPECT_TRUE(error.Failed());
    EXPECT_FALSE(error.Succeeded());
    // This is 2 to the power of 32, so a facility does not fit in a 32-bit type. The code number
    // below comes back as plain 15, without the facility's bits.
    EXPECT_EQ(error.Facility(), 0x100000000u);
    EXPECT_EQ(error.FacilityKind(), 1);
    EXPECT_EQ(error.CodeNumber(), 15);
    EXPECT_EQ(error.Severity(), 1);
    EXPECT_TRUE(m_services.TakeReports({{ResourceSystemError::kNoEngine, "Resource System"}}));
}

TEST_F(ErrorTest, SecondReportIsIgnored)
{
    Error error;
    error.Report(kSampleCode, nullptr);
    error.Report(ResourceSystemError::kNoEngine, nullptr);
    EXPECT_EQ(error.Code(), kSampleCode);
    // One entry shows that the second report never reached the error system, not merely that the
    // Error kept its first code.
    EXPECT_TRUE(m_services.TakeReports({{kSampleCode}}));
}

TEST_F(ErrorTest, ReportKeepsACopyOfTheContext)
{
    Error error;
    {
        // The string is changed and then destroyed before the message is read, so a shared buffer
        // would show the X and a kept pointer would dangle. The 9 passed to Append is the length
        // of the added text.
        String context("File::Changed");
        error.Report(kSampleCode, &context);
        context.SetAt(0, 'X');
        context.Append(" and more", 9);
    }
    ASSERT_NE(error.Message(), nullptr);
    EXPECT_STREQ(error.Message()->CStr(), "File::Changed");

    Error withoutContext;
    withoutContext.Report(kSampleCode, nullptr);
    // A missing context stays null and does not become an empty string, so callers must test
    // Message before using it.
    EXPECT_EQ(withoutContext.Message(), nullptr);
    EXPECT_TRUE(m_services.TakeReports({{kSampleCode, "File::Changed"}, {kSampleCode}}));
}

TEST_F(ErrorTest, SuccessCodeIsNeitherFailedNorGeneric)
{
    Error error;
    error.Report(NullErrorId, nullptr);
    EXPECT_EQ(error.Code(), NullErrorId);
    // A reported success code answers true here, unlike an Error with no report, which answers
    // false.
    EXPECT_TRUE(error.Succeeded());
    EXPECT_FALSE(error.Failed());
}

TEST_F(ErrorTest, ReportFailureReportsAndReturnsFalse)
{
    // The result is false with or without a context, so a bool function can report and fail in one
    // return statement.
    EXPECT_FALSE(ReportFailure(kSampleCode, "Path::Parse"));
    EXPECT_FALSE(ReportFailure(kSampleCode));
    EXPECT_TRUE(m_services.TakeReports({{kSampleCode, "Path::Parse"}, {kSampleCode}}));
    // The reporting Error is gone; its report stays.
    EXPECT_EQ(m_services.Errors().HistorySize(), 2u);
}

TEST_F(ErrorTest, NoReportWhileTheApplicationHasNoErrorSystem)
{
    // The system lives on while hidden. Its history is still empty once it is visible again, so
    // the report was dropped and not held back for later.
    m_services.HideErrorSystem(true);
    Error error;
    String const context("Timer");
    error.Report(kSampleCode, &context);
    EXPECT_FALSE(error.HasHandle());
    EXPECT_EQ(error.Code(), GenericErrorId);
    EXPECT_EQ(error.Retrieve(0, true), GenericErrorId);
    m_services.HideErrorSystem(false);
    EXPECT_TRUE(m_services.ReportsAre({}));
    EXPECT_EQ(m_services.Errors().HistorySize(), 0u);
}

TEST(ErrorWithoutServicesTest, ReportDoesNothingAndDoesNotCrash)
{
    // Install returns the services it replaces; they are kept so that the end of the test can put
    // them back for the tests that follow.
    ApplicationServices* previous = ApplicationServices::Install(nullptr);
    EXPECT_EQ(ApplicationServices::Current(), nullptr);
    EXPECT_EQ(ApplicationServices::CurrentErrorSystem(), nullptr);
    EXPECT_EQ(ApplicationServices::CurrentStorageSystem(), nullptr);
    EXPECT_EQ(ApplicationServices::CurrentTimerSystem(), nullptr);
    {
        // The scope makes the Error's destructor run while no services are installed as well.
        Error error;
        error.Report(kSampleCode, nullptr);
        EXPECT_EQ(error.Code(), GenericErrorId);
        EXPECT_EQ(error.Retrieve(0, false), GenericErrorId);
        EXPECT_FALSE(ReportFailure(kSampleCode, "Volume"));
    }
    ApplicationServices::Install(previous);
}

TEST(TestServicesTest, InstallsItselfAndRestoresThePrevious)
{
    ApplicationServices* before = ApplicationServices::Current();
    {
        TestServices outer;
        EXPECT_EQ(ApplicationServices::Current(), &outer);
        {
            TestServices inner;
            EXPECT_EQ(ApplicationServices::CurrentErrorSystem(), &inner.Errors());
            // The report must land in the innermost services only; the outer recorder is checked
            // to be empty further down.
            ReportFailure(kSampleCode);
            EXPECT_TRUE(inner.TakeReports({{kSampleCode}}));
        }
        // Each object restores the services it found, so nested ones must be destroyed in reverse
        // order, as these scopes ensure.
        EXPECT_EQ(ApplicationServices::Current(), &outer);
        EXPECT_TRUE(outer.ReportsAre({}));
    }
    EXPECT_EQ(ApplicationServices::Current(), before);
}
