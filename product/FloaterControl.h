#pragma once

#include "controls/ImageControl.h"
#include "framework/core/Point.h"

// An image that the left mouse button drags freely, the point where it was grabbed staying
// under the pointer (its position is not kept inside its parent), with the open hand
// ("Grabable") over it and the closed hand ("Grab") while it is held. It tells its parent
// nothing: no "Pressed", "Released", "Enter" or "Exit". Keys and messages are those of the
// image control. The building-instruction player's default element display.
class FloaterControl : public ImageControl {
public:
    // The control under the parent (not owned) from its script (not owned; may be null).
    FloaterControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    ~FloaterControl() override;

    // "FloaterControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The image control's Attach; false after a report (MessengerError::kGeneralFailure) when
    // it fails or the control has no defining script.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // The left button grabs the control at the point and asks for "Grab" in place of any
    // pointer waiting; other buttons do nothing.
    void OnMouseDown(Ravo::Omk::Point const& point, std::uint32_t button) override;
    // Moves the control so that the grab point comes under the pointer, while the left
    // button holds it.
    void OnMouseMove(Ravo::Omk::Point const& point) override;
    // The left button let go over the control asks for "Grabable" after what waits.
    void OnMouseUp(Ravo::Omk::Point const& point, std::uint32_t button) override;
    // Unless the left button holds the control: "Grabable" on entering an enabled control,
    // "Pointer" on entering a disabled one and on leaving.
    void OnMouseEnter(Ravo::Omk::Point const& point) override;
    void OnMouseExit(Ravo::Omk::Point const& point) override;
    // "Grabable" when the pointer is over the control.
    void OnEnabled() override;

    // Where the left button last grabbed the control, in its own coordinates.
    Ravo::Omk::Point const& GetGrabPoint() const { return m_grabPoint; }

private:
    // Whether the left button holds the control.
    bool IsHeld() const { return (GetPressedButtons() & 1) != 0; }

    Ravo::Omk::Point m_grabPoint;
};

// The creator of the class "FloaterControl": the control after its Init, or null after the
// Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateFloaterControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
