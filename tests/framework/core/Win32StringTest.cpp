/*
 * Checks that Win32String copies text up to its first NUL, unaffected by later changes, and takes
 * null as empty.
 */
#include "framework/core/Win32String.h"

#include <gtest/gtest.h>

using namespace Ravo::Omk;

TEST(Win32StringTest, CopiesThePlatformTextUpToItsNul)
{
    char found[] = "DATA.ZOB\0junk";
    Win32String const name(found);
    found[0] = 'X';
    EXPECT_STREQ(name.CStr(), "DATA.ZOB");
    EXPECT_EQ(name.Length(), 8u);
    EXPECT_TRUE(name == String("DATA.ZOB"));
    EXPECT_EQ(Win32String(nullptr).Length(), 0u);
}
