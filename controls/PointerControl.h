#pragma once

#include "app/display/GraphicalControl.h"

// A control whose ready-made hooks give the pointer the cursor "Pointer": enabled or disabled
// while the pointer is over it, and after the mouse's entry and exit messages ("Enter",
// "Exit") to its parent. The base of the standard controls that have no cursors of their own.
class PointerControl : public GraphicalControl {
public:
    // The control under the parent (not owned) from its script (not owned; may be null).
    PointerControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);

    // The pointer inside: the cursor "Pointer" is queued.
    void OnEnabled() override;
    void OnDisabled() override;
    // "Enter" or "Exit" to the parent, then the cursor "Pointer" queued.
    void OnMouseEnter(Ravo::Omk::Point const& point) override;
    void OnMouseExit(Ravo::Omk::Point const& point) override;
};
