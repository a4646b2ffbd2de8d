/*
 * Checks the fixed names the application object gives and how it recognises the ident text of a
 * data volume.
 */
#include "product/ForgewrightApp.h"

#include <gtest/gtest.h>

using Ravo::Omk::String;

namespace {

TEST(ForgewrightAppTest, NamesTheProductAndItsFiles)
{
    ForgewrightApp application;
    EXPECT_EQ(application.GetClassName(), "ForgewrightApp");
    EXPECT_EQ(application.GetName(), "ForgewrightApp");
    EXPECT_EQ(application.GetProductName(), "Vorlund");
    EXPECT_EQ(application.GetConfigScriptName(), "config.ini");
    EXPECT_EQ(application.GetTextLocaleName(), "Vorlund.loc");
    // Constructing the object is enough to make it the current application.
    EXPECT_EQ(MultimediaApplication::GetApplication(), &application);
}

TEST(ForgewrightAppTest, TheDataVolumesMarkBeginsTheIdentText)
{
    struct Case {
        char const* text;
        bool matches;
    };
    // The mark has to stand at the very start, in any letter case, and any text may follow it. A
    // leading space or a missing last digit fails.
    Case const cases[] = {
        {"Art. 6152", true},
        {"ART. 6152 Vorlund Robotics Set", true},
        {"art. 6152\r\n", true},
        {" Art. 6152", false},
        {"Art. 615", false},
        {"Art. 6153", false},
        {"", false},
    };
    ForgewrightApp application;
    for (Case const& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(application.MatchesProductIdent(String(row.text)), row.matches);
    }
}

}
