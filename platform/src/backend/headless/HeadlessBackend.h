#pragma once

#include "backend/Backend.h"

namespace plat::backend {

// Windows exist only as layer state; the events are those that tests inject.
class HeadlessBackend : public Backend {
public:
    HeadlessBackend();

    char const* Name() const override { return "headless"; }
    DisplayMode Desktop() const override { return m_desktop; }
    void Show(HWND, RECT const&, std::string const&) override { }
    void Hide(HWND) override { }
    void Minimise(HWND) override { }
    void Raise(HWND) override { }
    void Move(HWND, RECT const&) override { }
    void SetTitle(HWND, std::string const&) override { }
    void Destroy(HWND) override { }
    bool DeliverNext() override;
    // Delivers an injected event; false when there is none, since nothing else can come.
    bool Wait() override;
    std::uint64_t NativeWindowId(HWND) const override { return 0; }

private:
    DisplayMode m_desktop;
};

}
