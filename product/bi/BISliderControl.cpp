/*
 * Keeps a thumb's value in step with the "BIConfig" variables and passes on the steps the user
 * picks. HandleMessage takes a new maximum or value from the message or from a variable, and
 * SetValue is the gate at which a value is limited, stored and then published. Messages that
 * change neither number return before the repaint. Only the horizontal class is registered here by
 * name.
 */
#include "product/bi/BISliderControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "framework/core/TextHelpers.h"
#include "product/bi/BIConfig.h"

#include <algorithm>
#include <memory>

using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

String const& BISliderControlClassName()
{
    static String const name("BISliderControl");
    return name;
}

String const& BIHorizontalSliderControlClassName()
{
    static String const name("BIHorizontalSliderControl");
    return name;
}

Messenger* CreateBIHorizontalSliderControl(String const& name, Messenger* parent, Script* script)
{
    auto slider = std::make_unique<BIHorizontalSliderControl>(name, parent, script);
    if (!slider->Init())
        return nullptr;
    return slider.release();
}

ClassRegistrar const s_registrar(BIHorizontalSliderControlClassName(), &CreateBIHorizontalSliderControl);

// The message's first argument read as a number, or else the variable as an unsigned
// decimal number; false after a report when the variable is missing or empty.
bool ReadNumber(Messenger& self, Fragment const& message, char const* variable, std::uint32_t current,
                std::uint32_t& number)
{
    if (!message.Children().empty()) {
        // Starting from the current number means that an argument which leaves it unchanged counts
        // as no change in HandleMessage.
        int argument = int(current);
        FragmentStream(message.Children()).ReadInt(argument);
        number = std::uint32_t(argument);
        return true;
    }
    String text;
    // The variable is read but not removed, so a repeated message finds it again.
    if (!BIConfig::Read(self, variable, text))
        return false;
    number = Ravo::Omk::ParseDecimal(text.CStr());
    return true;
}

}

BISliderControl::BISliderControl(String const& name, Messenger* parent, Script* script, Axis axis)
    : ThumbControl(name, parent, script, axis)
{
}

BISliderControl::~BISliderControl() = default;

String const& BISliderControl::GetClassName() const
{
    return BISliderControlClassName();
}

bool BISliderControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    switch (FindMessage(message)) {
    case Message::MaxValue: {
        std::uint32_t maximum = 0;
        if (!ReadNumber(*this, message, "BILength", GetMaxValue(), maximum))
            return false;
        if (maximum == GetMaxValue())
            return true;
        SetMaxValue(maximum);
        break;
    }
    case Message::Value: {
        std::uint32_t value = 0;
        if (!ReadNumber(*this, message, "BIPosition", GetValue(), value))
            return false;
        if (value == GetValue())
            return true;
        // SetValue may still lower or refuse the number: with a maximum of 12, a value of 15 is
        // stored as 12, and 0 is ignored.
        SetValue(value);
        break;
    }
    case Message::Stretch: {
        bool stretch = GetStretch();
        FragmentStream(message.Children()).ReadBool(stretch);
        SetStretch(stretch);
        break;
    }
    case Message::Offset:
        // Without an argument the value stays, and the slider is only repainted.
        if (!message.Children().empty()) {
            int step = 0;
            FragmentStream(message.Children()).ReadInt(step);
            AddToValue(step);
        }
        break;
    case Message::Other:
        return ThumbControl::HandleMessage(message, sender);
    }
    Invalidate();
    return true;
}

bool BISliderControl::SetValue(std::uint32_t value)
{
    // Limiting comes before the comparison: at value 12 of 12, a request for 20 becomes 12 and
    // sends nothing. While the maximum is 0, every request ends up as 0 and is ignored.
    value = std::min(value, GetMaxValue());
    if (value == 0 || value == GetValue())
        return true;
    // Stored first, so a parent that answers "Value" by asking the slider gets the new number. Two
    // "Value" messages follow, and at the first one "FutureStep" has not yet been written.
    StoreValue(value);
    Publish("GotoStep", value);
    Publish("FutureStep", value);
    return true;
}

bool BISliderControl::Publish(char const* variable, std::uint32_t value)
{
    if (!BIConfig::Write(*this, variable, value))
        return false;
    return SendMessage(String("Value"), String());
}

BIHorizontalSliderControl::BIHorizontalSliderControl(String const& name, Messenger* parent, Script* script)
    : BISliderControl(name, parent, script, Axis::Horizontal)
{
}

String const& BIHorizontalSliderControl::GetClassName() const
{
    return BIHorizontalSliderControlClassName();
}

void BIHorizontalSliderControl::OnMouseDown(Point const& point, std::uint32_t button)
{
    // The base class handles the press first, so the parent hears "Clicked" after the thumb has
    // reacted.
    BISliderControl::OnMouseDown(point, button);
    SendMessage(String("Clicked"), String());
}

void BIHorizontalSliderControl::OnMouseUp(Point const& point, std::uint32_t button)
{
    BISliderControl::OnMouseUp(point, button);
    SendMessage(String("Released"), String());
}
