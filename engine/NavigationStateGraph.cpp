/*
 * Registers a second class name for the behaviour of MessengerStateGraph: the class adds only its
 * name, and its creator returns a graph only once Init has succeeded.
 */
#include "engine/NavigationStateGraph.h"

#include "engine/ClassRegistrar.h"

#include <memory>

using Ravo::Omk::String;

namespace {

String const& NavigationStateGraphClassName()
{
    static String const name("NavigationStateGraph");
    return name;
}

ClassRegistrar const s_registrar(NavigationStateGraphClassName(), &CreateNavigationStateGraph);

}

NavigationStateGraph::NavigationStateGraph(String const& name, Messenger* parent, Script* script)
    : MessengerStateGraph(name, parent, script)
{
}

NavigationStateGraph::~NavigationStateGraph() = default;

String const& NavigationStateGraph::GetClassName() const
{
    return NavigationStateGraphClassName();
}

Messenger* CreateNavigationStateGraph(String const& name, Messenger* parent, Script* script)
{
    auto graph = std::make_unique<NavigationStateGraph>(name, parent, script);
    // On failure the unique_ptr destroys the graph on return, so the caller never has to clean up
    // a half-initialized one.
    if (!graph->Init())
        return nullptr;
    return graph.release();
}
