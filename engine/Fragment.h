#pragma once

#include "engine/SubString.h"
#include "framework/core/BasicVector.h"

// One node of a parsed message: its text (a keyword, word or quoted text) and its
// arguments in the order written. A message is one Fragment whose text is the
// message name; a text in the message syntax parses into a list of them.
class Fragment {
public:
    // Empty text, no arguments.
    Fragment() = default;
    // Parses `text`; when that succeeds with exactly one top-level fragment, this
    // takes its text and arguments, otherwise it stays empty. Syntax errors are
    // reported by the parser.
    explicit Fragment(Ravo::Omk::String const& text);
    // Copies the text window (sharing its buffer where it may) and the arguments.
    Fragment(Fragment const& other) = default;
    Fragment(Fragment&& other) noexcept = default;
    Fragment& operator=(Fragment const& other) = default;
    Fragment& operator=(Fragment&& other) noexcept = default;
    ~Fragment() = default;

    // The node's text.
    SubString const& Text() const { return m_text; }
    SubString& Text() { return m_text; }
    // The node's arguments.
    Ravo::Omk::BasicVector<Fragment> const& Children() const { return m_children; }
    Ravo::Omk::BasicVector<Fragment>& Children() { return m_children; }

private:
    SubString m_text;
    Ravo::Omk::BasicVector<Fragment> m_children;
};

// True when both lists hold as many fragments and, pair by pair, the texts are
// equal without regard to the case of A to Z and the argument lists are equal by
// the same rule.
bool EqualFragmentsNoCase(Ravo::Omk::BasicVector<Fragment> const& a, Ravo::Omk::BasicVector<Fragment> const& b);
