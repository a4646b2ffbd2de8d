#pragma once

#include "framework/graphics/directx/DirectInputObject.h"
#include "framework/media/input/InputDeviceEngine.h"

#include <directx/dinput.h>

#include <cstdint>

namespace Ravo::Omk {

// The input device engine of the system keyboard and mouse, read through DirectInput
// on the DirectX engine hook's exclusive window. Only the first device of each kind
// opens (no name, index 0 or none); joysticks never do. DirectInput starts with the
// engine's activation, at the first open.
class DirectXInputDeviceEngine : public InputDeviceEngine {
public:
    static constexpr std::uint32_t kId = 0x1020001;

    // "DirectX Input Device Engine", inactive.
    DirectXInputDeviceEngine();
    // The DirectInput object goes with what it still holds.
    ~DirectXInputDeviceEngine() override;

    // Makes the DirectInput object and takes its newer interface; false (reported)
    // when either fails.
    bool OnActivate() override;
    // Releases the interface and the DirectInput object; false (reported) when one fails.
    bool OnDeactivate() override;

    // A name or a non-zero index reports ResourceSystemError::kNotSupported before
    // DirectInput is asked; then DirectXInputDeviceEngineError::kNoExclusiveWindow to
    // kTimerStartFailed. A failed open leaves nothing behind.
    KeyboardHandle* OpenKeyboard(std::int32_t const* index, String const* name) override;
    MouseHandle* OpenMouse(std::int32_t const* index, String const* name) override;
    // Refused with DirectXInputDeviceEngineError::kCreateDeviceFailed after the tests of the
    // other opens.
    JoystickHandle* OpenJoystick(std::int32_t const* index, String const* name) override;
    // The base engine's deletes serve: a device handle unacquires and releases its
    // device as it goes.

    // The newer interface of the DirectInput object while active, else null.
    IDirectInput2A* GetDirectInput() const { return m_directInput; }

private:
    // The window the devices cooperate with, or null after reporting why there is none;
    // null too (reported) for a name or an index other than 0.
    HWND DeviceWindow(std::int32_t const* index, String const* name);
    template <class Handle>
    Handle* OpenDevice(std::int32_t const* index, String const* name);

    DirectInputObject m_object;
    IDirectInput2A* m_directInput = nullptr;
};

// Initialises the given engine, or a new one when given is null; null on failure
// (reported), having deleted only an engine made here. The caller owns the result and
// adds it to the input device system.
DirectXInputDeviceEngine* CreateDirectXInputDeviceEngine(DirectXInputDeviceEngine* given);

}
