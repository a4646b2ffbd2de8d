/*
 * Compares fragment trees made from text, and checks that copies point at the same characters as
 * their source. Two lists are equal if their texts, ignoring case, and their arguments match in
 * the same order and number.
 */
#include "engine/Fragment.h"
#include "tests/engine/ParsedFragments.h"

#include <gtest/gtest.h>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

TEST(FragmentTest, ComparesTreesWithoutRegardToCase)
{
    // Play() has one argument with an empty text and Play has none, so the two differ.
    struct Row {
        char const* a;
        char const* b;
        bool equal;
    } const rows[] = {
        { "Play(A)", "PLAY(a)", true },
        { "Play(A)", "Play(A,B)", false },
        { "Play", "Play()", false },
        { "Play(A(x))", "play(a(X))", true },
        { "Play(A(x))", "Play(A(y))", false },
        { "Play", "Plays", false },
        { "a, b", "A,B", true },
        { "a, b", "b, a", false },
        { "", "", true },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.a) + " / " + row.b);
        EXPECT_EQ(EqualFragmentsNoCase(ParsedFragments(row.a), ParsedFragments(row.b)), row.equal);
    }
}

TEST(FragmentTest, CopiesShareTheTextAndCopyTheArguments)
{
    String const text("Play(A, B(C))");
    Fragment const original { text };
    Fragment const copy(original);
    EXPECT_EQ(copy.Text().Data(), original.Text().Data());
    ASSERT_EQ(copy.Children().size(), 2u);
    // The addresses agree two levels down as well: copying arguments does not copy their
    // characters.
    EXPECT_EQ(copy.Children()[1].Children()[0].Text().Data(), original.Children()[1].Children()[0].Text().Data());

    Fragment assigned;
    assigned = copy;
    EXPECT_TRUE(EqualFragmentsNoCase(assigned.Children(), original.Children()));
}

}
