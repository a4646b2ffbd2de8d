#pragma once
// Polling the keyboard and the mouse once each through their DirectX device handles, on
// the SDL backend after one SDL_PumpEvents, measured by turns (100 polls a turn) against
// SDL_PumpEvents with SDL_GetKeyboardState and SDL_GetRelativeMouseState alone; the
// counter "ratio" is the devices' time over SDL's.

#include "bench/support/Ratio.h"
#include "framework/core/TimerSystem.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/core/Win32TimerEngine.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"
#include "framework/media/input/DirectXInputDeviceEngine.h"
#include "framework/media/input/InputDeviceSystem.h"
#include "framework/media/input/Keyboard.h"
#include "framework/media/input/KeyboardHandle.h"
#include "framework/media/input/Mouse.h"
#include "framework/media/input/MouseHandle.h"
#include "tests/support/DirectXSystems.h"

#include <plat/test.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace DevicePoll {

using namespace Ravo::Omk;

// The timer and input device systems, with no error system.
class InputServices : public TestSystems {
public:
    InputServices()
    {
        AddTimers();
        AddDirectXInputDevices(*this);
    }
};

// Polls both devices against SDL's reads, under whichever SDL video driver serves.
inline void PollBothDevices(benchmark::State& state)
{
    plat::test::Reset("[display]\nbackend = sdl\ndesktop = 640x480x32\n");
    if (plat::test::BackendName() != "sdl") {
        state.SkipWithError("the SDL backend could not start");
        return;
    }
    HINSTANCE const instance = reinterpret_cast<HINSTANCE>(0x400000);
    Win32EngineHook::Install(instance);
    Win32EngineHook::RegisterWindowClass(
        String(Win32EngineHook::kWindowClassName), 0, nullptr, nullptr, nullptr, nullptr, String());
    CreateDirectXEngineHook(instance);
    {
        auto window = std::make_unique<DirectXWindow>();
        window->SetExclusive(true);
        window->Create(String("Main Window"), Point(0, 0), Point(64, 48), false, true, 0, WS_POPUP, nullptr, nullptr,
            true, true);
        InputServices services;
        std::int32_t const first = 0;
        Keyboard keyboard;
        Mouse mouse;
        if (!keyboard.Open(&first, nullptr) || !mouse.Open(&first, nullptr)) {
            state.SkipWithError("the devices did not open");
        } else {
            plat::test::RecordDirectInputDeviceCalls(false);
            KeyboardHandle* keys = keyboard.GetKeyboardHandle();
            MouseHandle* pointer = mouse.GetMouseHandle();
            MeasureRatio(
                state, 100,
                [] {
                    SDL_PumpEvents();
                    int count = 0;
                    benchmark::DoNotOptimize(SDL_GetKeyboardState(&count));
                    int x = 0;
                    int y = 0;
                    benchmark::DoNotOptimize(SDL_GetRelativeMouseState(&x, &y));
                },
                // The devices read SDL's state as the frame's message pump leaves it.
                [keys, pointer] {
                    SDL_PumpEvents();
                    keys->Update();
                    pointer->Update();
                });
        }
    }
    DestroyDirectXEngineHook();
    Win32EngineHook::Uninstall();
    plat::test::Reset();
}

}
