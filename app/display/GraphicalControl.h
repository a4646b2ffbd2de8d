#pragma once

#include "engine/Control.h"
#include "framework/core/Point.h"
#include "framework/core/Rect.h"

#include <cstdint>

class GraphicalControlManager;

namespace Ravo::Omk {
class Graphic;
class PixelFormat;
}

// The base of every control that occupies a rectangle of the screen: a node of the drawing
// tree of one GraphicalControlManager, with a parent, siblings ordered back to front and
// children ordered back to front, a position relative to the parent and a size. The tree
// only links controls; each is owned by its Messenger parent (normally the screen's state).
// It reads "Position", "Size", "Enable" and "Visible" when attached, answers the messages
// of the same names and "Rectangle", "Transparent" and "Focus", and has the hooks through
// which the manager draws it and hands it the mouse and the keyboard. A plain control
// draws nothing and is never hit; its mouse hooks tell the parent of presses, releases,
// entries and exits.
class GraphicalControl : public Control {
public:
    // A control's request for the pointer: a cursor id of the cursor table (-1 for none)
    // and whether to show it at once rather than animate towards it.
    struct CursorInfo {
        std::int32_t id = -1;
        bool setNow = false;
    };

    // A detached control with every field zero (not shown, not enabled, no manager).
    GraphicalControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Leaves the manager (repainting where it was), unlinks from its parent and releases its
    // children, which stay alive without a parent.
    ~GraphicalControl() override;

    // "GraphicalControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init; MessengerError::kGeneralFailure and false when it refuses. Without
    // a manager the activation only records the control's own setting.
    bool Init() override;
    // "Position", "Size", "Rectangle", "Transparent", "Visible", "Enable" and "Focus"; other
    // messages go to the control base.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;
    // Records the own setting; with a manager, the effective state follows it and the
    // parent's, and the children follow in turn. False when the activation is refused.
    bool SetActive(bool active) override;

    // Links the control under the parent, directly in front of `after` (see InsertInto),
    // then reads the keys of its own section. False after a report when it already has a
    // parent or a manager, when the link fails, or when "Size" is below 1 by 1 (the
    // control then stays linked).
    virtual bool Attach(GraphicalControl* parent, GraphicalControl* after);
    // The control no longer hides what lies behind it (or does again).
    virtual void SetTransparent(bool transparent);
    // The control's own visibility; shown once its parent is too. False for the root.
    virtual bool SetVisible(bool visible);
    // The control's own enable setting.
    virtual bool SetEnable(bool enable);
    // Whether the local point hits the control; the base is never hit.
    virtual bool HitTest(Ravo::Omk::Point const& point);
    // Draws the local clip rectangle of the control into the manager's paint target, whose
    // clip rectangle the manager has set; the base draws nothing.
    virtual void Draw(Ravo::Omk::Rect const& clip);
    // Told of changes of the tree, the geometry and the flags, after they happened; the base
    // does nothing.
    virtual void OnParentChanged();
    virtual void OnManagerAttached();
    virtual void OnManagerDetached();
    virtual void OnZOrderChanged();
    virtual void OnMoved();
    virtual void OnResized();
    virtual void OnMovedAndResized();
    virtual void OnShown();
    virtual void OnHidden();
    virtual void OnEnabled();
    virtual void OnDisabled();
    // Rebuilds the control's pictures for a new display format; the base has none and
    // answers true.
    virtual bool ReloadGraphics();
    // Called after each change of geometry, order, flags or focus while shown.
    virtual void OnChanged();
    // Sends "Pressed(n)" to the Messenger parent.
    virtual void OnMouseDown(Ravo::Omk::Point const& point, std::uint32_t button);
    // Sends "Released(n)" to the Messenger parent.
    virtual void OnMouseUp(Ravo::Omk::Point const& point, std::uint32_t button);
    // Sends "Enter" to the Messenger parent.
    virtual void OnMouseEnter(Ravo::Omk::Point const& point);
    // Sends "Exit" to the Messenger parent.
    virtual void OnMouseExit(Ravo::Omk::Point const& point);
    // The pointer moved while the control has the mouse; the base does nothing.
    virtual void OnMouseMove(Ravo::Omk::Point const& point);
    // Keys and characters while the control has the focus, and the focus coming and going;
    // keys are DirectInput key numbers, repeat the auto-repeat flag. The base does nothing.
    virtual void OnKeyDown(std::uint32_t key, bool repeat);
    virtual void OnKeyUp(std::uint32_t key);
    virtual void OnChar(std::uint32_t character, bool repeat);
    virtual void OnFocusGained(bool byMouse);
    virtual void OnFocusLost();

    // Geometry; each repaints the old and the new place and tells the hooks. Always true.
    bool SetPosition(Ravo::Omk::Point const& position);
    bool SetSize(Ravo::Omk::Point const& size);
    bool SetRectangle(Ravo::Omk::Rect const& rect);
    // Repaints the whole control, or the given local part of it, when it is shown in a
    // manager.
    void Invalidate(Ravo::Omk::Rect const* part = nullptr);
    // Gives the control the keyboard focus; false after a report when it is detached, not
    // shown or not enabled.
    bool RequestFocus();

