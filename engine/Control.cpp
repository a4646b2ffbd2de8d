#include "engine/Control.h"

using Ravo::Omk::String;

Control::Control(String const& name, Messenger* parent, Script* script)
    : Messenger(name, parent, script)
{
}

Control::~Control() = default;

String const& Control::GetClassName() const
{
    static String const name("Control");
    return name;
}

void Control::Tick()
{
}
