#pragma once

#include "framework/core/BasicVector.h"
#include "framework/core/String.h"

class Control;
class GraphicalControl;
class Messenger;
class Script;

// What a screen needs of the multimedia application to make its controls: the viewport,
// the root of its drawing tree, and the creation of controls from script values. The
// multimedia application provides them; tests and headless drivers install their own.
class ControlServices {
public:
    virtual ~ControlServices();

    // True once the application's viewport exists.
    virtual bool HasViewport() = 0;
    // The root of the viewport's drawing tree (not owned): the drawing parent of a screen's
    // controls. Null without a viewport.
    virtual GraphicalControl* GetRootControl() = 0;
    // Makes the controls that the values of `key` in `section` of `script` name, in script
    // order: each value's first fragment names the control's section in the script, the
    // optional second one the sibling it lies directly behind. Every control has `parent`
    // as its Messenger parent (not owned); the visible ones join the drawing tree under
    // `drawingParent`, and the controls named by their own "Control" keys are made under
    // them in turn. Each control made is appended to `controls`. False after a report when
    // a value cannot be read or a control cannot be made; the controls appended so far stay
    // in `controls`, and the caller deletes them.
    virtual bool CreateChildControls(Script* script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                                     Messenger* parent, Ravo::Omk::BasicVector<Control*>& controls,
                                     GraphicalControl* drawingParent) = 0;

    // Makes the services the process-wide ones (not owned; null for none) and returns the
    // ones they replace.
    static ControlServices* Install(ControlServices* services);
    // The installed services, or null.
    static ControlServices* Current();

private:
    static ControlServices* s_current;
};
