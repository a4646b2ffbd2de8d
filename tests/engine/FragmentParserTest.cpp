/*
 * Runs the fragment parser over texts and compares up to three results: the success flag, the
 * fragment tree printed back as text, and the list of error reports. Most syntax cases are rows of
 * one table, walked by a single test; the tests after it cover what a row can't hold, such as word
 * lengths, the nesting limit, start positions and the sharing of the text buffer. Parses within a
 * test share the recorder m_services, so a test that parses on after an expected error takes the
 * reports first.
 */
#include "engine/FragmentParser.h"
#include "engine/ScriptError.h"
#include "tests/support/TestServices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Ravo::Omk::BasicVector;
using Ravo::Omk::ErrorId;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

// <text>(<argument>,...) for each fragment, separated by ','.
std::string Print(BasicVector<Fragment> const& fragments)
{
    // Arguments are printed by a call of the same function, so X(,) comes out as <X>(<>,<>). An
    // empty text still prints its angle brackets, which tells a fragment without text from no
    // fragment at all.
    std::string printed;
    for (Fragment const& fragment : fragments) {
        // Works as a test for the first fragment because each one adds at least "<>".
        if (!printed.empty())
            printed += ',';
        printed += '<';
        // A text is a window on a longer buffer and need not end in a NUL, so it is copied by its
        // length. This also keeps NULs that belong to the text.
        printed.append(fragment.Text().Data(), fragment.Text().Length());
        printed += '>';
        if (!fragment.Children().empty())
            printed += '(' + Print(fragment.Children()) + ')';
    }
    return printed;
}

// One text with its expected outcome. The name is shown when a check fails, as the rows share the
// same lines of test code.
struct ParseRow {
    char const* name;
    std::string text;
    bool parses;
    // Null skips the comparison of the tree, while an empty string demands that no fragment came
    // out.
    char const* tree;
    // In the order of reporting: the error itself first, then one report for each list around it,
    // from the inside out.
    std::vector<RecordedReport> reports;
};

// The position is expected as plain decimal digits, without the quotes that ErrorString puts round
// an item.
RecordedReport At(ErrorId code, unsigned position)
{
    return { code, std::to_string(position) };
}

// For errors that carry no position: those found at the end of the text, and kArgumentListFailed,
// which an outer list adds when a list inside it fails.
RecordedReport Bare(ErrorId code)
{
    return { code };
}

// Nested(2) gives "((a))". Each parenthesis opens the argument list of a fragment with an empty
// text, so the depth asked for is the depth of the lists.
std::string Nested(unsigned depth)
{
    return std::string(depth, '(') + "a" + std::string(depth, ')');
}

