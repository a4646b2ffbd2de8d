#pragma once
// The launcher's push button: it asks to hear when the pointer rests on it and leaves it,
// has its dialog show its description when the pointer rests on it or it takes the focus,
// and plays the click sound each time it is pushed.

#include <mfc/afx.h>

class HoverButton : public CButton {
public:
    // The pointer's rest before the description shows.
    static constexpr DWORD kHoverMilliseconds = 10;
    // The pause after the click sound starts.
    static constexpr DWORD kClickPauseMilliseconds = 75;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Forgets the state that the buttons saw last, as at the program's start.
    static void ForgetLastState() { s_lastState = 0; }
    bool Tracking() const { return m_tracking; }

private:
    void Track(DWORD flags);
    void ShowDescription();

    // Whether the button has asked for the hover and leave notices.
    bool m_tracking = false;
    // The last state seen by any of the buttons: one value for all of them.
    static WPARAM s_lastState;
};
