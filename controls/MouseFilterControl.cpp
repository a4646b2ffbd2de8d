/*
 * Registers a creator under the class name and supplies a control whose hit test accepts each
 * point it is asked about.
 */
#include "controls/MouseFilterControl.h"

#include "engine/ClassRegistrar.h"

#include <memory>

using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

String const& MouseFilterControlClassName()
{
    // Built on the first call, so the name exists when s_registrar needs it during static
    // initialisation.
    static String const name("MouseFilterControl");
    return name;
}

Messenger* CreateMouseFilterControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<MouseFilterControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    // Ownership passes to the caller only after Init succeeded; before that the unique_ptr deletes
    // the control.
    return control.release();
}

ClassRegistrar const s_registrar(MouseFilterControlClassName(), &CreateMouseFilterControl);

}

MouseFilterControl::MouseFilterControl(String const& name, Messenger* parent, Script* script)
    : PointerControl(name, parent, script)
{
}

MouseFilterControl::~MouseFilterControl() = default;

String const& MouseFilterControl::GetClassName() const
{
    return MouseFilterControlClassName();
}

bool MouseFilterControl::Init()
{
    if (!GraphicalControl::Init())
        return false;
    SetTransparent(true);
    return true;
}

bool MouseFilterControl::HitTest(Point const&)
{
    return true;
}