std::vector<ParseRow> const& Rows()
{
    static std::vector<ParseRow> const rows = {
        // The syntax.
        { "empty text", "", true, "", {} },
        { "blanks only", " \t\r\n ", true, "", {} },
        { "word with blanks around", "  Play \t", true, "<Play>", {} },
        { "blank inside a word", "Set Var(1)", true, "<Set Var>(<1>)", {} },
        { "blank before arguments", "a (b)", true, "<a>(<b>)", {} },
        { "nested messages", "Message(Movie(Play), Parent(Done))", true, "<Message>(<Movie>(<Play>),<Parent>(<Done>))", {} },
        { "two items", "a, b", true, "<a>,<b>", {} },
        { "quoted text keeps everything", "\" a, b \"(x)", true, "< a, b >(<x>)", {} },
        { "quoted text holds parentheses and slashes", "\"(a)//b/*c*/\"", true, "<(a)//b/*c*/>", {} },
        { "blank between quote and arguments", "\"q\" (x)", true, "<q>(<x>)", {} },
        { "trailing comma", "a,", true, "<a>,<>", {} },
        { "lone comma", ",", true, "<>,<>", {} },
        { "empty argument list", "X()", true, "<X>(<>)", {} },
        { "empty arguments", "X(,)", true, "<X>(<>,<>)", {} },
        { "argument list alone", "(CD)", true, "<>(<CD>)", {} },
        { "empty quoted text alone gives no fragment", "\"\"", true, "", {} },
        { "empty quoted argument", "X(\"\")", true, "<X>(<>)", {} },
        { "bytes above 0x7F are ordinary", "\xE9t\xE9(\xFF)", true, "<\xE9t\xE9>(<\xFF>)", {} },
        { "top-level ')' ends the parse", "a)b", true, "<a>", {} },
        { "stray ')' drops the rest", "Message(A(X))), Progress(1)", true, "<Message>(<A>(<X>))", {} },
        { "lone ')'", ")", true, "<>", {} },
        // Comments.
        { "block comment splices a word", "ab/*c*/d", true, "<abd>", {} },
        { "single slash is text", "a/b", true, "<a/b>", {} },
        { "slash at the end is text", "a/", true, "<a/>", {} },
        { "line comment ends the text", "a//b", true, "<a>", {} },
        { "line comment ends every list", "X(a // b), c", false, "", { Bare(ScriptError::kUnclosedArgumentList) } },
        { "'*/' before '/*' does not close it", "a*/b/*c*/d", true, "<a*/bd>", {} },
        { "first '*/' closes the comment", "a/*b*/c*/", true, "<ac*/>", {} },
        { "'/*/' is not closed", "a/*/", false, "", { At(ScriptError::kUnclosedComment, 2) } },
        { "'/**/' is closed", "a/**/b", true, "<ab>", {} },
        { "comment only", "/* nothing */", true, "", {} },
        { "comment in an argument list", "X(/*c*/)", true, "<X>(<>)", {} },
        // Comments: blanks before a comment are dropped, comments may follow a
        // closing quote or ')', and a comment does not begin an item.
        { "blanks before a line comment", "Play // x", true, "<Play>", {} },
        { "blanks before a block comment", "Play /* x */, Stop", true, "<Play>,<Stop>", {} },
        { "blanks around a block comment in a word", "ab /*c*/ d", true, "<ab d>", {} },
        { "comment before an item", "/* c */ Play", true, "<Play>", {} },
        { "comment before a quoted text", "/* c */ \"q\"", true, "<q>", {} },
        { "line comment after ')'", "Progress(1) // next", true, "<Progress>(<1>)", {} },
        { "block comment after ')'", "X(a) /* c */, b", true, "<X>(<a>),<b>", {} },
        { "line comment after a quote", "\"a\" // x", true, "<a>", {} },
        { "block comment between quote and arguments", "\"a\"/*c*/(x)", true, "<a>(<x>)", {} },
        // Syntax errors, with their positions counted from the start of the text.
        { "quote inside a word", "a\"b\"", false, "", { At(ScriptError::kUnexpectedCharacter, 1) } },
        { "word after a quoted text", "\"a\" b", false, "", { At(ScriptError::kUnexpectedCharacter, 4) } },
        { "word after an argument list", "X(a)b", false, "", { At(ScriptError::kUnexpectedCharacter, 4) } },
        { "second argument list", "X(a)(b)", false, "", { At(ScriptError::kUnexpectedCharacter, 4) } },
        { "quote after an argument list", "(a)\"b\"", false, "", { At(ScriptError::kUnexpectedCharacter, 3) } },
        { "slash after a quoted text", "\"a\"/b", false, "", { At(ScriptError::kUnexpectedCharacter, 3) } },
        { "comment after a quoted text, then a word", "\"a\" /*c*/ b", false, "", { At(ScriptError::kUnexpectedCharacter, 10) } },
        { "'(' at the end", "X(", false, "", { Bare(ScriptError::kArgumentListAtEnd) } },
        { "text ends in an argument list", "X(a", false, "", { Bare(ScriptError::kUnclosedArgumentList) } },
        { "text ends in a quoted text", "\"abc", false, "", { Bare(ScriptError::kUnclosedQuotedText) } },
        { "unclosed quote inside a list", "X(\"a", false, "",
            { Bare(ScriptError::kUnclosedQuotedText), Bare(ScriptError::kArgumentListFailed) } },
        { "unclosed block comment", "a/*b", false, "", { At(ScriptError::kUnclosedComment, 2) } },
        { "unclosed comment after a quote", "\"a\" /*", false, "", { At(ScriptError::kUnclosedComment, 5) } },
        { "unclosed comment inside a list", "X(/*", false, "",
            { At(ScriptError::kUnclosedComment, 3), Bare(ScriptError::kArgumentListFailed) } },
        { "inner position and one report per level", "X(Y(a\"b\"))", false, "",
            { At(ScriptError::kUnexpectedCharacter, 5), Bare(ScriptError::kArgumentListFailed), Bare(ScriptError::kArgumentListFailed) } },
        { "inner list unclosed", "X(Y(a", false, "",
            { Bare(ScriptError::kUnclosedArgumentList), Bare(ScriptError::kArgumentListFailed) } },
        { "inner '(' at the end", "X(Y(", false, "",
            { Bare(ScriptError::kArgumentListAtEnd), Bare(ScriptError::kArgumentListFailed) } },
        { "fragments before the error stay", "a, b, X(", false, "<a>,<b>", { Bare(ScriptError::kArgumentListAtEnd) } },
        // Nesting.
        { "deepest nesting parses", Nested(kMaxFragmentDepth), true, nullptr, {} },
    };
    return rows;
}

