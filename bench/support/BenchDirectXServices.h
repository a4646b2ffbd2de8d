#pragma once
// The DirectX 6 engine on the layer's emulated display (as the platform settings say; the
// main window stays hidden), reached as the application's; no error system.

#include "framework/core/ApplicationServices.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"

#include <win32/user.h>

#include <memory>

namespace Ravo::Omk {

inline HINSTANCE const kBenchInstance = reinterpret_cast<HINSTANCE>(0x400000);

// The services of a DirectX benchmark.
class BenchDirectXServices : public ApplicationServices {
public:
    BenchDirectXServices()
    {
        Win32EngineHook::Install(kBenchInstance);
        Win32EngineHook::RegisterWindowClass(
            String(Win32EngineHook::kWindowClassName), 0, nullptr, nullptr, nullptr, nullptr, String());
        CreateDirectXEngineHook(kBenchInstance);
        m_window = std::make_unique<DirectXWindow>();
        m_window->SetExclusive(true);
        m_window->Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_POPUP, nullptr,
            nullptr, false, false);
        m_system = CreateGraphicSystem(nullptr);
        if (DirectX6GraphicEngine* engine = CreateDirectX6GraphicEngine(nullptr); m_system && engine)
            m_system->AddEngine(engine);
        m_previous = Install(this);
    }
    ~BenchDirectXServices() override
    {
        Install(m_previous);
        if (m_system)
            DestroyResourceSystem(m_system);
        m_window.reset();
        DestroyDirectXEngineHook();
        Win32EngineHook::Uninstall();
    }
    BenchDirectXServices(BenchDirectXServices const&) = delete;
    BenchDirectXServices& operator=(BenchDirectXServices const&) = delete;

    GraphicSystem* GetGraphicSystem() override { return m_system; }

private:
    std::unique_ptr<DirectXWindow> m_window;
    GraphicSystem* m_system = nullptr;
    ApplicationServices* m_previous = nullptr;
};

}
