// Pointers, icons and the mouse capture. A pointer whose AND plane is all ones and XOR
// plane all zeros shows nothing: it hides the system's pointer over the layer's windows,
// as programs that draw their own pointer expect.

#include "backend/Backend.h"
#include "core/Fail.h"
#include "core/Settings.h"
#include "user/Cursors.h"
#include "user/WindowTable.h"

#include <plat/test.h>

#include <algorithm>
#include <map>

namespace plat::user {

namespace {

struct Pointer {
    bool hidden = false;
    // The backend's pointer; 0 for a hidden one.
    std::uint32_t id = 0;
};

// Pointers and icons draw their handles from one counter that moves in steps of 4, so no two of
// them share a value until a reset. The first handle given out is 0x30004.
struct CursorState {
    std::map<HCURSOR, Pointer> pointers;
    std::uintptr_t nextHandle = 0x30000;
    HCURSOR current = nullptr;
    HWND capture = nullptr;
    std::map<std::pair<HINSTANCE, std::uintptr_t>, HICON> icons;
    std::map<std::pair<HINSTANCE, std::string>, HICON> namedIcons;
};

CursorState& State()
{
    static CursorState state;
    static bool const registered = (RegisterReset([] { State() = {}; }), true);
    (void)registered;
    return state;
}

bool AllBits(std::vector<std::uint8_t> const& plane, std::uint8_t value)
{
    return std::all_of(plane.begin(), plane.end(), [&](std::uint8_t byte) { return byte == value; });
}

HICON NextIcon()
{
    return reinterpret_cast<HICON>(State().nextHandle += 4);
}

}

// Releases the capture if it is held by this window or one of its descendants. The walk goes up
// from the holder through the table, so the windows on that path must still be in it.
void ReleaseCaptureOf(HWND window)
{
    auto& state = State();
    if (state.capture == nullptr)
        return;
    auto& table = WindowTable::Current();
    for (Window const* held = table.Find(state.capture); held != nullptr; held = table.Find(held->parent)) {
        if (held->handle == window) {
            ReleaseCapture();
            return;
        }
    }
}

HWND CaptureWindow()
{
    return State().capture;
}

}

using namespace plat::user;

HCURSOR WINAPI CreateCursor(HINSTANCE, int hotX, int hotY, int width, int height, const void* andPlane, const void* xorPlane)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || andPlane == nullptr || xorPlane == nullptr)
        return plat::Fail(ERROR_INVALID_PARAMETER, HCURSOR(nullptr));
    plat::backend::CursorShape shape;
    shape.width = width;
    shape.height = height;
    // The hot spot is kept inside the shape: for a width of 32 it lies between 0 and 31.
    shape.hotX = std::clamp(hotX, 0, width - 1);
    shape.hotY = std::clamp(hotY, 0, height - 1);
    // RowBytes needs the width set above. Both planes must hold this many bytes, since that much
    // is copied from each.
    auto const bytes = static_cast<std::size_t>(shape.RowBytes()) * static_cast<std::size_t>(height);
    auto const* andBytes = static_cast<std::uint8_t const*>(andPlane);
    auto const* xorBytes = static_cast<std::uint8_t const*>(xorPlane);
    shape.andPlane.assign(andBytes, andBytes + bytes);
    shape.xorPlane.assign(xorBytes, xorBytes + bytes);

    Pointer pointer;
    pointer.hidden = AllBits(shape.andPlane, 0xFF) && AllBits(shape.xorPlane, 0x00);
    // A hidden pointer never reaches the backend and keeps id 0, so a 0 from the backend can only
    // mean failure here.
    if (!pointer.hidden) {
        pointer.id = plat::backend::Current().CreateCursor(shape);
        if (pointer.id == 0)
            return plat::Fail(ERROR_NOT_ENOUGH_MEMORY, HCURSOR(nullptr));
    }
    auto& state = State();
    auto const handle = reinterpret_cast<HCURSOR>(state.nextHandle += 4);
    state.pointers[handle] = pointer;
    return handle;
}

BOOL WINAPI DestroyCursor(HCURSOR cursor)
{
    auto& state = State();
    auto const found = state.pointers.find(cursor);
    if (found == state.pointers.end())
        return plat::Fail(ERROR_INVALID_HANDLE, FALSE);
    // The pointer in use is replaced by none before its backend shape is destroyed and its entry
    // erased, so the current handle never refers to a missing entry.
    if (state.current == cursor)
        SetCursor(nullptr);
    if (found->second.id != 0)
        plat::backend::Current().DestroyCursor(found->second.id);
    state.pointers.erase(found);
    return TRUE;
}

HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    auto& state = State();
    auto const found = state.pointers.find(cursor);
    // Null is accepted though it is never in the map. The hidden test below checks for null first,
    // so the end iterator is not read.
    if (cursor != nullptr && found == state.pointers.end())
        return plat::Fail(ERROR_INVALID_HANDLE, HCURSOR(nullptr));
    HCURSOR const previous = state.current;
    state.current = cursor;
    auto& backend = plat::backend::Current();
    // No pointer at all, as Windows shows for a null one, is the hidden pointer.
    bool const hidden = cursor == nullptr || found->second.hidden;
    // The shape is set before the pointer is shown, so the old shape does not appear in between.
    // For a hidden pointer only the visibility changes.
    if (!hidden)
        backend.SetCursor(found->second.id);
    backend.ShowCursor(!hidden);
    return previous;
}

HCURSOR WINAPI GetCursor()
{
    return State().current;
}

// Gives out a handle only; no image is read. The same instance and name return the same handle
// each time, because the first request stores it in the map.
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (name == nullptr)
        return plat::Fail(ERROR_INVALID_PARAMETER, HICON(nullptr));
    auto& state = State();
    auto const number = reinterpret_cast<std::uintptr_t>(name);
    // Values up to 0xFFFF are resource numbers, not addresses, and must not be read as text. They
    // have a map of their own.
    if (number <= 0xFFFF) {
        auto& icon = state.icons[{ instance, number }];
        return icon != nullptr ? icon : (icon = NextIcon());
    }
    auto& icon = state.namedIcons[{ instance, std::string(name) }];
    return icon != nullptr ? icon : (icon = NextIcon());
}

HWND WINAPI SetCapture(HWND window)
{
    auto& state = State();
    HWND const previous = state.capture;
    if (WindowTable::Current().Find(window) == nullptr)
        return plat::Fail(ERROR_INVALID_WINDOW_HANDLE, previous);
    if (previous == window)
        return previous;
    // The new holder is recorded before the old one is told, so GetCapture in its
    // WM_CAPTURECHANGED handler returns the new window, which lParam names too.
    state.capture = window;
    plat::backend::Current().CaptureMouse(true);
    if (previous != nullptr)
        Send(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return previous;
}

// Succeeds even when nothing is captured.
BOOL WINAPI ReleaseCapture()
{
    auto& state = State();
    HWND const previous = state.capture;
    if (previous == nullptr)
        return TRUE;
    // Cleared before the message, so that a handler calling ReleaseCapture again finds nothing to
    // release and no second message follows.
    state.capture = nullptr;
    plat::backend::Current().CaptureMouse(false);
    Send(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture()
{
    return State().capture;
}
