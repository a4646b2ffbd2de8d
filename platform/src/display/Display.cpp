/*
 * Keeps the one emulated display: its desktop, the modes on offer, the mode in force and the
 * screen memory. Display::Current makes it on first use and reloads it from the settings and the
 * backend once a reset has set s_stale. A mode change replaces the screen memory, drops the flip
 * front, counts a surface loss and marks the whole screen dirty for the presenter to take.
 * Vertical blank is worked out from the clock and the refresh rate alone.
 */
#include "display/Display.h"

#include "backend/Backend.h"
#include "clock/Clock.h"
#include "core/Settings.h"
#include "display/Presenter.h"
#include "user/WindowTable.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace plat::display {

namespace {

bool IsDisplayDepth(int bits)
{
    return bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// "[display] modes": "<width>x<height>x<bits>" items separated by blanks or commas.
std::vector<Mode> ConfiguredModes(Mode const& desktop, int refresh)
{
    std::vector<Mode> modes;
    auto const add = [&modes](Mode const& mode) {
        for (Mode const& each : modes) {
            if (each == mode)
                return;
        }
        modes.push_back(mode);
    };
    std::string text = Settings::Current().Get("display", "modes");
    if (text.empty()) {
        // With no setting, three sizes at two depths give six modes, before the desktop's own is
        // added.
        for (auto const& [width, height] : { std::pair { 640, 480 }, { 800, 600 }, { 1024, 768 } }) {
            add(Mode { width, height, 16, refresh });
            add(Mode { width, height, 32, refresh });
        }
    }
    for (char& c : text) {
        if (c == ',')
            c = ' ';
    }
    std::istringstream items(text);
    std::string item;
    while (items >> item) {
        Mode mode { 0, 0, 0, refresh };
        char extra = 0;
        // The trailing %c catches leftover text: "640x480x16" converts three items and passes,
        // while "640x480x16b" converts four and is refused.
        if (std::sscanf(item.c_str(), "%dx%dx%d%c", &mode.width, &mode.height, &mode.bits, &extra) != 3 || mode.width <= 0
            || mode.height <= 0 || !IsDisplayDepth(mode.bits)) {
            std::fprintf(stderr, "platform: bad display mode '%s' in [display] modes\n", item.c_str());
            continue;
        }
        add(mode);
    }
    // Added last, and dropped by add when the settings already named it, so the desktop's mode is
    // on offer exactly once.
    add(desktop);
    return modes;
}

// The desktop comes from the backend, which a reset replaces too: the display reads the
// new settings when it is next used.
bool s_stale = true;
bool const s_registered = (RegisterReset([] { s_stale = true; }), true);

}

void BroadcastDisplayChange()
{
    Mode const mode = Display::Current().CurrentMode();
    auto& table = user::WindowTable::Current();
    for (HWND const handle : table.Windows()) {
        // Each handle is looked up just before use, because handling an earlier message may have
        // destroyed that window.
        user::Window const* window = table.Find(handle);
        if (window != nullptr && window->IsTopLevel())
            user::Send(handle, WM_DISPLAYCHANGE, static_cast<WPARAM>(StoredBits(mode.bits)),
                MAKELPARAM(static_cast<WORD>(mode.width), static_cast<WORD>(mode.height)));
    }
}

pixels::Layout LayoutForDepth(int bits)
{
    switch (bits) {
    case 15:
        return pixels::Layout::Rgb555();
    case 16:
        return pixels::Layout::Rgb565();
    case 24:
        return pixels::Layout::Rgb888();
    case 32:
        return pixels::Layout::Xrgb8888();
    default:
        return {};
    }
}

int StoredBits(int depth)
{
    return depth == 15 ? 16 : depth;
}

Display& Display::Current()
{
    // Never destroyed (core/Process.h).
    static Display& display = *new Display;
    if (s_stale) {
        // Cleared before the reload, so that a nested call to Current during Reset would return
        // the display instead of starting another reload.
        s_stale = false;
        display.Reset();
    }
    return display;
}

Display::Display()
{
    // Nothing is drawn on the screen before it exists; from then on each pump presents.
    user::SetPresenter(&PresentDirty);
}

void Display::Reset()
{
    auto const& settings = Settings::Current();
    int const refresh = static_cast<int>(settings.GetNumber("display", "refresh", 60));
    auto const desktop = backend::Current().Desktop();
    // A desktop depth outside the four display depths is held as 32 bits: for 8, m_desktop.bits
    // becomes 32 and m_paletteBits keeps the 8.
    m_desktop = Mode { desktop.width, desktop.height, IsDisplayDepth(desktop.bits) ? desktop.bits : 32,
        refresh > 0 ? refresh : 60 };
    m_paletteBits = desktop.bits == 1 || desktop.bits == 4 || desktop.bits == 8 ? desktop.bits : 0;
    m_modes = ConfiguredModes(m_desktop, m_desktop.refresh);
    m_dpi = static_cast<int>(settings.GetNumber("display", "dpi", 96));
    m_exclusiveOwner = nullptr;
    m_exclusiveWindow = nullptr;
    m_losses = 0;
    m_dirty = RECT {};
    m_front.reset();
    // The mode must be set before the screen is made, because Format() reads m_current.
    m_current = m_desktop;
    m_screen = pixels::Memory::Make(m_current.width, m_current.height, Format());
}

// A request for 16 stored bits matches 15-bit modes as well as 16-bit ones, and the earlier entry
// in m_modes wins. The pointer refers into m_modes, so a reload or a mode added by
// ChangeDesktopDepth can invalidate it.
Mode const* Display::FindMode(int width, int height, int storedBits) const
{
    for (Mode const& mode : m_modes) {
        if (mode.width == width && mode.height == height && StoredBits(mode.bits) == storedBits)
            return &mode;
    }
    return nullptr;
}

void Display::SetMode(Mode const& mode)
{
    // Setting the mode already in force keeps the screen's contents and counts no loss.
    if (mode == m_current)
        return;
    m_current = mode;
    m_screen = pixels::Memory::Make(mode.width, mode.height, Format());
    // The old front buffer has the previous mode's size or format; without it Front() falls back
    // to the new screen.
    m_front.reset();
    LoseSurfaces();
    MarkDirty();
}

bool Display::ChangeDesktopDepth(int bits)
{
    if (!IsDisplayDepth(bits))
        return false;
    // Must be read before m_desktop changes, since ModeChanged compares against it and would then
    // report a change that no program made.
    bool const onDesktop = !ModeChanged();
    m_desktop.bits = bits;
    // The desktop's mode stays on offer.
    if (std::find(m_modes.begin(), m_modes.end(), m_desktop) == m_modes.end())
        m_modes.push_back(m_desktop);
    // On the desktop the screen itself takes the new depth. Under a program's own mode that mode
    // stays in force and only the loss is counted.
    if (onDesktop)
        SetMode(m_desktop);
    else
        LoseSurfaces();
    return true;
}

void Display::MarkDirty(RECT const& area)
{
    if (pixels::IsEmpty(area))
        return;
    // An empty record is replaced, not merged: joining with the zero rectangle would stretch the
    // area to the screen's origin.
    if (pixels::IsEmpty(m_dirty)) {
        m_dirty = area;
        return;
    }
    // One bounding rectangle is kept, which may take in ground that neither area touched:
    // (0,0,10,10) and (90,90,100,100) give (0,0,100,100).
    m_dirty = RECT { std::min(m_dirty.left, area.left), std::min(m_dirty.top, area.top),
        std::max(m_dirty.right, area.right), std::max(m_dirty.bottom, area.bottom) };
}

void Display::SetFront(std::shared_ptr<pixels::Memory> front)
{
    m_front = std::move(front);
    MarkDirty();
}

void Display::SetExclusive(void const* owner, HWND window)
{
    m_exclusiveOwner = owner;
    m_exclusiveWindow = window;
    user::WindowTable::Current().fullScreen = window;
}

std::uint64_t Display::PeriodNanoseconds() const
{
    int const refresh = m_current.refresh > 0 ? m_current.refresh : 60;
    return 1'000'000'000ull / static_cast<std::uint64_t>(refresh);
}

bool Display::InVerticalBlank() const
{
    std::uint64_t const period = PeriodNanoseconds();
    // At 60 Hz the period is 16,666,666 ns and a twentieth of it 833,333 ns, so the blank begins
    // at phase 15,833,333.
    return clock::Now() % period >= period - period / 20;
}

void Display::WaitForVerticalBlank(bool toStart) const
{
    std::uint64_t const period = PeriodNanoseconds();
    std::uint64_t const now = clock::Now();
    std::uint64_t const phase = now % period;
    std::uint64_t const blankStart = period - period / 20;
    std::uint64_t wait = 0;
    // A call made inside the blank waits for the next one. At 100 Hz the blank starts at 9,500,000
    // ns: phase 2,000,000 waits 7,500,000, while phase 9,600,000 waits 400,000 + 9,500,000.
    if (toStart)
        wait = phase < blankStart ? blankStart - phase : period - phase + blankStart;
    else
        wait = period - phase;
    if (clock::IsVirtual())
        clock::Advance(wait);
    else
        std::this_thread::sleep_for(std::chrono::nanoseconds(wait));
}

}
