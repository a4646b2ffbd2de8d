#pragma once

#include "app/display/GraphicalControl.h"
#include "engine/Messenger.h"
#include "framework/core/BasicVector.h"
#include "framework/core/Region.h"
#include "framework/graphics/PixelFormat.h"

#include <cstdint>
#include <memory>

class Cursor;

// The owner of one drawing tree and the only place where it meets the screen and the input:
// it keeps the dirty region and paints it back to front with each control clipped to its
// ancestors, finds the control under the pointer, keeps the rollover control (the one the
// pointer is over, or that took a press and keeps the mouse until the release) and the
// focus control, routes mouse buttons, keys and characters, hands cursor requests to the
// software cursor, and keeps the shown, enabled and active states of the tree consistent.
class GraphicalControlManager : public Messenger {
public:
    // One control and a rectangle of it in its local coordinates, collected front to back by
    // Paint and drawn back to front.
    struct FrontToBackDrawRecord {
        GraphicalControl* control;
        Ravo::Omk::Rect rect;
    };

    // A manager without a root or a cursor; Init makes the root.
    GraphicalControlManager(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Deletes the cursor and the root, which takes the whole tree out of the manager.
    ~GraphicalControlManager() override;

    // "GraphicalControlManager".
    Ravo::Omk::String const& GetClassName() const override;
    // The Messenger's Init, then the root "BackgroundControl": shown, enabled and active, with
    // no parent and no size until its rectangle is set. MessengerError::kGeneralFailure and
    // false when either refuses.
    bool Init() override;

    // Marks the rectangle (viewport coordinates, clipped to the root) for repainting, or the
    // whole root for null.
    virtual void Invalidate(Ravo::Omk::Rect const* rect);
    // The shown control hit at the viewport point, children before parents, front before
    // back; null outside the root or where nothing is hit.
    virtual GraphicalControl* HitTest(Ravo::Omk::Point const& point);
    // Paints the dirty region into the target back to front and empties it; `bounds` is the
    // dirty region's bounding box before the paint (all zero when nothing was dirty).
    virtual void Paint(Ravo::Omk::Graphic* target, Ravo::Omk::Rect& bounds);
    // The root control (owned).
    virtual GraphicalControl* GetRootControl();
    // Moves the keyboard focus to the control, or to nobody for null; false after a report for
    // a control of another manager, or one not shown or not enabled.
    virtual bool SetFocus(GraphicalControl* control);
    // The control with the keyboard focus, or null.
    virtual GraphicalControl* GetFocusControl();

    // Marks the control, or the given local part of it, for repainting, less what the opaque
    // shown controls in front of it and of its ancestors cover.
    void InvalidateControl(GraphicalControl* control, Ravo::Omk::Rect const* part);
    // The pointer moved to the viewport point: the cursor follows, the rollover control gets
    // its move, exit and enter hooks.
    void MouseMoved(Ravo::Omk::Point const& point);
    // A button (0 left, 1 right, 2 middle) went down or up at the viewport point; a press goes
    // to the enabled rollover control after it took the focus, a release to the control that
    // took the press. The double-click flag plays no part.
    void MouseButton(Ravo::Omk::Point const& point, std::uint32_t button, bool pressed, bool doubleClick);
    // A key (DirectInput number) for the focus control.
    void KeyEvent(std::uint32_t key, bool pressed, bool repeat);
    // A character for the focus control.
    void CharEvent(std::uint32_t character, bool repeat);
    // The display's pixel format changed: the application's font cache reloads every font,
    // every control reloads its pictures and the whole root is repainted. False after a report
    // when a font or a control fails; those reloaded keep their new pictures.
    bool DisplayChanged(Ravo::Omk::PixelFormat const& format);
    // Cursor requests, forwarded to the cursor when there is one.
    void SetCursor(std::int32_t id);
    void QueueCursor(std::int32_t id, bool replace);

    // The software cursor (owned), or null.
    Cursor* GetCursor() const { return m_cursor.get(); }
    // Gives the manager its software cursor (owned; null for none).
    void SetCursorObject(std::unique_ptr<Cursor> cursor);
    // The display's pixel format, in which controls load their pictures.
    Ravo::Omk::PixelFormat const& GetDisplayFormat() const { return m_displayFormat; }
    // The graphic being painted; null outside Paint.
    Ravo::Omk::Graphic* GetPaintTarget() const { return m_paintTarget; }
    // The control the pointer is over (or that keeps the mouse), or null.
    GraphicalControl* GetRolloverControl() const { return m_rolloverControl; }
    // The last pointer position, viewport coordinates.
    Ravo::Omk::Point const& GetMousePosition() const { return m_mousePosition; }
    // The buttons held down.
    std::uint32_t GetPressedButtons() const { return m_pressedButtons; }
    // The parts of the viewport waiting to be repainted, coalesced.
    Ravo::Omk::Region const& GetDirtyRegion();

    // The tree-state operations that the controls call.
    // The screen rectangles of the control and its subtree from their parents' and positions.
    void UpdateScreenRects(GraphicalControl* control);
    // The shown flag of the control and its subtree from the parents' and the own visibility;
    // with `invalidate`, a control that appears or disappears is repainted.
    void UpdateShown(GraphicalControl* control, bool invalidate);
    // The enabled flag of the control and its subtree. For a change of the control itself its
    // own setting alone decides (a documented quirk: the parent's state is not looked at);
    // the subtree follows the parent's enabled flag and its own setting.
    void UpdateEnabled(GraphicalControl* control, bool selfChange);
    // The effective active flag of the control from its parent's and its own setting, then of
    // its children; false when the control refuses the activation.
    bool UpdateActive(GraphicalControl* control);
    // The control and its subtree join the manager, parents first.
    void AttachControl(GraphicalControl* control);
    // The control and its subtree leave the manager, children first: hidden, disabled,
    // deactivated, without a screen rectangle.
    void DetachControl(GraphicalControl* control);
    // Drops the rollover and focus references to a control that is being disabled or hidden.
    void ForgetControl(GraphicalControl* control, bool disabling);
    // ReloadGraphics of the control and then of its children in order; false after a report
    // at the first failure.
    bool ReloadGraphicsTree(GraphicalControl* control);

private:
    friend class GraphicalControl;

    // The focus change of SetFocus after its checks; `quiet` spares the old control OnChanged.
    void MoveFocus(GraphicalControl* control, bool byMouse, bool quiet);
    // The subtree's hit: outside the control's rectangle null, else the shown children
    // topmost first, then the control's own HitTest.
    GraphicalControl* HitTestControl(GraphicalControl* control, Ravo::Omk::Point const& point);
    // The front-to-back claim of one dirty rectangle: records for the control's children
    // topmost first, then for what is left of the clip rectangle for the control itself.
    void CollectDrawRecords(GraphicalControl* control, Ravo::Omk::Region& remaining, Ravo::Omk::Rect const& clip);
    // Subtracts from the region the shown opaque next siblings of the control that overlap
    // the area.
    static void SubtractFrontSiblings(GraphicalControl const* control, Ravo::Omk::Rect const& area,
        Ravo::Omk::Region& region);
    // The root drops out of the tree (the root's destructor calls it).
    void ForgetRoot() { m_root = nullptr; }

    std::unique_ptr<Cursor> m_cursor;
    GraphicalControl* m_root = nullptr;
    GraphicalControl* m_focusControl = nullptr;
    GraphicalControl* m_rolloverControl = nullptr;
    Ravo::Omk::Point m_mousePosition;
    std::uint32_t m_pressedButtons = 0;
    Ravo::Omk::Region m_dirtyRegion;
    // Rectangles were added to the dirty region since it was last coalesced.
    bool m_dirtyPending = false;
    Ravo::Omk::PixelFormat m_displayFormat;
    Ravo::Omk::Graphic* m_paintTarget = nullptr;
    Ravo::Omk::BasicVector<FrontToBackDrawRecord> m_drawRecords;
    // Scratch list of CollectDrawRecords: what one control claims of a dirty rectangle.
    Ravo::Omk::BasicVector<Ravo::Omk::Rect> m_claimed;
};
