#pragma once

#include "framework/core/ErrorFacilities.h"

#include <cstdint>

namespace Ravo::Omk {

class StateGraph;

// Codes of the State facility; defined, reported nowhere.
namespace StateError {
inline constexpr ErrorId kReserved1 = MakeErrorId(kStateFacility, 1);
inline constexpr ErrorId kReserved2 = MakeErrorId(kStateFacility, 2);
inline constexpr ErrorId kReserved3 = MakeErrorId(kStateFacility, 3);
inline constexpr ErrorId kReserved4 = MakeErrorId(kStateFacility, 4);
}

// One state of a StateGraph, identified within it by its number (two objects
// with the same number count as the same state). Number 1 is the graph's
// built-in end state. Derived states do their work in the hooks.
class State {
public:
    // A state with the given number of the graph (not owned).
    State(std::uint32_t number, StateGraph* graph);
    State(State const&) = delete;
    State& operator=(State const&) = delete;
    virtual ~State();

    // Run by the state's creator; false refuses the state. Base true.
    virtual bool Initialise();
    // Run when the state becomes current; false refuses it. Base true.
    virtual bool Enter();
    // Run on the current state at every graph update. Base nothing.
    virtual void Update();
    // Run when the state stops being current; false is reported by the graph. Base true.
    virtual bool Leave();
    // Asks the graph to move on with the event key.
    virtual void Signal(std::uint32_t key);

    std::uint32_t Number() const { return m_number; }
    StateGraph* Graph() const { return m_graph; }

private:
    StateGraph* m_graph;
    std::uint32_t m_number;
};

// Orders states by number; also compares a state with a number.
struct StateSort {
    using is_transparent = void;
    bool operator()(State const* a, State const* b) const { return a->Number() < b->Number(); }
    bool operator()(State const* a, std::uint32_t b) const { return a->Number() < b; }
    bool operator()(std::uint32_t a, State const* b) const { return a < b->Number(); }
};

}
