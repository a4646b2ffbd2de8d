/*
 * Looks up ids by keyword, ignoring case but not length. A word that is not in the table gives the
 * default id, which has all bits set until SetDefaultId replaces it, and the first id added for a
 * word stays.
 */
#include "engine/KeywordIds.h"

#include <gtest/gtest.h>

#include <cstdint>

using Ravo::Omk::String;

namespace {

TEST(KeywordIdsTest, FindsKeywordsWithoutRegardToCase)
{
    KeywordIds<unsigned> table;
    table.Add("Message", 3);
    table.Add("Messenger", 4);
    table.Add("Set", 5);
    table.Add("SetVar", 6);

    // Both windows lie in one buffer without a NUL behind "Set", so a lookup has to go by the
    // length of the window.
    String const text("Set, SETVAR");
    SubString set;
    set.Assign(text, 0, 3);
    SubString setVar;
    setVar.Assign(text, 5, 6);

    EXPECT_EQ(table.Find("message"), 3u);
    EXPECT_EQ(table.Find("MESSAGE"), 3u);
    EXPECT_EQ(table.Find("Message"), 3u);
    EXPECT_EQ(table.Find("messenger"), 4u);
    EXPECT_EQ(table.Find(set), 5u);
    EXPECT_EQ(table.Find(setVar), 6u);
    EXPECT_EQ(table.Find("Messages"), 0xFFFFFFFFu);
    EXPECT_EQ(table.Find("Messag"), 0xFFFFFFFFu);
    EXPECT_EQ(table.Find(""), 0xFFFFFFFFu);
}

TEST(KeywordIdsTest, FirstAddWins)
{
    KeywordIds<unsigned> table;
    table.Add("Play", 1);
    table.Add("PLAY", 2);
    // The entry from the first Add is found although the case differs, so nothing is inserted.
    EXPECT_FALSE(table.Insert({ SubString("play"), 3 }).second);
    EXPECT_EQ(table.Find("play"), 1u);
}

TEST(KeywordIdsTest, EnumerationTablesTakeTheirDefault)
{
    enum class Alignment : std::int32_t { Left, Center, Right };
    KeywordIds<Alignment> table;
    // All bits set reads as -1 in a signed type. The enumeration can hold it without a matching
    // enumerator because its underlying type is fixed.
    EXPECT_EQ(static_cast<std::int32_t>(table.Find("Center")), -1);
    table.SetDefaultId(Alignment::Left);
    table.Add("Center", Alignment::Center);
    table.Add("Right", Alignment::Right);
    EXPECT_EQ(table.Find("center"), Alignment::Center);
    EXPECT_EQ(table.Find("Middle"), Alignment::Left);
    EXPECT_EQ(table.DefaultId(), Alignment::Left);
}

}
