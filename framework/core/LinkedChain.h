#pragma once

namespace Ravo::Omk {

// Intrusive doubly linked chains of the resource framework: a head pointer and a
// pair of link members in each node. Nodes have an Id(); the head is recognised
// by id, as the framework finds its entries.

// Links node at the head of the chain.
template <class Node>
void LinkAtHead(Node*& head, Node* node, Node* Node::*next, Node* Node::*previous)
{
    node->*previous = nullptr;
    node->*next = head;
    if (head)
        head->*previous = node;
    head = node;
}

// Unlinks node from the chain and clears its links. A node that is neither the
// head nor behind another node is not in a chain and is left alone.
template <class Node>
void UnlinkFromChain(Node*& head, Node* node, Node* Node::*next, Node* Node::*previous)
{
    if (head && head->Id() == node->Id())
        head = node->*next;
    else if (node->*previous)
        node->*previous->*next = node->*next;
    else
        return;
    if (node->*next)
        node->*next->*previous = node->*previous;
    node->*next = nullptr;
    node->*previous = nullptr;
}

}
