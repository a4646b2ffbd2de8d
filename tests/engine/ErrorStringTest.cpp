/*
 * Builds error contexts as quoted items with commas between them, and checks that ReportError
 * hands such a context on together with its code to the recorder in m_services.
 */
#include "engine/ErrorString.h"

#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

using Ravo::Omk::String;

namespace {

using ErrorStringTest = Ravo::Omk::ReportingTest;

TEST_F(ErrorStringTest, QuotesItemsAndSeparatesThemWithCommas)
{
    ErrorString context;
    EXPECT_STREQ(context.CStr(), "");
    context.Append("a").Append("b,c");
    EXPECT_STREQ(context.CStr(), "\"a\",\"b,c\"");

    // An appended empty item still counts: it leaves a pair of quotes, so the next item gets its
    // comma.
    ErrorString empty;
    empty.Append("");
    EXPECT_STREQ(empty.CStr(), "\"\"");
    empty.Append("x");
    EXPECT_STREQ(empty.CStr(), "\"\",\"x\"");
}

TEST_F(ErrorStringTest, ReportErrorReportsTheCodeWithTheContext)
{
    constexpr Ravo::Omk::ErrorId kCode = 0x0107000000010019;
    ReportError(kCode, ErrorString().Append("Button").Append("Movie"));
    EXPECT_TRUE(m_services.TakeReports({ { kCode, "\"Button\",\"Movie\"" } }));
}

}
