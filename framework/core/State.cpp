/*
 * Gives a state hooks that accept and do nothing, and a Signal that forwards to its graph.
 */
#include "framework/core/State.h"

#include "framework/core/StateGraph.h"

namespace Ravo::Omk {

State::State(std::uint32_t number, StateGraph* graph)
    : m_graph(graph)
    , m_number(number)
{
}

State::~State() = default;

bool State::Initialise()
{
    return true;
}

bool State::Enter()
{
    return true;
}

void State::Update()
{
}

bool State::Leave()
{
    return true;
}

void State::Signal(std::uint32_t key)
{
    // Without a graph the key is dropped.
    if (m_graph)
        m_graph->Signal(this, key);
}

}
