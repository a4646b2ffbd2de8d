#pragma once

#include "engine/Control.h"
#include "framework/core/Timer.h"

#include <cstdint>

// A control that lets a screen act after a time: a timer that sends its parent "Tick" once
// for every whole period that passes while it runs. Its keys "Precision" (High, Standard,
// Low), "TimeScale" (Native, MicroSecond, MilliSecond, Second) and "Interval" (the period in
// units of the time scale; 0, the default, is silent) set it up; the messages "Start",
// "Stop", "Reset" (the current period starts now), "Interval(n)" and "TimeScale(word)" drive
// it. The active state does not touch the timer.
class TimerControl : public Control, public Ravo::Omk::Timer {
public:
    // The control under the parent (not owned) from its script (not owned; may be null),
    // without a timer handle.
    TimerControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Closes the timer handle, then leaves the parent.
    ~TimerControl() override;

    // "TimerControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init, then opens the timer from the keys (a control without a script: a
    // Standard timer without a period); open and stopped. False after the reports, with
    // MessengerError::kGeneralFailure when the timer does not open.
    bool Init() override;
    // The timer's messages; a refused time scale gives MessengerError::kGeneralFailure and
    // false, the others the result of the timer's operation. Other messages go to the control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // Counts the periods, then sends "Tick" to the parent once for each, one after the other,
    // a failed send not stopping the rest; a handler that stops the timer stops the sending. A
    // control without a script sends nothing.
    std::uint32_t OnTick(std::uint32_t ticks) override;
};

// The creator of the class "TimerControl": the control after its Init, or null after the
// Init's reports. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateTimerControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
