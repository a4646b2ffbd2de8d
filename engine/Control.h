#pragma once

#include "engine/Messenger.h"

// The base of the controls that a screen creates from its script: a Messenger child of
// the screen's state, ticked at every graph update while the screen is current. The
// visible controls build on it and join the viewport's drawing tree as well.
class Control : public Messenger {
public:
    // The Messenger under the parent (not owned) from its defining script (not owned; may
    // be null). Init links it under the parent.
    Control(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Takes the control out of its parent's children, as the Messenger does.
    ~Control() override;

    // "Control".
    Ravo::Omk::String const& GetClassName() const override;
    // The per-update hook; the base does nothing.
    virtual void Tick();
};
