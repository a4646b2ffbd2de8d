#pragma once

#include "controls/TextControl.h"

// The step counter of a building-instruction screen: a text control that shows
// "#" + step + " / " + total, as "#3 / 12". "Text" and "FutureText" without an argument
// build it from the variable "BIConfig"/"BIPosition" (the player's step) or
// "BIConfig"/"FutureStep" (the slider's); "TotalNumberOfSteps" without an argument takes the
// total from "BIConfig"/"BILength", and is shown from the next "Text" or "FutureText" on.
// Until a total is known it is "BITextCtrl::totalNumberOfSteps undefined". The variables are
// only read. With arguments, "Text" and "FutureText" set the text as the text control's
// "Text" does and "TotalNumberOfSteps" takes its first argument. Every other message is the
// text control's.
class BITextControl : public TextControl {
public:
    // The control under the parent (not owned) from its script (not owned; may be null), with
    // the undefined total.
    BITextControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~BITextControl() override;

    // "BITextControl".
    Ravo::Omk::String const& GetClassName() const override;
    // "Text", "FutureText" and "TotalNumberOfSteps"; true, or false after a report
    // (MessengerError::kGeneralFailure) when the variable that stands in for a missing
    // argument is missing or empty (the text and the total then stay). Other messages go to
    // the text control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;

    // The total shown after " / ".
    Ravo::Omk::String const& GetTotalText() const { return m_totalText; }

private:
    // "Text" and "FutureText": the arguments as the text, or the step counter of the variable.
    bool ShowStep(Fragment const& message, char const* variable);

    Ravo::Omk::String m_totalText;
};

// The creator of the class "BITextControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateBITextControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
