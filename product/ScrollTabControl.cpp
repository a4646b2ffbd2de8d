/*
 * Turns script messages into changes of a thumb's range and position, and passes each new position
 * to the owning scroll control. HandleMessage reads the argument and calls the setters; SetValue
 * limits the value, stores it and then calls the owner, if there is one. The horizontal and
 * vertical classes add only their axis and class name, and these two are the ones registered here
 * for creation by name.
 */
#include "product/ScrollTabControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "product/GraphicalScrollControl.h"

#include <algorithm>
#include <memory>

using Ravo::Omk::String;

namespace {

String const& ScrollTabControlClassName()
{
    static String const name("ScrollTabControl");
    return name;
}

String const& HorizontalScrollTabControlClassName()
{
    static String const name("HorizontalScrollTabControl");
    return name;
}

String const& VerticalScrollTabControlClassName()
{
    static String const name("VerticalScrollTabControl");
    return name;
}

// Shared by both registrations below. The unique_ptr destroys a tab whose Init fails; on success
// release gives the tab up to the caller.
template <class Tab>
Messenger* CreateTab(String const& name, Messenger* parent, Script* script)
{
    auto tab = std::make_unique<Tab>(name, parent, script);
    if (!tab->Init())
        return nullptr;
    return tab.release();
}

ClassRegistrar const s_horizontal(HorizontalScrollTabControlClassName(), &CreateTab<HorizontalScrollTabControl>);
ClassRegistrar const s_vertical(VerticalScrollTabControlClassName(), &CreateTab<VerticalScrollTabControl>);

}

ScrollTabControl::ScrollTabControl(String const& name, Messenger* parent, Script* script, Axis axis)
    : ThumbControl(name, parent, script, axis)
{
}

ScrollTabControl::~ScrollTabControl() = default;

String const& ScrollTabControl::GetClassName() const
{
    return ScrollTabControlClassName();
}

bool ScrollTabControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    Message const id = FindMessage(message);
    if (id == Message::Other)
        return ThumbControl::HandleMessage(message, sender);
    if (message.Children().empty())
        return true;
    FragmentStream arguments(message.Children());
    switch (id) {
    case Message::MaxValue: {
        int maximum = int(GetMaxValue());
        arguments.ReadInt(maximum);
        // An unchanged maximum leaves before the Invalidate at the end, so a script that repeats
        // the same number causes no repaint here. "Value" does the same.
        if (std::uint32_t(maximum) == GetMaxValue())
            return true;
        SetMaxValue(std::uint32_t(maximum));
        break;
    }
    case Message::Value: {
        int value = int(GetValue());
        arguments.ReadInt(value);
        if (std::uint32_t(value) == GetValue())
            return true;
        SetValue(std::uint32_t(value));
        break;
    }
    case Message::Stretch: {
        bool stretch = GetStretch();
        arguments.ReadBool(stretch);
        SetStretch(stretch);
        break;
    }
    case Message::Offset: {
        int step = 0;
        arguments.ReadInt(step);
        AddToValue(step);
        break;
    }
    // Already passed to the base class before the switch; the case only completes the enumeration.
    case Message::Other:
        break;
    }
    Invalidate();
    return true;
}

bool ScrollTabControl::SetValue(std::uint32_t value)
{
    // Limiting comes before the comparison: with the maximum and the value both at 100, a request
    // for 120 becomes 100 and the owner is not called.
    value = std::min(value, GetMaxValue());
    if (value == GetValue())
        return true;
    // Stored before the owner is told, so the owner can read the new value from the tab, and a
    // call back into SetValue with that same value ends at the test above.
    StoreValue(value);
    if (m_owner != nullptr)
        m_owner->OnTabValueChanged(value, this);
    return true;
}

HorizontalScrollTabControl::HorizontalScrollTabControl(String const& name, Messenger* parent, Script* script)
    : ScrollTabControl(name, parent, script, Axis::Horizontal)
{
}

String const& HorizontalScrollTabControl::GetClassName() const
{
    return HorizontalScrollTabControlClassName();
}

VerticalScrollTabControl::VerticalScrollTabControl(String const& name, Messenger* parent, Script* script)
    : ScrollTabControl(name, parent, script, Axis::Vertical)
{
}

String const& VerticalScrollTabControl::GetClassName() const
{
    return VerticalScrollTabControlClassName();
}