    // Places the control under the parent directly in front of `after` (see InsertInto),
    // joining or leaving managers as the parent's belongs. False after a report for the
    // root, for a parent inside the control's own subtree, and when joining a manager is
    // refused by the activation (the control then stays linked).
    bool Link(GraphicalControl* parent, GraphicalControl* after);
    // A new place among the same siblings, directly in front of `after`; false after a
    // report without a parent, for the root, and for an `after` of another parent.
    bool Reorder(GraphicalControl* after);
    // Inserts the control into the parent's children: last (in front) for a null `after`,
    // first (behind) when `after` is the parent, otherwise directly in front of `after`.
    void InsertInto(GraphicalControl* parent, GraphicalControl* after);
    // Takes the control out of its parent's children and clears its parent and sibling links.
    void Unlink();

    // For use inside Draw: the graphic being painted, or null outside painting (and null
    // after a report without a manager).
    Ravo::Omk::Graphic* GetViewport();
    // For use inside Draw: blits the source rectangle of the graphic into the local
    // destination rectangle. A Bitmap's own source rectangle and transparent colour apply.
    bool DrawGraphic(Ravo::Omk::Rect const& destination, Ravo::Omk::Graphic* source,
        Ravo::Omk::Rect const& sourceRect, std::uint32_t op);
    // For use inside Draw: a rectangle of the pixel value, filled or outlined.
    bool FillRect(Ravo::Omk::Rect const& rect, std::uint32_t pixel, bool fill, std::uint32_t op);

    // Shows the cursor at once; false after a report without a manager.
    bool SetCursor(std::int32_t id);
    // Asks for the cursor after those waiting (or in their place); false after a report
    // without a manager.
    bool QueueCursor(std::int32_t id, bool replace);
    // SetCursor or QueueCursor(id, true) as the request's set-now flag says.
    bool ApplyCursorInfo(CursorInfo const& info);
    // Reads a cursor request from its script form: the cursor's name, then optionally a
    // truth value for set-now. Without a cursor in the manager the request is left as it
    // was; false after a report without a manager.
    bool ParseCursorInfo(Fragment const& fragment, CursorInfo& info);
    // QueueCursor(1, true), "Pointer", for the ready-made hook bodies: controls call it from
    // their mouse entry and exit, and from their enable hooks while the pointer is inside.
    void QueuePointer();

    // The position relative to the parent, and the size.
    Ravo::Omk::Point const& GetPosition() const { return m_position; }
    Ravo::Omk::Point const& GetSize() const { return m_size; }
    // Viewport coordinates; all zero while the control has no manager.
    Ravo::Omk::Rect const& GetScreenRect() const { return m_screenRect; }
    bool IsTransparent() const { return m_transparent; }
    bool IsShown() const { return m_shown; }
    bool IsVisible() const { return m_visible; }
    bool IsEnabled() const { return m_enabled; }
    bool GetEnable() const { return m_enable; }
    bool GetOwnActive() const { return m_ownActive; }
    bool IsMouseInside() const { return m_mouseInside; }
    bool IsFocused() const { return m_focused; }
    std::uint32_t GetPressedButtons() const { return m_pressedButtons; }
    GraphicalControlManager* GetManager() const { return m_manager; }
    // The manager's display format, in which the control loads its pictures and fonts; null
    // outside a manager.
    Ravo::Omk::PixelFormat const* GetDisplayFormat() const;
    // The drawing parent (the Messenger parent is GetParent).
    GraphicalControl* GetParentControl() const { return m_parent; }
    GraphicalControl* GetPreviousSibling() const { return m_previousSibling; }
    GraphicalControl* GetNextSibling() const { return m_nextSibling; }
    GraphicalControl* GetFirstChild() const { return m_firstChild; }
    GraphicalControl* GetLastChild() const { return m_lastChild; }

private:
    friend class GraphicalControlManager;

    // Whether the control is its manager's root.
    bool IsRoot() const;
    // Steps of a geometry change: the new position or size stored, the screen rectangle kept.
    void StorePosition(Ravo::Omk::Point const& position);
    void StoreSize(Ravo::Omk::Point const& size);
    // OnChanged when shown.
    void ChangedWhileShown();
    // Sends the mouse hook's text to the Messenger parent.
    void TellParent(Ravo::Omk::String const& text);

    Ravo::Omk::Point m_position;
    Ravo::Omk::Point m_size;
    Ravo::Omk::Rect m_screenRect;
    bool m_transparent = false;
    bool m_shown = false;
    bool m_visible = false;
    bool m_enabled = false;
    bool m_enable = false;
    bool m_ownActive = false;
    std::uint32_t m_pressedButtons = 0;
    bool m_mouseInside = false;
    bool m_focused = false;
    GraphicalControlManager* m_manager = nullptr;
    GraphicalControl* m_parent = nullptr;
    GraphicalControl* m_previousSibling = nullptr;
    GraphicalControl* m_nextSibling = nullptr;
    GraphicalControl* m_firstChild = nullptr;
    GraphicalControl* m_lastChild = nullptr;
};

// The creator of the class "GraphicalControl": an invisible, transparent container of child
// controls, or null after the Init's report.
Messenger* CreateGraphicalControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