using FragmentParserTest = Ravo::Omk::ReportingTest;

TEST_F(FragmentParserTest, ParsesTheTableOfTexts)
{
    for (ParseRow const& row : Rows()) {
        SCOPED_TRACE(row.name);
        BasicVector<Fragment> fragments;
        // The target starts with one fragment in it, so the rows with an empty tree also show that
        // a parse clears what was there before.
        fragments.emplace_back();
        EXPECT_EQ(ParseFragments(String(row.text.c_str()), fragments), row.parses);
        // Failed parses are compared too: fragments finished before the error stay in the target,
        // as "a, b, X(" leaves <a>,<b>.
        if (row.tree != nullptr) {
            EXPECT_EQ(Print(fragments), row.tree);
        }
        // Taken in each round, so that the errors of one row don't count against the next. A row
        // with an empty list demands that nothing was reported.
        EXPECT_TRUE(m_services.TakeReports(row.reports));
    }
}

// Words are crossed many characters at a time: a character that ends a word must be
// seen wherever it stands against those steps and the end of the text.
TEST_F(FragmentParserTest, FindsTheEndOfAWordAtEveryPosition)
{
    // A piece of text that is set between two words of changing length. A null tree stands for a
    // mark that is kept as part of one single word.
    struct Mark {
        char const* name;
        std::string text;  // what stands between the two words
        char const* tree;  // with A for the first word and B for the second
    };
    // The ')' and "//" trees have no B, since the text behind these marks is dropped.
    std::vector<Mark> marks = {
        { "comma", ",", "<A>,<B>" },
        { "argument list", "(", "<A>(<B>)" },
        { "closing parenthesis", ")", "<A>" },
        { "single slash", "/", "<A/B>" },
        { "block comment", "/*c*/", "<AB>" },
        { "line comment", "//", "<A>" },
    };
    // A blank with word characters on both sides stays in the word, so blanks need no tree of
    // their own and expect the same shape as the ordinary characters below.
    for (char blank : std::string(" \t\n\v\f\r"))
        marks.push_back({ "blank", std::string(1, blank), nullptr });
    // The neighbours of the special characters and bytes from 0x80 on are ordinary.
    for (char ordinary : std::string("\x08\x0E\x1F!#'*+-.0:\x7F\x80\xA0\xAF\xFF"))
        marks.push_back({ "ordinary", std::string(1, ordinary), nullptr });

    // The two lengths run from 1 to 40 each. The first moves the mark through the offsets 1 to 40,
    // and the second moves the end of the text from 1 to 40 characters behind the mark.
    for (Mark const& mark : marks) {
        for (unsigned first = 1; first <= 40; ++first) {
            for (unsigned second = 1; second <= 40; ++second) {
                std::string const a(first, 'a');
                std::string const b(second, 'b');
                std::string text = a + mark.text + b;
                // Without its ')' the list would stay open and the parse would fail.
                if (mark.text == "(")
                    text += ')';
                // With a null tree and the mark '#' this gives "<A#B>", one fragment that holds
                // all three pieces.
                std::string expected = mark.tree ? mark.tree : "<A" + mark.text + "B>";
                // The words are put in for their letters: with lengths 2 and 3, "<A>,<B>" becomes
                // "<aa>,<bbb>". The words are in small letters, so the search for 'B' below can't
                // hit one that was just put in.
                expected.replace(expected.find('A'), 1, a);
                // Trees that drop the second word have no 'B' to replace.
                if (std::size_t const at = expected.find('B'); at != std::string::npos)
                    expected.replace(at, 1, b);
                SCOPED_TRACE(std::string(mark.name) + " after " + std::to_string(first) + " of "
                             + std::to_string(text.size()));
                BasicVector<Fragment> fragments;
                // ASSERT leaves the test at the first mismatch, where EXPECT could repeat the same
                // failure for up to 1600 pairs of lengths per mark.
                ASSERT_TRUE(ParseFragments(String(text.c_str()), fragments));
                ASSERT_EQ(Print(fragments), expected);
            }
        }
    }

    // A quote inside a word is refused where it stands; NULs that end the text belong
    // to the word.
    for (unsigned first = 1; first <= 40; ++first) {
        SCOPED_TRACE(first);
        std::string const a(first, 'a');
        BasicVector<Fragment> fragments;
        EXPECT_FALSE(ParseFragments(String((a + "\"b\"").c_str()), fragments));
        // The word fills the offsets 0 to first - 1, so the quote that is refused stands at first.
        EXPECT_TRUE(m_services.TakeReports({ At(ScriptError::kUnexpectedCharacter, first) }));
        for (unsigned nuls = 1; nuls <= 20; ++nuls) {
            String text;
            text.Assign(a.c_str(), first + nuls);
            ASSERT_TRUE(ParseFragments(text, fragments));
            ASSERT_EQ(Print(fragments), "<" + a + std::string(nuls, '\0') + ">");
        }
    }
}

