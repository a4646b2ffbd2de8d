#pragma once
// Turns the events of a window system (or of a test) into the messages that Windows
// gives for them, with Windows' packing of wParam and lParam.

#include "backend/InputEvent.h"

#include <win32/user.h>

namespace plat::user {

using backend::InputEvent;

// Delivers one event: posts or sends the messages it stands for.
void Deliver(InputEvent const& event);
// Forgets the held keys and buttons.
void ResetInput();
// Posts WM_MOUSEHOVER when the pointer has rested long enough in a window that asked for it.
void PostDueHover();
// How many times the window system took the focus from the layer's windows.
unsigned FocusLosses();

}
