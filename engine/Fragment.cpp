/*
 * Builds a fragment from text, fills in its arguments on demand, and compares fragment lists as
 * trees.
 */
#include "engine/Fragment.h"

#include "engine/FragmentNodes.h"
#include "engine/FragmentParser.h"

#include <utility>

using Ravo::Omk::BasicVector;
using Ravo::Omk::String;

Fragment::Fragment(String const& text)
{
    BasicVector<Fragment> fragments;
    // Text that fails to parse, or yields no fragment or several, leaves this one
    // default-constructed.
    if (ParseFragments(text, fragments) && fragments.size() == 1)
        *this = std::move(fragments.front());
}

void Fragment::UnfoldArguments() const
{
    // The local keeps the pending arguments alive until Unfold has filled m_children.
    PendingArguments const pending = std::move(m_pending);
    pending.Nodes()->Unfold(pending.First(), pending.Count(), m_children);
}

bool EqualFragmentsNoCase(BasicVector<Fragment> const& a, BasicVector<Fragment> const& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Recursion ends at empty child lists; differing texts skip the children.
        if (!a[i].Text().EqualsNoCase(b[i].Text()) || !EqualFragmentsNoCase(a[i].Children(), b[i].Children()))
            return false;
    }
    return true;
}
