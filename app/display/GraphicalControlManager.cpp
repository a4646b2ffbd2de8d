/*
 * Runs one tree of controls: input becomes hook calls on the control concerned, and invalidated
 * rectangles become clipped Draw calls. Init has to succeed before there is a root; until then hit
 * tests find nothing and Paint draws nothing. Invalidate and InvalidateControl add to one dirty
 * region, which Paint uses up rectangle by rectangle. MouseMoved picks the rollover control by hit
 * test, MouseButton gives it the focus through MoveFocus, and keys and characters follow the
 * focus. Hiding, disabling or detaching a control goes through ForgetControl, which drops the
 * rollover and focus pointers where needed.
 */
#include "app/display/GraphicalControlManager.h"

#include "app/display/Cursor.h"
#include "app/display/DisplayServices.h"
#include "app/display/FontCache.h"
#include "engine/MessengerError.h"
#include "framework/core/Error.h"
#include "framework/graphics/Graphic.h"

#include <algorithm>
#include <memory>

using Ravo::Omk::Graphic;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::Region;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {

String const& ManagerClassName()
{
    static String const name("GraphicalControlManager");
    return name;
}


// left <= x < right and top <= y < bottom.
bool Contains(Rect const& rect, Point const& point)
{
    // With left 0 and right 10, x = 9 is inside and x = 10 is not, so controls that share an edge
    // do not both claim a point, and an empty rectangle contains nothing.
    return rect.left <= point.x && point.x < rect.right && rect.top <= point.y && point.y < rect.bottom;
}

// The viewport point in the control's local coordinates.
Point LocalPoint(GraphicalControl const* control, Point const& point)
{
    Rect const& screen = control->GetScreenRect();
    // Pointer coordinates may hold any value, and a plain signed subtraction that overflowed would
    // be undefined. The point (105, 60) in a control whose screen corner is (100, 50) becomes (5,
    // 10).
    return Point(Ravo::Omk::WrappingSubtract(point.x, screen.left), Ravo::Omk::WrappingSubtract(point.y, screen.top));
}

// Paint adds the same offset back: for a control at (100, 50) the viewport rectangle (110, 60,
// 130, 80) becomes (10, 10, 30, 30) here.
Rect ToLocal(GraphicalControl const* control, Rect const& rect)
{
    Rect const& screen = control->GetScreenRect();
    return Rect(rect.left - screen.left, rect.top - screen.top, rect.right - screen.left, rect.bottom - screen.top);
}

}

GraphicalControlManager::GraphicalControlManager(String const& name, Messenger* parent, Script* script)
    : Messenger(name, parent, script)
{
}

GraphicalControlManager::~GraphicalControlManager()
{
    m_cursor.reset();
    // Deleted in the body, while the manager's members still exist, because the root's destructor
    // calls back into the manager. After a failed Init this is null and nothing happens.
    delete m_root;
}

String const& GraphicalControlManager::GetClassName() const
{
    return ManagerClassName();
}

bool GraphicalControlManager::Init()
{
    if (!Messenger::Init())
        return MessengerError::Fail();
    auto root = std::make_unique<GraphicalControl>(String("BackgroundControl"), this, nullptr);
    if (!root->Init())
        return MessengerError::Fail();
    // The root is handed over only after its own Init succeeded, so a failure frees it and leaves
    // m_root null.
    m_root = root.release();
    m_root->m_manager = this;
    // The flags are written directly because UpdateShown takes a control without a parent as not
    // shown, and UpdateEnabled cannot switch one on. The children derive their own state from
    // these flags.
    m_root->m_enable = true;
    m_root->m_enabled = true;
    m_root->m_visible = true;
    m_root->m_shown = true;
    m_root->SetActive(true);
    return true;
}

void GraphicalControlManager::Invalidate(Rect const* rect)
{
    if (m_root == nullptr)
        return;
    Rect const& whole = m_root->m_screenRect;
    // A rectangle hanging over the edge is cut: (-5, 0, 20, 20) in a root of (0, 0, 640, 480)
    // marks (0, 0, 20, 20). A root that has no size yet marks nothing.
    Rect const area = rect != nullptr ? rect->Intersection(whole) : whole;
    if (!area.HasArea())
        return;
    m_dirtyRegion.AddRect(area);
    // Merging is put off until GetDirtyRegion; without this flag the region would be read
    // unmerged.
    m_dirtyPending = true;
}

