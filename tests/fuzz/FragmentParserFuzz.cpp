// Fuzz target of the message-syntax parser. For every input it checks that the
// parse ends, that a failure is reported as one syntax error of the table
// followed by one argument-list failure per enclosing level, that every position
// reported lies inside the text, that a success reports nothing, and that a tree
// whose texts the writer renders faithfully survives writing and reparsing.

#include "engine/FragmentParser.h"
#include "engine/FragmentWriter.h"
#include "engine/ScriptError.h"
#include "tests/support/TestServices.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>

using Ravo::Omk::BasicVector;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

[[noreturn]] void Fault(char const* what, String const& text)
{
    std::cerr << "FragmentParser fuzz fault: " << what << "\ninput: \"" << text.CStr() << "\"\n";
    std::abort();
}

bool HasPosition(Ravo::Omk::ErrorId code)
{
    return code == ScriptError::kUnexpectedCharacter || code == ScriptError::kArgumentListTooDeep || code == ScriptError::kUnclosedComment;
}

bool IsSyntaxError(Ravo::Omk::ErrorId code)
{
    return code == ScriptError::kUnexpectedCharacter || code == ScriptError::kArgumentListAtEnd || code == ScriptError::kUnclosedArgumentList
        || code == ScriptError::kArgumentListTooDeep || code == ScriptError::kUnclosedQuotedText || code == ScriptError::kUnclosedComment;
}

void CheckReports(bool parsed, std::vector<RecordedReport> const& reports, String const& text)
{
    if (parsed) {
        if (!reports.empty())
            Fault("a successful parse reported an error", text);
        return;
    }
    if (reports.empty() || !IsSyntaxError(reports.front().code))
        Fault("a failed parse does not begin its reports with a syntax error", text);
    if (reports.size() > kMaxFragmentDepth + 1)
        Fault("more reports than levels", text);
    for (std::size_t i = 1; i < reports.size(); ++i) {
        if (reports[i].code != ScriptError::kArgumentListFailed || reports[i].context)
            Fault("a report after the syntax error is not an argument-list failure", text);
    }
    RecordedReport const& cause = reports.front();
    if (cause.context.has_value() != HasPosition(cause.code))
        Fault("a syntax error has the wrong kind of context", text);
    if (cause.context) {
        std::string const& position = *cause.context;
        if (position.empty() || position.size() > 10 || position.find_first_not_of("0123456789") != std::string::npos)
            Fault("a position is not a decimal number", text);
        if (std::stoull(position) >= text.Length())
            Fault("a position lies outside the text", text);
    }
}

// True when the writer renders every text so that the parser reads it back: no
// character that it escapes, no comment marker, which it does not quote.
bool WritesFaithfully(BasicVector<Fragment> const& fragments)
{
    for (Fragment const& fragment : fragments) {
        std::string const text(fragment.Text().Data(), fragment.Text().Length());
        if (text.find_first_of("\t\n\"\\") != std::string::npos || text.find("//") != std::string::npos
            || text.find("/*") != std::string::npos || !WritesFaithfully(fragment.Children()))
            return false;
    }
    return true;
}

bool Identical(BasicVector<Fragment> const& a, BasicVector<Fragment> const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        SubString const& x = a[i].Text();
        SubString const& y = b[i].Text();
        if (x.Length() != y.Length() || std::string(x.Data(), x.Length()) != std::string(y.Data(), y.Length())
            || !Identical(a[i].Children(), b[i].Children()))
            return false;
    }
    return true;
}

void CheckRoundTrip(BasicVector<Fragment> const& fragments, String const& text)
{
    // One empty fragment writes as the empty text, which parses to no fragment.
    bool const lone = fragments.size() == 1 && fragments[0].Text().IsEmpty() && fragments[0].Children().empty();
    if (lone || !WritesFaithfully(fragments))
        return;
    String written;
    QuoteFragmentText(fragments, written);
    BasicVector<Fragment> reparsed;
    if (!ParseFragments(written, reparsed))
        Fault("the writer's text does not parse", text);
    if (!Identical(fragments, reparsed))
        Fault("the writer's text parses to another tree", text);
    if (!EqualFragmentsNoCase(fragments, reparsed))
        Fault("equal trees do not compare equal", text);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size > 1u << 20)
        return 0;
    // A fresh error system per input: the system keeps every report until it goes.
    Ravo::Omk::TestServices services;
    String text;
    text.Assign(reinterpret_cast<char const*>(data), static_cast<std::uint32_t>(size));

    BasicVector<Fragment> fragments;
    bool const parsed = ParseFragments(text, fragments);
    CheckReports(parsed, services.Reports(), text);
    if (parsed)
        CheckRoundTrip(fragments, text);

    // Copies and comparisons walk the whole tree.
    BasicVector<Fragment> const copy(fragments);
    if (!EqualFragmentsNoCase(copy, fragments))
        Fault("a copy differs from its tree", text);
    return 0;
}