TEST_F(FragmentParserTest, RefusesNestingPastTheLimit)
{
    // One list more than the "deepest nesting parses" row of the table, so the two together pin
    // the limit from both sides.
    std::string const text = Nested(kMaxFragmentDepth + 1);
    BasicVector<Fragment> fragments;
    EXPECT_FALSE(ParseFragments(String(text.c_str()), fragments));
    // The parentheses stand at 0, 1, 2 and so on, so the first one too many is at
    // kMaxFragmentDepth itself. If the limit were 3, "((((a))))" would fail at position 3.
    std::vector<RecordedReport> expected { At(ScriptError::kArgumentListTooDeep, kMaxFragmentDepth) };
    // The lists that were already open around the refused one, kMaxFragmentDepth of them, each add
    // their report on the way out.
    expected.insert(expected.end(), kMaxFragmentDepth, Bare(ScriptError::kArgumentListFailed));
    EXPECT_TRUE(m_services.TakeReports(expected));
}

TEST_F(FragmentParserTest, SurvivesAHundredThousandOpeningParentheses)
{
    // Parsing must stop at the limit. One nested call for each of these parentheses could use up
    // the stack.
    std::string const text(100000, '(');
    BasicVector<Fragment> fragments;
    EXPECT_FALSE(ParseFragments(String(text.c_str()), fragments));
    std::vector<RecordedReport> const& reports = m_services.Reports();
    // One report for the refused list and one for each list open around it. The count follows the
    // limit and not the length of the text.
    ASSERT_EQ(reports.size(), kMaxFragmentDepth + 1);
    EXPECT_EQ(reports.front(), At(ScriptError::kArgumentListTooDeep, kMaxFragmentDepth));
}

TEST_F(FragmentParserTest, ParsesFromAPositionAndStopsOnTheClosingParenthesis)
{
    String const text("skip a(b, \"c\"), d");
    BasicVector<Fragment> fragments;

    // Offset 7 is the b just behind '('. Its list was not opened in this call, so the ')' at 13
    // ends the parse, and position is left on that ')' rather than behind it.
    unsigned position = 7;
    EXPECT_TRUE(ParseFragmentsFrom(text, position, fragments));
    EXPECT_EQ(Print(fragments), "<b>,<c>");
    EXPECT_EQ(position, 13u);

    // From the a at 5 the same ')' closes a list opened in this call, so the parse goes on to the
    // end of the text.
    position = 5;
    EXPECT_TRUE(ParseFragmentsFrom(text, position, fragments));
    EXPECT_EQ(Print(fragments), "<a>(<b>,<c>),<d>");
    EXPECT_EQ(position, text.Length());

    // A start behind the end of this 17 character text is no error: position is drawn back to the
    // length, and the fragments of the call before are cleared.
    position = 100;
    EXPECT_TRUE(ParseFragmentsFrom(text, position, fragments));
    EXPECT_TRUE(fragments.empty());
    EXPECT_EQ(position, text.Length());
    EXPECT_TRUE(m_services.Reports().empty());
}