GraphicalControl* GraphicalControlManager::HitTest(Point const& point)
{
    if (m_root == nullptr || !Contains(m_root->m_screenRect, point))
        return nullptr;
    // The last child lies in front, so the walk runs from the last child backwards.
    for (GraphicalControl* child = m_root->m_lastChild; child != nullptr; child = child->m_previousSibling) {
        if (!child->m_shown)
            continue;
        // Null means that neither the child nor its subtree took the point, so the search goes on
        // with the sibling behind it.
        if (GraphicalControl* const hit = HitTestControl(child, point))
            return hit;
    }
    return m_root->HitTest(LocalPoint(m_root, point)) ? m_root : nullptr;
}

GraphicalControl* GraphicalControlManager::HitTestControl(GraphicalControl* control, Point const& point)
{
    // The test comes before the children are looked at, so a part of a child that sticks out of
    // its parent cannot be hit.
    if (!Contains(control->m_screenRect, point))
        return nullptr;
    for (GraphicalControl* child = control->m_lastChild; child != nullptr; child = child->m_previousSibling) {
        if (!child->m_shown)
            continue;
        if (GraphicalControl* const hit = HitTestControl(child, point))
            return hit;
    }
    return control->HitTest(LocalPoint(control, point)) ? control : nullptr;
}

void GraphicalControlManager::Paint(Graphic* target, Rect& bounds)
{
    // Read before anything is painted, since the loop below empties the region. The caller gets
    // the bounds even when there is no target; the region then stays dirty for a later call.
    bounds = GetDirtyRegion().GetBounds();
    if (m_root == nullptr || target == nullptr)
        return;
    m_paintTarget = target;
    Rect const* const clip = target->ClipRect();
    // Copied because the ClipRect calls in the loop replace the rectangle that the pointer leads
    // to.
    Rect const savedClip = clip != nullptr ? *clip : Rect();
    while (Rect const* const first = m_dirtyRegion.GetRect(0)) {
        // A copy, since the rectangle has to outlive changes to the region's own storage.
        Rect const dirty = *first;
        Region remaining;
        remaining.AddRect(dirty);
        CollectDrawRecords(m_root, remaining, dirty);
        // The records were appended front to back, so taking them from the end draws the rearmost
        // control first and lets transparent controls draw over what lies behind them.
        while (!m_drawRecords.empty()) {
            FrontToBackDrawRecord const record = m_drawRecords.back();
            m_drawRecords.pop_back();
            Rect const& screen = record.control->m_screenRect;
            // The clip rectangle is in viewport coordinates while Draw gets local ones. The record
            // (10, 10, 30, 30) of a control at (100, 50) clips to (110, 60, 130, 80).
            Rect const onScreen(record.rect.left + screen.left, record.rect.top + screen.top,
                record.rect.right + screen.left, record.rect.bottom + screen.top);
            target->ClipRect(&onScreen);
            record.control->Draw(record.rect);
        }
        m_dirtyRegion.RemoveRect(0);
    }
    target->ClipRect(&savedClip);
    m_paintTarget = nullptr;
}

