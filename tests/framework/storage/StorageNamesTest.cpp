/*
 * Pins down the two text comparisons used for storage names: one is exact to the byte, the other
 * asks whether a path is a folder or lies below it and ignores ASCII case.
 */
#include "framework/storage/StorageNames.h"

#include "framework/core/String.h"

#include <gtest/gtest.h>

namespace Ravo::Omk {
namespace {

TEST(StorageNamesTest, SameNameComparesLengthAndBytes)
{
    EXPECT_TRUE(SameName("Data", "Data"));
    EXPECT_FALSE(SameName("Data", "data"));
    EXPECT_FALSE(SameName("Data", "Dat"));
    EXPECT_TRUE(SameName("", String()));
}

TEST(StorageNamesTest, AFolderHoldsWhatBeginsWithItsNameAndASlash)
{
    struct Row {
        char const* path;
        char const* folder;
        bool within;
    };
    Row const rows[] = {
        {"HD0:/Tree", "HD0:/Tree", true},
        {"HD0:/Tree/Sub", "HD0:/Tree", true},
        {"HD0:/tree/Sub", "HD0:/Tree", true},
        {"HD0:/TreeHouse", "HD0:/Tree", false},
        {"HD0:/Tre", "HD0:/Tree", false},
        {"HD0:/Data/Intro.zob:", "HD0:/Data", true},
        {"HD0:/Data/Intro.zob:/sub", "HD0:/Data/Intro.zob:", true},
        {"RD0:/Tree", "HD0:/Tree", false},
        {"HD0:/\xc4/x", "HD0:/\xe4", false},
    };
    // A match has to end at the path's end or at a slash, so "HD0:/TreeHouse" is outside
    // "HD0:/Tree". Bytes 0xC4 and 0xE4 differ by 0x20 like an ASCII case pair but stay distinct.
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.path) + " in " + row.folder);
        EXPECT_EQ(IsWithinFolder(row.path, row.folder), row.within);
    }
}

}
}
