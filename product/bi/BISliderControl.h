#pragma once

#include "product/ThumbControl.h"

#include <cstdint>

// The slider of a building-instruction screen, with which the user picks a step: its value
// runs from 1 to the maximum, the number of steps, and stays 0 until a first value within
// them is accepted. Each accepted value is written as decimal text to the variable
// "BIConfig"/"GotoStep" and then to "BIConfig"/"FutureStep", each write followed by the
// message "Value" to the parent. "MaxValue" and "Value" without an argument read
// "BIConfig"/"BILength" and "BIConfig"/"BIPosition".
class BISliderControl : public ThumbControl {
public:
    // The slider under the parent (not owned) from its script (not owned; may be null),
    // along the axis.
    BISliderControl(Ravo::Omk::String const& name, Messenger* parent, Script* script, Axis axis);
    ~BISliderControl() override;

    // "BISliderControl".
    Ravo::Omk::String const& GetClassName() const override;
    // "MaxValue" [n], "Value" [n], "Strech" [b] and "Offset" [d], each repainting the slider
    // unless it changed nothing; true, or false after a report (MessengerError::kGeneralFailure)
    // when the variable that stands in for a missing number is missing or empty. Other
    // messages go to the image control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;

    // The value lowered to the maximum; 0 and the current value change nothing, another one
    // is stored and written to the variables. True (a write that fails is reported).
    bool SetValue(std::uint32_t value) override;

private:
    // Writes the value to the variable and then sends "Value"; false after a report when
    // the write fails (nothing is sent then).
    bool Publish(char const* variable, std::uint32_t value);
};

// The horizontal slider, the class "BIHorizontalSliderControl": dragged along x, it sends
// "Clicked" on every press and "Released" on every release, of any button, in place of the
// press and release messages with the button's number.
class BIHorizontalSliderControl : public BISliderControl {
public:
    // A horizontal slider under the parent (not owned) from its script (not owned; may be null).
    BIHorizontalSliderControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);

    // "BIHorizontalSliderControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The thumb's drag, then "Clicked".
    void OnMouseDown(Ravo::Omk::Point const& point, std::uint32_t button) override;
    // The drag's end, then "Released".
    void OnMouseUp(Ravo::Omk::Point const& point, std::uint32_t button) override;
};
