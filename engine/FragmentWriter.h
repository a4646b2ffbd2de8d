#pragma once

#include "engine/Fragment.h"

// The writer turns fragments back into readable text for error reports. It is
// not the parser's inverse: the parser does not undo its escapes.

// Empties `out`, then appends the text form of `fragments` as
// AppendQuotedFragmentText does.
void QuoteFragmentText(Ravo::Omk::BasicVector<Fragment> const& fragments, Ravo::Omk::String& out);

// Appends the fragments to `out`, separated by ',' without blanks. A text is
// written with tab, line feed, '"' and '\' escaped as \t, \n, \" and \\, in double
// quotes when it begins or ends with a blank or holds '(', ')' or ','; an empty
// text writes nothing. Arguments follow in parentheses.
void AppendQuotedFragmentText(Ravo::Omk::BasicVector<Fragment> const& fragments, Ravo::Omk::String& out);
