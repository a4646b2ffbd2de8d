#pragma once

#include "framework/core/Win32Window.h"

namespace Ravo::Omk {

class DirectXEngineHook;

// A window that the DirectX users know of: registered with the DirectX engine hook as
// the exclusive window (the one DirectDraw takes) when its creator asks for that, else
// as a shared one.
class DirectXWindow : public Win32Window {
public:
    DirectXWindow();
    // Gives up the window's place in the hook's registry, then destroys it. An
    // exclusive window whose role another window took keeps out of that one's way.
    ~DirectXWindow() override;

    // Registers the window (exclusive or shared), then creates it as Win32Window does;
    // a failed creation undoes the registration. Reports
    // ResourceEngineHookError::kNotInstalled without a hook; a second exclusive window
    // DirectXEngineHookError::kExclusiveWindowExists, then kExclusiveWindowRefused.
    bool Create(String const& name, Point position, Point size, bool positionIsClient, bool sizeIsClient,
        DWORD extendedStyle, DWORD style, Win32Window* parent, HMENU menu, bool show, bool foreground) override;
    // Destroys the window, then leaves the registry; the answer is the destruction's
    // unless leaving fails (reported).
    bool Destroy() override;

    // The hook the window is registered with (not owned), or null.
    DirectXEngineHook* Hook() const { return m_hook; }
    bool IsExclusive() const { return m_exclusive; }
    // Asks for the exclusive role at the next Create.
    void SetExclusive(bool exclusive) { m_exclusive = exclusive; }

private:
    friend class DirectXEngineHook;

    DirectXEngineHook* m_hook = nullptr;
    bool m_exclusive = false;
};

}