// For a dirty rectangle (0, 0, 100, 100) and an opaque child at (0, 0, 50, 100), the child claims
// its half first and the root is left with (50, 0, 100, 100). If the child is transparent, the
// root claims the full rectangle and is drawn before it.
void GraphicalControlManager::CollectDrawRecords(GraphicalControl* control, Region& remaining, Rect const& clip)
{
    for (GraphicalControl* child = control->m_lastChild; child != nullptr; child = child->m_previousSibling) {
        // The clip shrinks at each level, which keeps a child's drawing inside its ancestors.
        if (child->m_shown && child->m_screenRect.Intersects(clip))
            CollectDrawRecords(child, remaining, child->m_screenRect.Intersection(clip));
        // Opaque controls in front have claimed everything, so the siblings behind and the control
        // itself have nothing to draw.
        if (remaining.IsEmpty())
            return;
    }
    // The part of what is left that lies inside the clip rectangle, in region order.
    m_claimed.clear();
    // m_claimed is shared by the whole recursion. It is filled only after the children's calls
    // have returned, because they would overwrite it.
    for (Rect const& rect : remaining) {
        Rect const inside = rect.Intersection(clip);
        if (inside.HasArea())
            m_claimed.push_back(inside);
    }
    if (m_claimed.empty())
        return;
    std::sort(m_claimed.begin(), m_claimed.end(), Region::RectLess());
    // A transparent control leaves the region as it is, so that the controls behind it also claim
    // these pixels.
    if (!control->m_transparent) {
        // Taking away the part is taking away the clip rectangle.
        remaining.SubtractRect(clip);
        remaining.Coalesce();
    }
    for (Rect const& rect : m_claimed)
        m_drawRecords.push_back(FrontToBackDrawRecord { control, ToLocal(control, rect) });
}

GraphicalControl* GraphicalControlManager::GetRootControl()
{
    return m_root;
}

bool GraphicalControlManager::SetFocus(GraphicalControl* control)
{
    // Null passes the checks, since clearing the focus is allowed at any time. MouseButton calls
    // MoveFocus directly and tests the enabled flag itself.
    if (control != nullptr && (control->m_manager != this || !control->m_shown || !control->m_enabled))
        return MessengerError::Fail();
    MoveFocus(control, false, false);
    return true;
}

void GraphicalControlManager::MoveFocus(GraphicalControl* control, bool byMouse, bool quiet)
{
    if (m_focusControl != nullptr) {
        // Setting the focus to the control that has it runs no hooks and keeps its pressed
        // buttons.
        if (m_focusControl == control)
            return;
        GraphicalControl* const old = m_focusControl;
        // Cleared before the hooks run, so that GetFocusControl already answers null inside
        // OnFocusLost.
        m_focusControl = nullptr;
        // Without its pressed bits the old control gets no OnMouseUp for a button still held, and
        // MouseMoved may let it go as rollover control.
        old->m_pressedButtons = 0;
        old->m_focused = false;
        old->OnFocusLost();
        if (!quiet)
            old->OnChanged();
    }
    m_focusControl = control;
    if (control == nullptr)
        return;
    control->m_focused = true;
    control->OnFocusGained(byMouse);
    // OnFocusGained may have moved the focus on; the control is then no longer told of a change.
    if (m_focusControl == control)
        control->OnChanged();
}

GraphicalControl* GraphicalControlManager::GetFocusControl()
{
    return m_focusControl;
}

void GraphicalControlManager::InvalidateControl(GraphicalControl* control, Rect const* part)
{
    Rect area = control->m_screenRect;
    if (part != nullptr) {
        // The part is cut to the control's size before it is shifted. For a control of 100 by 50
        // at (30, 40), the part (10, 10, 200, 20) becomes (10, 10, 100, 20) and then (40, 50, 130,
        // 60) on screen.
        Rect const local = part->Intersection(Rect(Point(), control->m_size));
        area = Rect(local.left + area.left, local.top + area.top, local.right + area.left, local.bottom + area.top);
    }
    if (!area.HasArea())
        return;
    // Pixels outside an ancestor are not drawn, so they need no repainting.
    for (GraphicalControl const* ancestor = control->m_parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        area = area.Intersection(ancestor->m_screenRect);
        if (!area.HasArea())
            return;
    }
    Region region;
    region.AddRect(area);
    // What lies in front of an ancestor also covers this control, so the siblings are taken away
    // at each level up to the root. The control's own children are not subtracted, as they are
    // repainted along with it.
    for (GraphicalControl const* level = control; level != nullptr && !region.IsEmpty(); level = level->m_parent)
        SubtractFrontSiblings(level, area, region);
    for (Rect const& rect : region)
        m_dirtyRegion.AddRect(rect);
    m_dirtyPending = true;
}

