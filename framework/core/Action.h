#pragma once

#include <cstdint>

namespace Ravo::Omk {

class State;

// A transition of a StateGraph: the event key that leads from one state to
// another. An action is identified by its from-state's number and its key.
class Action {
public:
    // The transition from from to to (neither owned) on key.
    Action(State* from, State* to, std::uint32_t key);
    Action(Action const&) = delete;
    Action& operator=(Action const&) = delete;
    virtual ~Action();

    State* From() const { return m_from; }
    State* To() const { return m_to; }
    std::uint32_t Key() const { return m_key; }

private:
    State* m_from;
    State* m_to;
    std::uint32_t m_key;
};

// What identifies an action: the from-state's number and the key.
struct ActionKey {
    std::uint32_t from;
    std::uint32_t key;
};

// Orders actions by from-state number, then key; also compares with an ActionKey.
struct ActionSort {
    using is_transparent = void;
    bool operator()(Action const* a, Action const* b) const;
    bool operator()(Action const* a, ActionKey b) const;
    bool operator()(ActionKey a, Action const* b) const;
};

}
