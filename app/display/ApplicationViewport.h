#pragma once

#include "framework/core/BasicVector.h"
#include "framework/core/String.h"

namespace Ravo::Omk {
class Graphic;
class Rect;
class Viewport;
}

class Control;
class GraphicalControl;
class Messenger;
class Script;

// What the multimedia application drives of the screen's viewport: the script object that
// the configuration's "Viewport" key names must be a Messenger that is also one. The start-up sets its present mode
// and finds the main window through it; every pass of the frame loop hands it the queued
// input, has it paint what is dirty, moves the software cursor and presents.
class ApplicationViewport {
public:
    virtual ~ApplicationViewport() = default;

    // The open display: its graphic 0 is the screen, graphic 1 the back graphic.
    virtual Ravo::Omk::Viewport& GetViewport() = 0;
    // The graphic drawn into (graphic 1) and the one shown (graphic 0); both open while
    // the viewport is.
    virtual Ravo::Omk::Graphic& GetBackGraphic() = 0;
    virtual Ravo::Omk::Graphic& GetScreenGraphic() = 0;

    // Hands the queued input events to the controls.
    virtual void Update() = 0;
    // Paints the dirty region into the graphic, back to front; painted becomes the bounding
    // rectangle of what was painted (left empty when nothing was).
    virtual void Paint(Ravo::Omk::Graphic& graphic, Ravo::Omk::Rect& painted) = 0;

    // True when the viewport shows a software cursor.
    virtual bool HasCursor() = 0;
    // Puts back what the cursor covers in the back graphic.
    virtual void RestoreCursor() = 0;
    // Draws the cursor at its current place in the back graphic, saving what it covers;
    // covered becomes the rectangle it now covers.
    virtual void DrawCursor(Ravo::Omk::Rect& covered) = 0;

    // The root of the drawing tree: the drawing parent of a screen's controls.
    virtual GraphicalControl* GetRootControl() = 0;
    // Makes the controls that the key's values name, as ControlServices describes.
    virtual bool CreateChildControls(Script* script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                                     Messenger* parent, Ravo::Omk::BasicVector<Control*>& controls,
                                     GraphicalControl* drawingParent) = 0;
};
