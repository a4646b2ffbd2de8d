#pragma once

#include "engine/MessengerStateGraph.h"

// The state graph of a title's screens: a MessengerStateGraph under its own class name,
// whose section lists its states and transitions with the same keys.
class NavigationStateGraph : public MessengerStateGraph {
public:
    // As the MessengerStateGraph.
    NavigationStateGraph(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~NavigationStateGraph() override;

    // "NavigationStateGraph".
    Ravo::Omk::String const& GetClassName() const override;
};

// The creator of the class "NavigationStateGraph": a NavigationStateGraph after its Init,
// under any parent or none. Null, the graph and its states deleted, when Init refuses it;
// the reports are those of Init. The parent owns the graph once it is linked.
Messenger* CreateNavigationStateGraph(Ravo::Omk::String const& name, Messenger* parent, Script* script);
