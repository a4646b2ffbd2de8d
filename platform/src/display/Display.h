#pragma once
// The emulated display: the desktop mode, the modes on offer, the mode in force, and
// the screen memory behind the primary surface and the window contexts. DirectDraw,
// GDI and the window functions read this one record.

#include "pixels/Memory.h"

#include <win32/base.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::display {

struct Mode {
    int width = 0;
    int height = 0;
    // 15 (555 in 16 bits), 16 (565), 24 or 32 (x8r8g8b8).
    int bits = 0;
    int refresh = 0;
    bool operator==(Mode const&) const = default;
};

// Sends WM_DISPLAYCHANGE (the depth, and the size in the low and high words) to every
// top-level window.
void BroadcastDisplayChange();

// The stored layout of a display depth; bits 0 for depths the display does not take.
pixels::Layout LayoutForDepth(int bits);
// The bits per pixel a program sees for a depth: 16 for 15.
int StoredBits(int depth);

class Display {
public:
    static Display& Current();

    Mode Desktop() const { return m_desktop; }
    // The depth of a palette desktop (1, 4 or 8 bits in "[display] desktop"), which GDI
    // reports for the screen while drawing it in 32 bits; 0 for other desktops.
    int PaletteBits() const { return m_paletteBits; }
    // Every mode on offer, the desktop's included, in the settings' order.
    std::vector<Mode> const& Modes() const { return m_modes; }
    // The offered mode of that size and stored bits, or null.
    Mode const* FindMode(int width, int height, int storedBits) const;

    Mode CurrentMode() const { return m_current; }
    pixels::Layout Format() const { return LayoutForDepth(m_current.bits); }
    bool ModeChanged() const { return !(m_current == m_desktop); }
    // Puts the display in a mode (emulated: the screen memory is made anew in its size
    // and format). Surfaces on the old screen or format are lost.
    void SetMode(Mode const& mode);
    // The format change of a test: the desktop takes the depth (15, 16, 24 or 32); false,
    // changing nothing, for others.
    bool ChangeDesktopDepth(int bits);

    // The screen memory of the mode in force.
    std::shared_ptr<pixels::Memory> Screen() const { return m_screen; }
    // The memory on show: the screen, or the front buffer of a flip chain.
    std::shared_ptr<pixels::Memory> Front() const { return m_front ? m_front : m_screen; }
    void SetFront(std::shared_ptr<pixels::Memory> front);

    // Counts the events that lose surfaces (mode and format changes, a level left, the test's).
    std::uint64_t LossCount() const { return m_losses; }
    void LoseSurfaces() { ++m_losses; }

    // The object that holds the exclusive level and its window; null when none does.
    void const* ExclusiveOwner() const { return m_exclusiveOwner; }
    HWND ExclusiveWindow() const { return m_exclusiveWindow; }
    void SetExclusive(void const* owner, HWND window);

    // Vertical blank on the layer's clock: the last 5% of each refresh period.
    bool InVerticalBlank() const;
    // Sleeps (on the virtual clock: moves it) to the next start or end of the blank.
    void WaitForVerticalBlank(bool toStart) const;

    // Something was drawn on the screen: anywhere, or inside an area (screen
    // coordinates). The next pump presents the windows over what was drawn.
    void MarkDirty() { m_dirty = kWholeScreen; }
    void MarkDirty(RECT const& area);
    // The area drawn since the last time (empty when nothing was), which is then forgotten.
    RECT TakeDirty()
    {
        RECT const dirty = m_dirty;
        m_dirty = RECT {};
        return dirty;
    }

    // The "[display] dpi" setting.
    int Dpi() const { return m_dpi; }

private:
    // Loads the settings and makes a fresh screen.
    void Reset();
    Display();
    std::uint64_t PeriodNanoseconds() const;

    Mode m_desktop;
    int m_paletteBits = 0;
    std::vector<Mode> m_modes;
    Mode m_current;
    std::shared_ptr<pixels::Memory> m_screen;
    std::shared_ptr<pixels::Memory> m_front;
    std::uint64_t m_losses = 0;
    void const* m_exclusiveOwner = nullptr;
    HWND m_exclusiveWindow = nullptr;
    // Larger than any screen and any window on it.
    static constexpr RECT kWholeScreen { -(1 << 24), -(1 << 24), 1 << 24, 1 << 24 };
    RECT m_dirty {};
    int m_dpi = 96;
};

}
