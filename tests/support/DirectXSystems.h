#pragma once
// The DirectX systems of TestSystems: the graphic system with the DirectX 6 engine on the
// layer's emulated display, with the engine hooks and the main window it needs, and the
// input device system with the DirectX input device engine. Apart from TestSystems.h
// because their headers bring the Win32 interface.

#include "framework/core/String.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/media/input/DirectXInputDeviceEngine.h"
#include "tests/support/TestSystems.h"

#include <win32/user.h>

#include <memory>

namespace Ravo::Omk {

// The instance handle that the engine hooks of tests and benchmarks are given.
inline HINSTANCE const kTestInstance = reinterpret_cast<HINSTANCE>(0x400000);

// A graphic system with the DirectX 6 engine (the given one, or a new one), added to the
// systems: the Win32 and DirectX engine hooks and the exclusive main window of 640 by 480
// (shown or hidden) come first and go after it. Null when a step fails; what was made
// goes with the systems.
inline GraphicSystem* AddDirectXGraphics(TestSystems& systems, DirectX6GraphicEngine* engine = nullptr,
    bool showMainWindow = false)
{
    if (!Win32EngineHook::Install(kTestInstance))
        return nullptr;
    systems.AtDestruction([] {
        if (Win32EngineHook::Installed())
            Win32EngineHook::Uninstall();
    });
    if (!Win32EngineHook::RegisterWindowClass(
            String(Win32EngineHook::kWindowClassName), 0, nullptr, nullptr, nullptr, nullptr, String())
        || !CreateDirectXEngineHook(kTestInstance))
        return nullptr;
    systems.AtDestruction([] {
        if (DirectXEngineHook::Installed())
            DestroyDirectXEngineHook();
    });
    auto window = std::make_shared<DirectXWindow>();
    systems.AtDestruction([window]() mutable { window.reset(); });
    window->SetExclusive(true);
    if (!window->Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_POPUP, nullptr, nullptr,
            showMainWindow, showMainWindow))
        return nullptr;
    GraphicSystem* system = systems.Own(CreateGraphicSystem(nullptr));
    DirectX6GraphicEngine* made = system ? CreateDirectX6GraphicEngine(engine) : nullptr;
    if (!made || !system->AddEngine(made))
        return nullptr;
    systems.SetGraphicSystem(system);
    return system;
}

// The input device system with the DirectX input device engine, added to the systems; null
// when it cannot be made.
inline InputDeviceSystem* AddDirectXInputDevices(TestSystems& systems)
{
    InputDeviceSystem* system = systems.Own(CreateInputDeviceSystem(nullptr));
    InputDeviceEngine* engine = system ? CreateDirectXInputDeviceEngine(nullptr) : nullptr;
    if (!engine || !system->AddEngine(engine))
        return nullptr;
    systems.SetInputDeviceSystem(system);
    return system;
}

}
