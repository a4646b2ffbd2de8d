#pragma once

#include "engine/Fragment.h"

// The parser of the message syntax: a comma-separated list of items, each a word
// or a double-quoted text, optionally followed by an argument list in parentheses
// with the same syntax. Blanks around an item are dropped, blanks inside a word
// belong to it; a quoted text runs to the next double quote, without escapes;
// "//" ends the text and "/*" ... "*/" is cut out, both outside quoted texts.
// Fragment texts are windows on the parsed text, which they share.

// Argument lists nest at most this deep; a deeper one is a syntax error.
constexpr unsigned kMaxFragmentDepth = 32;

// Parses the whole of `text` into `out`. Returns false after reporting a syntax
// error; `out` then holds the fragments completed before it.
bool ParseFragments(Ravo::Omk::String const& text, Ravo::Omk::BasicVector<Fragment>& out);

// Clears `out` and parses `text` from `position` on, appending the top-level
// fragments. Stops at a ')' that closes the list (`position` then stands on it) or
// at the end of the text (`position` = its length). Returns false after reporting
// a syntax error; `out` then holds the fragments completed before it.
bool ParseFragmentsFrom(Ravo::Omk::String const& text, unsigned& position, Ravo::Omk::BasicVector<Fragment>& out);

// Parses `text` as ParseFragments does, with the same reports, and keeps nothing:
// true when it parses.
bool CheckFragments(Ravo::Omk::String const& text);
