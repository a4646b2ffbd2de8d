#pragma once

#include "framework/core/Application.h"

#include <win32/base.h>

namespace Ravo::Omk {

namespace Win32ApplicationError {
// Initialise without an instance handle: WinMain did not run.
inline constexpr ErrorId kNoInstance = MakeErrorId(kWin32ApplicationFacility, 1);
}

// The application on Win32: takes the start values that WinMain kept and pumps
// the window messages in every frame step.
class Win32Application : public Application {
public:
    explicit Win32Application(String const& name);

    // Fails (Win32ApplicationError::kNoInstance) when WinMain has not stored an instance
    // handle.
    bool Initialise(BasicVector<String> const& arguments) override;
    // The base Shutdown, then the process-wide start values are reset.
    bool Shutdown() override;
    // Dispatches every waiting message, then runs the base step; WM_QUIT ends the
    // run instead, with the exit flag true only for a zero exit code.
    void RunFrame() override;
    // Posts WM_QUIT with exit code 0.
    void Quit() override;

    virtual HINSTANCE Instance() const { return m_instance; }
    virtual HINSTANCE PrevInstance() const { return m_prevInstance; }
    virtual int ShowCommand() const { return m_showCommand; }

private:
    HINSTANCE m_instance = nullptr;
    HINSTANCE m_prevInstance = nullptr;
    int m_showCommand = 5;
};

// The start values kept by WinMain for the process.
struct ProcessStartValues {
    HINSTANCE instance = nullptr;
    HINSTANCE prevInstance = nullptr;
    int showCommand = 5;
};
ProcessStartValues& StartValues();

}
