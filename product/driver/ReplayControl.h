#pragma once

#include "engine/Control.h"

// The stand-in of a script control in a headless run: it takes the class name it was made
// under, shows the caption that a button's "Text" key gives, traces the messages it
// receives and its deletion, and at its tick sends its screen the next replayed event when
// the event is its own. It is made for the classes "ReplayControl" (a plain control),
// "ButtonControl" and "SoundControl".
class ReplayControl : public Control {
public:
    // The control under the parent (not owned) from its script (not owned), standing in for
    // the class of that name.
    ReplayControl(Ravo::Omk::String const& name, Messenger* parent, Script* script, Ravo::Omk::String const& className);
    // Traces the deletion.
    ~ReplayControl() override;

    // The class it stands in for.
    Ravo::Omk::String const& GetClassName() const override { return m_className; }
    // The Messenger's Init; then traces the making, with the caption of a button.
    bool Init() override;
    // Traces the message, then handles it as the Messenger does.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // Sends the next replayed event to the screen when it is this control's.
    void Tick() override;

private:
    // The caption that the "Text" key gives: the text itself, or a locale file and a key.
    Ravo::Omk::String Caption();

    Ravo::Omk::String m_className;
};
