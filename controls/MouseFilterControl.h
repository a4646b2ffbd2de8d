#pragma once

#include "controls/PointerControl.h"

// An invisible rectangle that catches the mouse: hit wherever it is shown, so the controls
// behind it get no rollover, press or release while they stay visible, and it tells its
// parent of clicks ("Pressed(n)", "Released(n)", only while enabled) and of the pointer's
// "Enter" and "Exit" like any visible control, resetting the cursor to "Pointer". It draws
// nothing and is transparent, so what lies behind it shows; made opaque with
// "Transparent(0)" its area keeps whatever was painted there last.
class MouseFilterControl : public PointerControl {
public:
    // The control under the parent (not owned) from its script (not owned; may be null).
    MouseFilterControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~MouseFilterControl() override;

    // "MouseFilterControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init, then transparent.
    bool Init() override;
    // Always true: the whole rectangle catches the mouse, enabled or not.
    bool HitTest(Ravo::Omk::Point const& point) override;
};