Region const& GraphicalControlManager::GetDirtyRegion()
{
    // A coalesced region depends only on the pixels it covers, so coalescing once before the
    // region is read gives what coalescing after every invalidation gives, without the cost of
    // a frame's many invalidations each merging the whole region again.
    if (m_dirtyPending) {
        m_dirtyRegion.Coalesce();
        m_dirtyPending = false;
    }
    return m_dirtyRegion;
}

void GraphicalControlManager::SubtractFrontSiblings(GraphicalControl const* control, Rect const& area, Region& region)
{
    // Next siblings lie in front, the same order that HitTest and CollectDrawRecords follow from
    // the last child backwards.
    for (GraphicalControl const* sibling = control->m_nextSibling; sibling != nullptr; sibling = sibling->m_nextSibling) {
        Rect const& cover = sibling->m_screenRect;
        if (!sibling->m_shown || sibling->m_transparent || !cover.HasArea() || !cover.Intersects(area))
            continue;
        region.SubtractRect(cover);
        region.Coalesce();
    }
}

void GraphicalControlManager::MouseMoved(Point const& point)
{
    // Only the move hook depends on a changed position. The hit test below also runs for an
    // unmoved pointer, because controls may have appeared, moved or gone under it.
    if (point != m_mousePosition) {
        m_mousePosition = point;
        if (m_cursor != nullptr)
            m_cursor->SetPosition(point);
        // The rollover control gets the move even when the pointer has left it, so a control that
        // keeps the mouse can follow a drag.
        if (m_rolloverControl != nullptr)
            m_rolloverControl->OnMouseMove(LocalPoint(m_rolloverControl, point));
    }
    GraphicalControl* const hit = HitTest(point);
    if (hit != nullptr && hit == m_rolloverControl) {
        // The pointer has come back to a control that kept the mouse after its OnMouseExit.
        if (!hit->m_mouseInside) {
            hit->m_mouseInside = true;
            hit->OnMouseEnter(LocalPoint(hit, point));
        }
        return;
    }
    if (m_rolloverControl != nullptr) {
        GraphicalControl* const rollover = m_rolloverControl;
        if (rollover->m_mouseInside) {
            rollover->m_mouseInside = false;
            rollover->OnMouseExit(LocalPoint(rollover, point));
        }
        // A control with a button held stays the rollover control. Press on one control and drag
        // to another: the first gets its exit, the second no enter until a MouseMoved after the
        // release. The comparison covers an exit hook that changed the rollover control.
        if (m_rolloverControl == rollover && rollover->m_pressedButtons == 0)
            m_rolloverControl = nullptr;
    }
    if (hit != nullptr && m_rolloverControl == nullptr) {
        m_rolloverControl = hit;
        hit->m_mouseInside = true;
        hit->OnMouseEnter(LocalPoint(hit, point));
    }
}

void GraphicalControlManager::MouseButton(Point const& point, std::uint32_t button, bool pressed, bool)
{
    // Brings the rollover control up to date first, so that the press goes to what lies under this
    // point.
    MouseMoved(point);
    // Button 1 gives mask 2. Shifting by 32 or more would be undefined, so such a button gets mask
    // 0 and is ignored.
    std::uint32_t const mask = button < 32 ? 1u << button : 0;
    if (mask == 0)
        return;
    if (pressed) {
        m_pressedButtons |= mask;
        if (m_rolloverControl == nullptr || !m_rolloverControl->m_enabled)
            return;
        MoveFocus(m_rolloverControl, true, false);
        // Read again rather than taken from the rollover control, because the hooks run by
        // MoveFocus may have changed the focus.
        if (GraphicalControl* const focus = m_focusControl) {
            focus->m_pressedButtons |= mask;
            focus->OnMouseDown(LocalPoint(focus, m_mousePosition), button);
        }
        return;
    }
    // A release without a recorded press is dropped.
    if ((m_pressedButtons & mask) == 0)
        return;
    m_pressedButtons &= ~mask;
    // The control's own bit shows that it took the press. If the focus moved in between, MoveFocus
    // cleared the bit and the release reaches no control.
    if (GraphicalControl* const focus = m_focusControl; focus != nullptr && (focus->m_pressedButtons & mask) != 0) {
        focus->m_pressedButtons &= ~mask;
        focus->OnMouseUp(LocalPoint(focus, m_mousePosition), button);
    }
}

