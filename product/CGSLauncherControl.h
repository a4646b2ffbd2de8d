#pragma once

#include "engine/Control.h"

#include <cstdint>

// A control without a picture that starts the robotics programming software on a program
// of the product, "Launch(name)", and waits until the user has finished with it, the frame
// loop standing still meanwhile. Cogsuite, when registered, is started on
// "<base>\Program\<name>.cgp" with the logged-in user's name. Otherwise Detecta, when
// registered, gets "<base>\Program\<name>.qbx" through "Prog.ini" and runs the Pilotdeck
// module, installed for the time of the run as its navigation module 2000; everything
// installed is removed afterwards. The base folder is the installed product folder when it
// holds "Pilotdeck", else the folder of the data location (the one that holds "ident").
// The display is then redrawn and the main window restored and raised.
//
// Program names that could leave the "Program" folder or the quotes of the command line
// ('"', '\', '/', "..", ':', control characters) are refused; a user name holding '"', a
// control character or a trailing '\' is left out of the command line and reported.
// Detecta's window is awaited at most the key "DetectaWindowWait" (milliseconds, 60000 by
// default); when it does not come, the run is undone and Launch fails.
class CGSLauncherControl : public Control {
public:
    // The control under the parent (not owned) from its script (not owned; may be null).
    CGSLauncherControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~CGSLauncherControl() override;

    // "CGSLauncherControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init, then the key "DetectaWindowWait"; MessengerError::kGeneralFailure
    // and false when the control's Init fails.
    bool Init() override;
    // "Launch" with one text: true without doing anything for an empty or missing name, else
    // the result of Launch. Other messages go to the control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;

    // Starts Cogsuite (waiting for its end) or hands the program over to Detecta (waiting
    // for its window to come and go, then undoing what was installed). True when Cogsuite
    // ran, or when Detecta ran and everything was undone; false after a report otherwise
    // (Detecta is not tried when Cogsuite is registered but does not start), every step
    // that was applied being undone.
    // The current folder is never changed.
    virtual bool Launch(Ravo::Omk::String const& name);

    // How long Detecta's window is awaited, in milliseconds.
    void SetWindowWait(std::uint32_t milliseconds) { m_detectaWindowWait = milliseconds; }

private:
    std::uint32_t m_detectaWindowWait = 60000;
};

// The creator of the class "CGSLauncherControl": the control after its Init, or null after
// the Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateCGSLauncherControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