TEST_F(FragmentParserTest, CountsErrorPositionsFromTheStartOfTheText)
{
    String const text("abc \"x\" y");
    BasicVector<Fragment> fragments;
    // Parsing starts at the opening quote. The y that is refused is 4 characters further on, but
    // the report gives 8, its offset in the whole text.
    unsigned position = 4;
    EXPECT_FALSE(ParseFragmentsFrom(text, position, fragments));
    EXPECT_TRUE(m_services.TakeReports({ At(ScriptError::kUnexpectedCharacter, 8) }));
}

TEST_F(FragmentParserTest, FragmentTextsAreWindowsOnTheParsedText)
{
    String const text("Message(Movie(Play), \"a b\")");
    BasicVector<Fragment> fragments;
    // ASSERT, because the lines below index into the fragments.
    ASSERT_TRUE(ParseFragments(text, fragments));
    Fragment const& message = fragments[0];
    Fragment const& movie = message.Children()[0];
    // Equal addresses show that the text was not copied, which a comparison of the characters
    // could not tell.
    EXPECT_EQ(message.Text().Data(), text.CStr());
    EXPECT_EQ(movie.Text().Data(), text.CStr() + 8);
    EXPECT_EQ(movie.Children()[0].Text().Data(), text.CStr() + 14);
    // The quote stands at 21; the window of a quoted text begins behind it.
    EXPECT_EQ(message.Children()[1].Text().Data(), text.CStr() + 22);
}

TEST_F(FragmentParserTest, CopiesTheWindowsOnceTheTextHasAllTheOwnersItTakes)
{
    // A buffer has at most 256 owners: the parsed String and 255 windows.
    std::string text;
    // Each word ends in a comma, the last one too, which is why 301 fragments are expected: the
    // comma behind w299 opens one more, with an empty text.
    for (int i = 0; i < 300; ++i)
        text += "w" + std::to_string(i) + ",";
    String const source(text.c_str());
    BasicVector<Fragment> fragments;
    ASSERT_TRUE(ParseFragments(source, fragments));
    ASSERT_EQ(fragments.size(), 301u);
    // Indices 0 to 254 are the 255 windows, so w254 is the last to point into the source, and w255
    // is the first that has to lie elsewhere.
    EXPECT_EQ(fragments[254].Text().Data(), source.CStr() + text.find("w254"));
    EXPECT_NE(fragments[255].Text().Data(), source.CStr() + text.find("w255"));
    // The characters must be right on both sides of the change from windows to copies.
    for (int i = 0; i < 300; ++i) {
        Fragment const& fragment = fragments[i];
        ASSERT_EQ(std::string(fragment.Text().Data(), fragment.Text().Length()), "w" + std::to_string(i));
    }
}

TEST_F(FragmentParserTest, FragmentFromTextTakesASingleTopLevelFragment)
{
    Fragment const message(String("Play(A, B)"));
    EXPECT_EQ(Print(BasicVector<Fragment> { message }), "<Play>(<A>,<B>)");

    // Two fragments, no fragment and a failed parse all leave an empty fragment behind, as the
    // constructor has no result to return.
    for (char const* text : { "a, b", "", "X(" }) {
        SCOPED_TRACE(text);
        // The braces matter: with parentheses, Fragment const fragment(String(text)) would declare
        // a function with a parameter called text.
        Fragment const fragment { String(text) };
        EXPECT_TRUE(fragment.Text().IsEmpty());
        EXPECT_TRUE(fragment.Children().empty());
    }
    // One report for three texts: a wrong number of fragments is refused silently, and only the
    // syntax error in "X(" is reported.
    EXPECT_TRUE(m_services.TakeReports({ Bare(ScriptError::kArgumentListAtEnd) }));
}

}
