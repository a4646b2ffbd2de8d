/*
 * Writes fragment trees as text and checks where quotes and escapes are added, then sends parsed
 * text through the writer and the parser again. Leaf and Node build trees by hand, so a text can
 * hold characters that would be syntax in parsed input.
 */
#include "engine/FragmentWriter.h"

#include "engine/FragmentParser.h"

#include <gtest/gtest.h>

#include <string>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

Fragment Leaf(char const* text)
{
    Fragment fragment;
    fragment.Text().Assign(String(text));
    return fragment;
}

Fragment Node(char const* text, BasicVector<Fragment> children)
{
    Fragment fragment = Leaf(text);
    fragment.Children() = std::move(children);
    return fragment;
}

std::string Written(BasicVector<Fragment> const& fragments)
{
    String out;
    QuoteFragmentText(fragments, out);
    // The return type makes a copy of the characters before out is destroyed.
    return out.CStr();
}

TEST(FragmentWriterTest, WritesFragmentsAsText)
{
    // Commas, parentheses and a blank at either end call for quotes; a blank inside does not.
    // Tabs, newlines, quotes and backslashes are escaped whether or not there are quotes, but a
    // carriage return is written as it is.
    struct Row {
        char const* name;
        BasicVector<Fragment> fragments;
        char const* written;
    } const rows[] = {
        { "word with a blank, arguments, leading blank",
            { Leaf("a b"), Node("x", { Leaf("y") }), Leaf(" z") }, "a b,x(y),\" z\"" },
        { "tab and comma", { Leaf("a\tb,c") }, "\"a\\tb,c\"" },
        { "escapes alone do not quote", { Leaf("say \"hi\"\n\\x") }, "say \\\"hi\\\"\\n\\\\x" },
        { "trailing blank", { Leaf("z\r") }, "\"z\r\"" },
        { "parentheses", { Leaf("f(x)") }, "\"f(x)\"" },
        { "empty texts write nothing", { Leaf("a"), Leaf(""), Node("", { Leaf("CD") }) }, "a,,(CD)" },
        { "nested", { Node("Message", { Node("Movie", { Leaf("Play") }), Node("Parent", { Leaf("Done") }) }) },
            "Message(Movie(Play),Parent(Done))" },
        { "nothing", {}, "" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Written(row.fragments), row.written);
    }
}

TEST(FragmentWriterTest, AppendsBehindTheTextAndQuoteReplacesIt)
{
    String out("Error: ");
    AppendQuotedFragmentText({ Leaf("a"), Leaf("b") }, out);
    EXPECT_STREQ(out.CStr(), "Error: a,b");
    // The "Error: a,b" from above must be gone.
    QuoteFragmentText({ Leaf("c") }, out);
    EXPECT_STREQ(out.CStr(), "c");
}

TEST(FragmentWriterTest, ParsedTextWithoutEscapesSurvivesWritingAndReparsing)
{
    for (char const* text : { "Message(Movie(Play), Parent(Done))", "\" a, b \"(x), y", "a,,(CD), X()", "Set Var(1)" }) {
        SCOPED_TRACE(text);
        BasicVector<Fragment> parsed;
        ASSERT_TRUE(ParseFragments(String(text), parsed));
        String written;
        QuoteFragmentText(parsed, written);
        BasicVector<Fragment> reparsed;
        ASSERT_TRUE(ParseFragments(written, reparsed));
        // The trees are compared and not the texts, because blanks between items are lost: "(x),
        // y" is written as "(x),y".
        EXPECT_TRUE(EqualFragmentsNoCase(parsed, reparsed)) << written.CStr();
    }
}

}
