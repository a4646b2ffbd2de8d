/*
 * Turns a fragment tree into text by recursion, appending everything to one caller-owned string.
 * For each fragment the text goes out first, quoted and escaped as needed, then its child list by
 * a nested call.
 */
#include "engine/FragmentWriter.h"

#include "engine/ScriptCharacters.h"

#include <cstring>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

namespace {

bool NeedsQuotes(char const* data, unsigned length)
{
    // Reads the first and last characters, so length must be at least 1; AppendText returns early
    // for an empty text.
    if (IsScriptBlank(static_cast<unsigned char>(data[0])) || IsScriptBlank(static_cast<unsigned char>(data[length - 1])))
        return true;
    for (unsigned i = 0; i < length; ++i) {
        if (data[i] == '(' || data[i] == ')' || data[i] == ',')
            return true;
    }
    return false;
}

// Null means that the character is copied as it is. Every escape is two characters long, a length
// that AppendText relies on.
char const* EscapeOf(char c)
{
    switch (c) {
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        return nullptr;
    }
}

void AppendText(SubString const& text, String& out)
{
    unsigned const length = text.Length();
    if (length == 0)
        return;
    char const* data = text.Data();
    bool const quoted = NeedsQuotes(data, length);
    if (quoted)
        out.Append("\"", 1);
    // Start of the text not yet copied. For a"b the quote at 1 flushes a, writes its escape and
    // sets run to 2; the tail b follows after the loop.
    unsigned run = 0;
    for (unsigned i = 0; i < length; ++i) {
        char const* escape = EscapeOf(data[i]);
        if (escape == nullptr)
            continue;
        out.Append(data + run, i - run);
        out.Append(escape, 2);
        run = i + 1;
    }
    out.Append(data + run, length - run);
    if (quoted)
        out.Append("\"", 1);
}

}

void QuoteFragmentText(BasicVector<Fragment> const& fragments, String& out)
{
    out = String();
    AppendQuotedFragmentText(fragments, out);
}

void AppendQuotedFragmentText(BasicVector<Fragment> const& fragments, String& out)
{
    // Local to each call, so a nested list starts without a comma: a with children b and c, then
    // d, gives a(b,c),d.
    bool first = true;
    for (Fragment const& fragment : fragments) {
        if (!first)
            out.Append(",", 1);
        first = false;
        AppendText(fragment.Text(), out);
        if (!fragment.Children().empty()) {
            out.Append("(", 1);
            AppendQuotedFragmentText(fragment.Children(), out);
            out.Append(")", 1);
        }
    }
}