void GraphicalControlManager::KeyEvent(std::uint32_t key, bool pressed, bool repeat)
{
    // Without a focus control the key is dropped.
    if (m_focusControl == nullptr)
        return;
    if (pressed)
        m_focusControl->OnKeyDown(key, repeat);
    else
        m_focusControl->OnKeyUp(key);
}

void GraphicalControlManager::CharEvent(std::uint32_t character, bool repeat)
{
    if (m_focusControl != nullptr)
        m_focusControl->OnChar(character, repeat);
}

bool GraphicalControlManager::DisplayChanged(Ravo::Omk::PixelFormat const& format)
{
    // Stored before anything reloads, because controls load their pictures in the format that
    // GetDisplayFormat returns.
    m_displayFormat = format;
    // The fonts' glyph sheets follow the display's format, as the controls' pictures do.
    DisplayServices* const services = DisplayServices::Current();
    FontCache* const fonts = services != nullptr ? services->GetFontCache() : nullptr;
    // Having no font cache counts as success. A font failure does not keep the controls from
    // reloading; it is reported after them.
    bool const fontsReloaded = fonts == nullptr || fonts->ReloadAll(&format);
    if (m_root == nullptr)
        return fontsReloaded || MessengerError::Fail();
    bool reloaded = m_root->ReloadGraphics();
    // The loop ends at the first child that fails, and the later ones keep their old pictures.
    for (GraphicalControl* child = m_root->m_firstChild; reloaded && child != nullptr; child = child->m_nextSibling)
        reloaded = ReloadGraphicsTree(child);
    if (!reloaded || !fontsReloaded)
        return MessengerError::Fail();
    Invalidate(nullptr);
    return true;
}

bool GraphicalControlManager::ReloadGraphicsTree(GraphicalControl* control)
{
    if (!control->ReloadGraphics())
        return MessengerError::Fail();
    for (GraphicalControl* child = control->m_firstChild; child != nullptr; child = child->m_nextSibling) {
        // The failing control has already reported, so the levels above only pass the result on.
        if (!ReloadGraphicsTree(child))
            return false;
    }
    return true;
}

void GraphicalControlManager::SetCursor(std::int32_t id)
{
    if (m_cursor != nullptr)
        m_cursor->SetCursor(id);
}

void GraphicalControlManager::QueueCursor(std::int32_t id, bool replace)
{
    if (m_cursor != nullptr)
        m_cursor->QueueCursor(id, replace);
}

void GraphicalControlManager::SetCursorObject(std::unique_ptr<Cursor> cursor)
{
    m_cursor = std::move(cursor);
}

void GraphicalControlManager::UpdateScreenRects(GraphicalControl* control)
{
    // Positions are relative to the parent's corner, so the parent's rectangle must be current
    // before its children are visited. A control at (10, 20), 30 by 40 in size, in a parent at
    // (100, 50) gets (110, 70, 140, 110). Nothing is marked for repainting here.
    Point topLeft = control->m_position;
    if (GraphicalControl const* const parent = control->m_parent)
        topLeft = topLeft + Point(parent->m_screenRect.left, parent->m_screenRect.top);
    control->m_screenRect = Rect(topLeft, control->m_size);
    for (GraphicalControl* child = control->m_firstChild; child != nullptr; child = child->m_nextSibling)
        UpdateScreenRects(child);
}

void GraphicalControlManager::UpdateShown(GraphicalControl* control, bool invalidate)
{
    bool const parentShown = control->m_parent != nullptr && control->m_parent->m_shown;
    bool const shown = parentShown && control->m_visible;
    // The subtree depends on this flag alone besides its own settings, so an unchanged flag ends
    // the walk.
    if (shown == control->m_shown)
        return;
    if (shown) {
        control->m_shown = true;
        if (invalidate)
            InvalidateControl(control, nullptr);
        control->OnShown();
    } else {
        // Comes before the flag is cleared, so the exit and focus hooks run while the control
        // still counts as shown.
        ForgetControl(control, false);
        if (invalidate)
            InvalidateControl(control, nullptr);
        control->m_shown = false;
        control->OnHidden();
    }
    control->OnChanged();
    // The children need no marking of their own: they are drawn only inside this control, whose
    // area was marked above if asked for.
    for (GraphicalControl* child = control->m_firstChild; child != nullptr; child = child->m_nextSibling)
        UpdateShown(child, false);
}

