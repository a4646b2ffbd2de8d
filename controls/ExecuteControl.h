#pragma once

#include "engine/Control.h"

// An invisible control that lets a screen open a document, a web address or a program
// through the shell: "Execute(text)" and "ExecuteAndWait(text)" hand the text to the shell's
// "open" verb. It has no keys of its own and ignores its active state. The shell of the
// platform layer opens only web and mail addresses, documents with an opener and programs,
// and refuses a text that begins with '-'.
class ExecuteControl : public Control {
public:
    // The control under the parent (not owned) from its script (not owned; may be null).
    ExecuteControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~ExecuteControl() override;

    // "ExecuteControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init; MessengerError::kGeneralFailure and false when it fails.
    bool Init() override;
    // "Execute" and "ExecuteAndWait" with one text: true without a call when the text is
    // empty or missing, else the result of Execute. Other messages go to the control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;

    // Gives up the foreground (the full-screen window makes way), then opens the text with
    // the shell's "open" verb and closes the handle of what it started. Whether the shell
    // opened it. The frame loop goes on at once: `wait` changes nothing, as nothing here
    // waits for the program started.
    virtual bool Execute(Ravo::Omk::String const& text, bool wait);
};

// The creator of the class "ExecuteControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateExecuteControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
