#pragma once

#include "app/display/ApplicationViewport.h"
#include "app/display/GraphicalControlManager.h"
#include "framework/core/BasicDeque.h"
#include "framework/graphics/Graphic.h"
#include "framework/graphics/directx/DXViewport.h"
#include "framework/graphics/directx/DirectXViewportEventHandler.h"

#include <array>
#include <cstdint>
#include <memory>

class MessengerViewport;

// The DirectInput key number of a Windows virtual-key code, or 0 for a key that the
// controls never see (Alt, Pause, Caps Lock, the page keys, punctuation, ...).
std::uint32_t DirectInputKeyFromVirtualKey(std::uint32_t virtualKey);

// Turns the main window's mouse, key, character and focus messages into events on the
// viewport's queue, keeps the mouse captured while a button is held, repaints everything
// when the window is activated and keeps Alt and F10 from opening the window menu.
class MessengerViewportEventHandler : public Ravo::Omk::DirectXViewportEventHandler {
public:
    explicit MessengerViewportEventHandler(MessengerViewport& viewport);
    ~MessengerViewportEventHandler() override;

    void OnActivate(WORD state, bool minimised, LPARAM otherWindow) override;
    void OnChar(WPARAM character, LPARAM keyData) override;
    void OnKeyDown(WPARAM virtualKey, LPARAM keyData) override;
    void OnKeyUp(WPARAM virtualKey, LPARAM keyData) override;
    // True (swallowed) for SC_KEYMENU.
    bool OnSysCommand(WPARAM command, int x, int y) override;
    void OnSysKeyDown(WPARAM virtualKey, LPARAM keyData) override;
    void OnSysKeyUp(WPARAM virtualKey, LPARAM keyData) override;
    // The mouse, capture and focus messages.
    void OnSystemMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // The buttons held down in the window: bit 0 left, 1 right, 2 middle.
    std::uint32_t GetHeldButtons() const { return m_heldButtons; }

private:
    void Key(WPARAM virtualKey, bool pressed, bool repeat);
    void Button(HWND window, std::uint32_t button, bool pressed, bool doubleClick, LPARAM point);
    void CaptureLost();

    std::uint32_t m_heldButtons = 0;
    MessengerViewport& m_viewport;
};

// The program's screen: the window or full-screen display its keys describe (the first
// depth the display takes of up to four attempts), the screen graphic (0) and the back
// graphic (1) that every frame is painted into, the software cursor, the queue of the
// window's input events, and the drawing tree whose root covers the whole viewport. Closing
// the window asks the application to quit; a paint message copies the back graphic to the
// screen; restored surfaces and a display change repaint everything.
class MessengerViewport : public GraphicalControlManager, public DXViewport, public ApplicationViewport {
public:
    // One queued input event; the fields that its type does not use are 0.
    struct Event {
        enum Type : std::uint32_t { kMove = 0, kButton = 1, kKey = 2, kCharacter = 3, kFocus = 4 };

        std::uint32_t type = kMove;
        // Client coordinates (moves and buttons); -1, -1 for a release made up after the
        // capture was lost.
        std::int32_t x = 0;
        std::int32_t y = 0;
        // 0 left, 1 right, 2 middle.
        std::uint32_t button = 0;
        // A DirectInput key number, never 0.
        std::uint32_t key = 0;
        std::uint8_t character = 0;
        std::uint8_t pressed = 0;
        // Keys and characters: auto-repeat; buttons: a double-click press.
        std::uint8_t repeat = 0;
        std::uint8_t focusLost = 0;

        bool operator==(Event const&) const = default;
    };

    // Depth preferences of the "Depth" key.
    enum class DepthPreference { kPerformance, kQuality };

    // Neither opened nor initialised; the factory's creator runs Init.
    MessengerViewport(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Deletes the graphics and the event handler, empties the queue, releases the display,
    // then the drawing tree and the cursor go.
    ~MessengerViewport() override;

    // "Viewport".
    Ravo::Omk::String const& GetClassName() const override;
    // The manager's Init, then (with a defining script) reads "Title", "Position", "Size",
    // "Depth" and "Fullscreen", opens the display trying up to four depths, and loads the
    // "Cursor" sheet. False after a report (MessengerError::kGeneralFailure) at any refusal.
    bool Init() override;
    // Opens the display, installs the input handler on its window, opens graphics 0 and 1,
    // loads the tree's pictures in the display's format and gives the root the whole
    // viewport. False after a report.
    bool Open(Ravo::Omk::ViewportSettings const* settings, std::uint32_t engineId) override;

    // Asks the application to quit and keeps the window.
    void OnClose(bool* allow) override;
    // Copies the rectangle from the back graphic to the screen.
    void OnPaint(Ravo::Omk::Rect const* painted, bool* done) override;
    void OnRestore(bool success) override;
    // The display's format changed: the tree and the cursor reload, everything is repainted.
    void OnStyleChanged() override;

    // Appends an event to the queue (the window's handler calls it).
    void QueueEvent(Event const& event) { m_events.push_back(event); }
    // The events waiting for the next Update.
    Ravo::Omk::BasicDeque<Event> const& GetEvents() const { return m_events; }
    // The depth codes that Init tried, in order (the last one opened when Init succeeded).
    Ravo::Omk::BasicVector<std::uint32_t> const& GetDepthAttempts() const { return m_depthAttempts; }

    // ApplicationViewport.
    Ravo::Omk::Viewport& GetViewport() override { return *this; }
    Ravo::Omk::Graphic& GetBackGraphic() override { return *m_backGraphic; }
    Ravo::Omk::Graphic& GetScreenGraphic() override { return *m_screenGraphic; }
    // Hands every queued event to the manager in the order of arrival; without a mouse event
    // the pointer's stored position is hit-tested again.
    void Update() override;
    using GraphicalControlManager::Paint;
    void Paint(Ravo::Omk::Graphic& graphic, Ravo::Omk::Rect& painted) override;
    bool HasCursor() override { return GetCursor() != nullptr; }
    void RestoreCursor() override;
    void DrawCursor(Ravo::Omk::Rect& covered) override;
    GraphicalControl* GetRootControl() override { return GraphicalControlManager::GetRootControl(); }
    // Makes the controls that the key's values name under the Messenger parent, each
    // GraphicalControl attached under the drawing parent (in front of everything, or directly
    // behind the sibling that the value's second text names) and then its own "Control" keys
    // made under it, depth first. Parents come before their children in `controls`; on a
    // failure (MessengerError::kGeneralFailure) what was made stays there for the caller.
    bool CreateChildControls(Script* script, Ravo::Omk::String const& section, Ravo::Omk::String const& key,
                             Messenger* parent, Ravo::Omk::BasicVector<Control*>& controls,
                             GraphicalControl* drawingParent) override;

private:
    // Reads the keys and opens the display; false after a report.
    bool OpenFromScript(Script& script);
    bool LoadCursor(Script& script);

    Ravo::Omk::BasicDeque<Event> m_events;
    std::unique_ptr<MessengerViewportEventHandler> m_eventHandler;
    std::unique_ptr<Ravo::Omk::Graphic> m_screenGraphic;
    std::unique_ptr<Ravo::Omk::Graphic> m_backGraphic;
    Ravo::Omk::BasicVector<std::uint32_t> m_depthAttempts;
};
