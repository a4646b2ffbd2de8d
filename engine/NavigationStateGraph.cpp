#include "engine/NavigationStateGraph.h"

#include "engine/ClassRegistrar.h"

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
    auto* const graph = new NavigationStateGraph(name, parent, script);
    if (!graph->Init()) {
        delete graph;
        return nullptr;
    }
    return graph;
}