void GraphicalControlManager::UpdateEnabled(GraphicalControl* control, bool selfChange)
{
    bool enabled = control->m_enabled;
    // A child set to enabled under a disabled parent becomes enabled when its own setting changes,
    // but is disabled when the walk comes from the parent. A control without a parent keeps its
    // flag on a change of its own.
    if (!selfChange)
        enabled = control->m_parent != nullptr && control->m_parent->m_enabled && control->m_enable;
    else if (control->m_parent != nullptr)
        enabled = control->m_enable;
    if (enabled == control->m_enabled)
        return;
    control->m_enabled = enabled;
    // A hidden control was already forgotten when it was hidden.
    if (control->m_shown && !enabled)
        ForgetControl(control, true);
    if (enabled)
        control->OnEnabled();
    else
        control->OnDisabled();
    if (control->m_shown)
        control->OnChanged();
    for (GraphicalControl* child = control->m_firstChild; child != nullptr; child = child->m_nextSibling)
        UpdateEnabled(child, false);
}

bool GraphicalControlManager::UpdateActive(GraphicalControl* control)
{
    bool const active =
        control->m_ownActive && (control->m_parent == nullptr || control->m_parent->IsActive());
    if (active == control->IsActive())
        return true;
    // The qualified call runs Control's version directly and bypasses any override.
    if (!control->Control::SetActive(active))
        return false;
    // A child's refusal does not change the result, which speaks for this control only.
    for (GraphicalControl* child = control->m_firstChild; child != nullptr; child = child->m_nextSibling)
        UpdateActive(child);
    return true;
}

void GraphicalControlManager::AttachControl(GraphicalControl* control)
{
    // Set before the hook and before the children, so OnManagerAttached finds the manager in the
    // control and in its parents.
    control->m_manager = this;
    control->OnManagerAttached();
    for (GraphicalControl* child = control->m_firstChild; child != nullptr; child = child->m_nextSibling)
        AttachControl(child);
}

void GraphicalControlManager::DetachControl(GraphicalControl* control)
{
    // The children go first, while their parent still has its manager, flags and rectangle.
    for (GraphicalControl* child = control->m_firstChild; child != nullptr; child = child->m_nextSibling)
        DetachControl(child);
    if (control->m_shown) {
        ForgetControl(control, false);
        control->m_shown = false;
        control->OnHidden();
    }
    if (control->m_enabled) {
        control->m_enabled = false;
        control->OnDisabled();
    }
    if (control->IsActive())
        control->Control::SetActive(false);
    // Cleared only after ForgetControl, which needs the rectangle to give OnMouseExit a local
    // point. The manager pointer also lasts through OnHidden and OnDisabled but is null in
    // OnManagerDetached.
    control->m_screenRect = Rect();
    control->m_manager = nullptr;
    control->OnManagerDetached();
}

void GraphicalControlManager::ForgetControl(GraphicalControl* control, bool disabling)
{
    if (control == m_rolloverControl) {
        control->m_pressedButtons = 0;
        if (disabling) {
            // A disabled control under the pointer stays the rollover control, so it still gets
            // its exit later, while MouseButton refuses it presses. One that only kept the mouse
            // for a held button is let go.
            if (!control->m_mouseInside)
                m_rolloverControl = nullptr;
        } else {
            if (control->m_mouseInside) {
                control->m_mouseInside = false;
                control->OnMouseExit(LocalPoint(control, m_mousePosition));
            }
            m_rolloverControl = nullptr;
        }
    }
    // Quiet, because UpdateShown and UpdateEnabled call OnChanged themselves afterwards.
    if (control == m_focusControl)
        MoveFocus(nullptr, false, true);
}
