// Graphic::Blit between DirectDraw pictures (front object, clipping, routing, the
// DirectDraw Blt) against the layer's Blt called directly on the same surfaces with the
// same flags: a 64 by 64 keyed sprite and a 640 by 480 copy. The counter "ratio" is the
// front object's time over the direct call's, both measured in the same iterations.
#include "bench/support/Ratio.h"
#include "framework/core/ApplicationServices.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/directx/DirectX6GraphicEngine.h"
#include "framework/graphics/directx/DirectX6GraphicHandle.h"
#include "framework/graphics/directx/DirectXEngineHook.h"
#include "framework/graphics/directx/DirectXWindow.h"

#include <directx/ddraw.h>
#include <win32/user.h>

#include <benchmark/benchmark.h>

#include <memory>

using namespace Ravo::Omk;

namespace {

HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x400000);
constexpr int kSpritesPerCall = 16;

// The DirectX 6 engine on the layer's emulated display (as the platform settings say; the
// main window stays hidden), reached as the application's; no error system.
class DirectXServices : public ApplicationServices {
public:
    DirectXServices()
    {
        Win32EngineHook::Install(kInstance);
        Win32EngineHook::RegisterWindowClass(String("Quiltrix Window Class"), 0, nullptr, nullptr, nullptr, nullptr,
            String());
        DirectXEngineHook::Install(kInstance);
        m_window = std::make_unique<DirectXWindow>();
        m_window->SetExclusive(true);
        m_window->Create(String("Main Window"), Point(0, 0), Point(640, 480), false, true, 0, WS_POPUP, nullptr,
            nullptr, false, false);
        m_system = CreateGraphicSystem(nullptr);
        if (DirectX6GraphicEngine* engine = CreateDirectX6GraphicEngine(nullptr); m_system && engine)
            m_system->AddEngine(engine);
        m_previous = Install(this);
    }
    ~DirectXServices() override
    {
        Install(m_previous);
        if (m_system)
            DestroyResourceSystem(m_system);
        m_window.reset();
        DirectXEngineHook::Uninstall();
        Win32EngineHook::Uninstall();
    }
    DirectXServices(DirectXServices const&) = delete;
    DirectXServices& operator=(DirectXServices const&) = delete;

    ErrorSystem* GetErrorSystem() override { return nullptr; }
    StorageSystem* GetStorageSystem() override { return nullptr; }
    TimerSystem* GetTimerSystem() override { return nullptr; }
    GraphicSystem* GetGraphicSystem() override { return m_system; }

private:
    std::unique_ptr<DirectXWindow> m_window;
    GraphicSystem* m_system = nullptr;
    ApplicationServices* m_previous = nullptr;
};

bool Make(Graphic& graphic, std::int32_t width, std::int32_t height)
{
    PixelFormat format;
    format.SetFormat(PixelFormat::kXRGB8888);
    return graphic.Create(std::uint32_t(width), std::uint32_t(height), &format, GraphicSystem::Hardware,
        kRGBColourModel, DirectX6GraphicEngine::kId);
}

IDirectDrawSurface4* SurfaceOf(Graphic& graphic)
{
    return static_cast<DirectX6GraphicHandle*>(graphic.GetGraphicHandle())->GetSurface();
}

void KeyedSprite(benchmark::State& state)
{
    DirectXServices services;
    Graphic sprite;
    Graphic target;
    if (!Make(sprite, 64, 64) || !Make(target, 640, 480)) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    for (std::int32_t y = 0; y < 64; ++y)
        for (std::int32_t x = 0; x < 64; ++x) {
            Point const at(x, y);
            sprite.Pixel((x + y) % 5 == 0 ? 0xFF00FFu : std::uint32_t(x * 0x30405 + y * 0x10203) & 0xFFFFFF, &at);
        }
    sprite.ColourKeyPixel(0xFF00FF);
    sprite.ColourKeyEnabled(true);
    IDirectDrawSurface4* from = SurfaceOf(sprite);
    IDirectDrawSurface4* to = SurfaceOf(target);
    MeasureRatio(
        state,
        [&] {
            for (int n = 0; n < kSpritesPerCall; ++n) {
                RECT destination { 100 + n * 8, 50 + n * 4, 164 + n * 8, 114 + n * 4 };
                RECT source { 0, 0, 64, 64 };
                to->Blt(&destination, from, &source, DDBLT_WAIT | DDBLT_ASYNC | DDBLT_KEYSRC, nullptr);
            }
        },
        [&] {
            for (int n = 0; n < kSpritesPerCall; ++n) {
                Point const at(100 + n * 8, 50 + n * 4);
                target.Blit(&at, &sprite, 3);
            }
        });
}

void FullCopy(benchmark::State& state)
{
    DirectXServices services;
    Graphic source;
    Graphic target;
    if (!Make(source, 640, 480) || !Make(target, 640, 480)) {
        state.SkipWithError("the pictures could not be made");
        return;
    }
    IDirectDrawSurface4* from = SurfaceOf(source);
    IDirectDrawSurface4* to = SurfaceOf(target);
    MeasureRatio(
        state,
        [&] {
            RECT destination { 0, 0, 640, 480 };
            RECT whole { 0, 0, 640, 480 };
            to->Blt(&destination, from, &whole, DDBLT_WAIT | DDBLT_ASYNC, nullptr);
        },
        [&] {
            Point const origin(0, 0);
            target.Blit(&origin, &source, 3);
        });
}

}

BENCHMARK(KeyedSprite);
BENCHMARK(FullCopy);
