/*
 * Checks the text of each exception type, also through a base reference, where the derived text
 * must win.
 */
#include "framework/core/Exception.h"

#include <gtest/gtest.h>

using namespace Ravo::Omk;

TEST(ExceptionTest, TextsNameTheKind)
{
    EXPECT_STREQ(Exception().Text(), "Exception");
    EXPECT_STREQ(RangeException().Text(), "Range Exception");
    Exception const& asBase = RangeException();
    EXPECT_STREQ(asBase.Text(), "Range Exception");
}
