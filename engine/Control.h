#pragma once

#include "engine/Messenger.h"

// The base of the controls that a screen creates from its script: a Messenger child of
// the screen's state, ticked at every graph update while the screen is current, with an
// active state that the script sets by its key "Active" and the message "Active". The
// visible controls build on it and join the viewport's drawing tree as well.
class Control : public Messenger {
public:
    // The Messenger under the parent (not owned) from its defining script (not owned; may
    // be null), inactive. Init links it under the parent and activates it.
    Control(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Takes the control out of its parent's children, as the Messenger does.
    ~Control() override;

    // "Control".
    Ravo::Omk::String const& GetClassName() const override;
    // The Messenger's Init (MessengerError::kGeneralFailure and false when it refuses), then
    // the activation: without a script SetActive(true), whose result is the result; with one,
    // SetActive of the section's key "Active" (true when missing), and true whatever it gives.
    bool Init() override;
    // "Active" (any case) sets the active state from its argument: a truth value or "toggle",
    // none keeping the state; the result of SetActive. Other messages go to the Messenger.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;

    // The per-update hook; the base does nothing.
    virtual void Tick();
    // Changes the active state: an unchanged state calls no hook and gives true; activating
    // runs OnActivate, whose refusal leaves the control inactive and gives false;
    // deactivating runs OnDeactivate.
    virtual bool SetActive(bool active);
    // Called on activation; false refuses it. The base accepts.
    virtual bool OnActivate();
    // Called on deactivation; the base does nothing.
    virtual void OnDeactivate();

    bool IsActive() const { return m_active; }

private:
    bool m_active = false;
};

// The creator of the class "Control": a plain control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
