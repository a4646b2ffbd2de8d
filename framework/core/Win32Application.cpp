/*
 * Connects the application to the Win32 message queue and to the start values kept for the
 * process. Initialise copies those values into members, so the getters still work after Shutdown
 * resets them. Quit only posts a message; RunFrame sets the quit flag once it takes that message
 * from the queue.
 */
#include "framework/core/Win32Application.h"

#include "framework/core/Error.h"

#include <win32/user.h>

namespace Ravo::Omk {

ProcessStartValues& StartValues()
{
    static ProcessStartValues values;
    return values;
}

Win32Application::Win32Application(String const& name)
    : Application(name)
{
}

bool Win32Application::Initialise(BasicVector<String> const& arguments)
{
    auto const& start = StartValues();
    if (start.instance == nullptr) {
        return ReportFailure(Win32ApplicationError::kNoInstance);
    }
    m_instance = start.instance;
    m_prevInstance = start.prevInstance;
    m_showCommand = start.showCommand;
    return Application::Initialise(arguments);
}

bool Win32Application::Shutdown()
{
    bool const result = Application::Shutdown();
    // From here on Initialise fails until an instance handle is stored again.
    StartValues() = ProcessStartValues {};
    return result;
}

void Win32Application::RunFrame()
{
    MSG message {};
    // Peeking first keeps GetMessageA from blocking the frame on an empty queue.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (GetMessageA(&message, nullptr, 0, 0) == 0) {
            SetExitFlag(message.wParam == 0);
            SetQuitFlag();
            return;
        }
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    Application::RunFrame();
}

void Win32Application::Quit()
{
    PostQuitMessage(0);
}

}
