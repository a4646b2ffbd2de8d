/*
 * Lets the left mouse button drag an image and keeps the pointer's shape in step with it. A press
 * stores the grab point, each move while the button is held shifts the position by the pointer's
 * distance from that point, and the release only deals with the cursor. Held or not is read from
 * the pressed buttons, so no drag flag is kept here.
 */
#include "product/FloaterControl.h"

#include "app/display/Cursor.h"
#include "engine/ClassRegistrar.h"
#include "engine/MessengerError.h"

#include <memory>

using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

String const& FloaterControlClassName()
{
    // Built on first use, so the name exists when the registrar below asks for it during static
    // initialization.
    static String const name("FloaterControl");
    return name;
}

ClassRegistrar const s_registrar(FloaterControlClassName(), &CreateFloaterControl);

// The left mouse button's number.
constexpr std::uint32_t kLeftButton = 0;

}

Messenger* CreateFloaterControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<FloaterControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}

FloaterControl::FloaterControl(String const& name, Messenger* parent, Script* script)
    : ImageControl(name, parent, script)
{
}

FloaterControl::~FloaterControl() = default;

String const& FloaterControl::GetClassName() const
{
    return FloaterControlClassName();
}

bool FloaterControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!ImageControl::Attach(parent, after) || GetDefiningScript() == nullptr)
        return MessengerError::Fail();
    return true;
}

void FloaterControl::OnMouseDown(Point const& point, std::uint32_t button)
{
    if (button != kLeftButton)
        return;
    m_grabPoint = point;
    ApplyCursorInfo(CursorInfo { Cursor::Grab, false });
}

void FloaterControl::OnMouseMove(Point const& point)
{
    if (!IsHeld())
        return;
    Point const& position = GetPosition();
    // The point is in the control's own coordinates, so after the move the pointer is back over
    // the grab point. With the position (100, 50), the grab point (10, 5) and the pointer at (14,
    // 8), the new position is (104, 53).
    SetPosition(Point(position.x + point.x - m_grabPoint.x, position.y + point.y - m_grabPoint.y));
}

void FloaterControl::OnMouseUp(Point const&, std::uint32_t button)
{
    if (button == kLeftButton && IsMouseInside())
        QueueCursor(Cursor::Grabable, false);
}

void FloaterControl::OnMouseEnter(Point const&)
{
    if (!IsHeld())
        QueueCursor(IsEnabled() ? Cursor::Grabable : Cursor::Pointer, true);
}

void FloaterControl::OnMouseExit(Point const&)
{
    if (!IsHeld())
        QueueCursor(Cursor::Pointer, true);
}

void FloaterControl::OnEnabled()
{
    // Entering while disabled asked for "Pointer"; a pointer that has stayed inside needs the open
    // hand now.
    if (IsMouseInside())
        QueueCursor(Cursor::Grabable, true);
}
