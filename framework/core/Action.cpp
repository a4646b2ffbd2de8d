/*
 * Sorts actions by from-state number, then key; the mixed overloads let a lookup use a bare
 * ActionKey without building an Action.
 */
#include "framework/core/Action.h"

#include "framework/core/State.h"

#include <tuple>

namespace Ravo::Omk {

namespace {

ActionKey KeyOf(Action const* action)
{
    // Reads through the from-state, so it must be non-null and alive during every comparison.
    return {action->From()->Number(), action->Key()};
}

bool KeyLess(ActionKey a, ActionKey b)
{
    return std::tie(a.from, a.key) < std::tie(b.from, b.key);
}

}

Action::Action(State* from, State* to, std::uint32_t key)
    : m_from(from)
    , m_to(to)
    , m_key(key)
{
}

Action::~Action() = default;

bool ActionSort::operator()(Action const* a, Action const* b) const
{
    return KeyLess(KeyOf(a), KeyOf(b));
}

bool ActionSort::operator()(Action const* a, ActionKey b) const
{
    return KeyLess(KeyOf(a), b);
}

bool ActionSort::operator()(ActionKey a, Action const* b) const
{
    return KeyLess(a, KeyOf(b));
}

}
