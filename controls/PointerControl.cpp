/*
 * Queues the pointer's cursor from four control hooks; the mouse hooks let GraphicalControl do its
 * part first.
 */
#include "controls/PointerControl.h"

using Ravo::Omk::Point;
using Ravo::Omk::String;

PointerControl::PointerControl(String const& name, Messenger* parent, Script* script)
    : GraphicalControl(name, parent, script)
{
}

void PointerControl::OnEnabled()
{
    // With the pointer elsewhere nothing is due; a later OnMouseEnter queues the cursor.
    if (IsMouseInside())
        QueuePointer();
}

void PointerControl::OnDisabled()
{
    if (IsMouseInside())
        QueuePointer();
}

void PointerControl::OnMouseEnter(Point const& point)
{
    GraphicalControl::OnMouseEnter(point);
    QueuePointer();
}

void PointerControl::OnMouseExit(Point const& point)
{
    GraphicalControl::OnMouseExit(point);
    QueuePointer();
}
