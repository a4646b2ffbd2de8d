/*
 * Keeps one node of the drawing tree: its links to parent, siblings and children, its geometry and
 * its own settings, and turns script keys and messages into changes of them. Own settings such as
 * m_visible and m_enable are stored here, while the effective states also depend on the manager
 * and the parent, so a detached control records its settings until Link joins it to a manager. A
 * geometry change invalidates, stores, invalidates again and then calls the hooks. Attach links
 * first and reads the section afterwards. Drawing takes local coordinates and shifts them by
 * m_screenRect on the way to the paint target.
 */
#include "app/display/GraphicalControl.h"

#include "app/display/Bitmap.h"
#include "app/display/Cursor.h"
#include "app/display/GraphicalControlManager.h"
#include "engine/ClassRegistrar.h"
#include "engine/FragmentStream.h"
#include "engine/KeywordIds.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "framework/core/Error.h"
#include "framework/graphics/Graphic.h"

#include <memory>
#include <string>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Graphic;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::ReportFailureNull;
using Ravo::Omk::String;

namespace {

// The function-local static is built on the first call, so the name is ready for s_registrar
// during static initialisation, whatever the order of the other globals.
String const& GraphicalControlClassName()
{
    static String const name("GraphicalControl");
    return name;
}

ClassRegistrar const s_registrar(GraphicalControlClassName(), &CreateGraphicalControl);

// The numbers are both the ids stored in the table and the case labels in HandleMessage, so a new
// message needs an enumerator, an Add and a case.
enum class Message : unsigned { Position, Size, Rectangle, Transparent, Visible, Enable, Focus };

KeywordIds<unsigned> const& Messages()
{
    static KeywordIds<unsigned> const table = [] {
        KeywordIds<unsigned> messages;
        messages.Add("Position", unsigned(Message::Position));
        messages.Add("Size", unsigned(Message::Size));
        messages.Add("Rectangle", unsigned(Message::Rectangle));
        messages.Add("Transparent", unsigned(Message::Transparent));
        messages.Add("Visible", unsigned(Message::Visible));
        messages.Add("Enable", unsigned(Message::Enable));
        messages.Add("Focus", unsigned(Message::Focus));
        return messages;
    }();
    return table;
}


// The rectangle moved by the point.
Rect Moved(Rect const& rect, Point const& by)
{
    return Rect(Ravo::Omk::WrappingAdd(rect.left, by.x), Ravo::Omk::WrappingAdd(rect.top, by.y),
        Ravo::Omk::WrappingAdd(rect.right, by.x), Ravo::Omk::WrappingAdd(rect.bottom, by.y));
}

// What a key of the control's own section holds: nothing, a parsed value, or a value that
// does not parse (the parser has reported it).
enum class KeyValue { Missing, Parsed, Unparsable };

// Tells an absent key, for which Attach has a default, from a malformed one, for which it gives
// up. The value pointer is meant for use only after Parsed.
KeyValue ReadKey(Script& script, String const& section, char const* key, BasicVector<Fragment>*& value)
{
    if (script.GetFragments(section, String(key), value))
        return KeyValue::Parsed;
    // The fragments could not be had; if the raw text is there all the same, the key exists and
    // its value did not parse.
    String text;
    return script.GetValue(section, String(key), text) ? KeyValue::Unparsable : KeyValue::Missing;
}

}

GraphicalControl::GraphicalControl(String const& name, Messenger* parent, Script* script)
    : Control(name, parent, script)
{
}

GraphicalControl::~GraphicalControl()
{
    // The repaint request has to come before DetachControl, because Invalidate does nothing
    // without a manager.
    if (m_manager != nullptr) {
        if (m_shown)
            Invalidate();
        // The pointer is kept aside since ForgetRoot is still needed after the detaching. A
        // control with a manager but no parent is treated as the root.
        GraphicalControlManager* const manager = m_manager;
        manager->DetachControl(this);
        if (m_parent != nullptr)
            Unlink();
        else
            manager->ForgetRoot();
    } else if (m_parent != nullptr) {
        Unlink();
    }
    // Each child's links are cleared before its hook runs, so OnParentChanged already sees a
    // control without parent or siblings. The list is eaten from the front-most child backwards.
    while (m_lastChild != nullptr) {
        GraphicalControl* const child = m_lastChild;
        m_lastChild = child->m_previousSibling;
        child->m_parent = nullptr;
        child->m_previousSibling = nullptr;
        child->m_nextSibling = nullptr;
        child->OnParentChanged();
    }
    m_firstChild = nullptr;
}

String const& GraphicalControl::GetClassName() const
{
    return GraphicalControlClassName();
}

bool GraphicalControl::Init()
{
    if (!Control::Init())
        return MessengerError::Fail();
    return true;
}

bool GraphicalControl::HandleMessage(Fragment const& message, Messenger* sender)
{
    unsigned const id = Messages().Find(message.Text());
    FragmentStream arguments(message.Children());
    switch (Message(id)) {
    case Message::Position: {
        // The present value is the starting point handed to the reader, here and in the cases
        // below.
        Point position = m_position;
        arguments.ReadPoint(position);
        return SetPosition(position);
    }
    case Message::Size: {
        Point size = m_size;
        arguments.ReadPoint(size);
        // A size of zero is accepted here, unlike in Attach, where a "Size" key must be at least 1
        // by 1.
        if (size.x < 0 || size.y < 0)
            return MessengerError::Fail();
        return SetSize(size);
    }
    case Message::Rectangle: {
        Rect rect(m_position, m_size);
        arguments.ReadRect(rect);
        // Edges may coincide but not cross: (10, 10, 10, 20) passes with width 0, (10, 10, 5, 20)
        // is refused.
        if (rect.right < rect.left || rect.bottom < rect.top)
            return MessengerError::Fail();
        return SetRectangle(rect);
    }
    case Message::Transparent: {
        bool transparent = m_transparent;
        arguments.ReadBoolOrToggle(transparent);
        SetTransparent(transparent);
        return true;
    }
    case Message::Visible: {
        // The starting value is the effective state, not the own setting m_visible; SetVisible
        // then stores the result as the own setting.
        bool visible = m_shown;
        arguments.ReadBoolOrToggle(visible);
        return SetVisible(visible);
    }
    case Message::Enable: {
        bool enable = m_enabled;
        arguments.ReadBoolOrToggle(enable);
        return SetEnable(enable);
    }
    case Message::Focus: {
        bool focus = m_focused;
        arguments.ReadBoolOrToggle(focus);
        if (focus)
            return RequestFocus();
        // Only the control that holds the focus may clear it; otherwise the message would take the
        // focus away from another control.
        if (m_focused && m_manager != nullptr)
            return m_manager->SetFocus(nullptr);
        return true;
    }
    }
    return Control::HandleMessage(message, sender);
}

bool GraphicalControl::SetActive(bool active)
{
    // Recorded before anything can return, so the wish survives while there is no manager or the
    // parent is inactive.
    m_ownActive = active;
    if (m_manager == nullptr)
        return true;
    // Active under an inactive parent gives effective false, while m_ownActive stays true.
    bool const effective = active && (m_parent == nullptr || m_parent->IsActive());
    if (effective == IsActive())
        return true;
    if (!Control::SetActive(effective))
        return false;
    // The children are visited only after this control's own state has changed, because theirs
    // depends on IsActive of the parent.
    for (GraphicalControl* child = m_firstChild; child != nullptr; child = child->m_nextSibling)
        m_manager->UpdateActive(child);
    return true;
}

bool GraphicalControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (m_manager != nullptr || m_parent != nullptr)
        return MessengerError::Fail();
    // A null parent fails here: it equals the null m_parent, so Link goes to Reorder, which
    // refuses a control without a parent.
    if (!Link(parent, after))
        return MessengerError::Fail();
    // Without a script there are no keys to read, so the control is enabled and visible and keeps
    // its geometry.
    Script* const script = GetDefiningScript();
    if (script == nullptr) {
        SetEnable(true);
        SetVisible(true);
        return true;
    }
    BasicVector<Fragment>* value = nullptr;
    switch (ReadKey(*script, GetName(), "Position", value)) {
    case KeyValue::Unparsable:
        return MessengerError::Fail();
    case KeyValue::Parsed: {
        Point position;
        FragmentStream(*value).ReadPoint(position);
        SetPosition(position);
        break;
    }
    case KeyValue::Missing:
        SetPosition(Point());
        break;
    }
    switch (ReadKey(*script, GetName(), "Size", value)) {
    case KeyValue::Unparsable:
        return MessengerError::Fail();
    case KeyValue::Parsed: {
        Point size;
        FragmentStream(*value).ReadPoint(size);
        // Only a key that is present is held to this minimum; a missing "Size" gives the default
        // Point() below.
        if (size.x < 1 || size.y < 1)
            return MessengerError::Fail();
        SetSize(size);
        break;
    }
    case KeyValue::Missing:
        SetSize(Point());
        break;
    }
    // Unlike "Position" and "Size", an "Enable" or "Visible" that does not parse is no failure:
    // the default true stands.
    bool enable = true;
    if (script->GetFragments(GetName(), String("Enable"), value))
        FragmentStream(*value).ReadBool(enable);
    SetEnable(enable);
    bool visible = true;
    if (script->GetFragments(GetName(), String("Visible"), value))
        FragmentStream(*value).ReadBool(visible);
    SetVisible(visible);
    return true;
}

void GraphicalControl::SetTransparent(bool transparent)
{
    if (transparent == m_transparent)
        return;
    // Stored before the repaint request; while the control is not shown the new flag is simply
    // kept for later.
    m_transparent = transparent;
    if (m_manager != nullptr && m_shown)
        Invalidate();
}

bool GraphicalControl::SetVisible(bool visible)
{
    if (IsRoot())
        return MessengerError::Fail();
    // This is only the wish; the manager derives m_shown from it. Without a manager it waits until
    // Link calls UpdateShown.
    m_visible = visible;
    if (m_manager != nullptr)
        m_manager->UpdateShown(this, true);
    return true;
}

bool GraphicalControl::SetEnable(bool enable)
{
    // Works like SetVisible, with m_enabled as the effective state, but the root is not refused.
    m_enable = enable;
    if (m_manager != nullptr)
        m_manager->UpdateEnabled(this, true);
    return true;
}

bool GraphicalControl::HitTest(Point const&)
{
    return false;
}

void GraphicalControl::Draw(Rect const&)
{
}

void GraphicalControl::OnParentChanged()
{
}

void GraphicalControl::OnManagerAttached()
{
}

void GraphicalControl::OnManagerDetached()
{
}

void GraphicalControl::OnZOrderChanged()
{
}

void GraphicalControl::OnMoved()
{
}

void GraphicalControl::OnResized()
{
}

void GraphicalControl::OnMovedAndResized()
{
}

void GraphicalControl::OnShown()
{
}

void GraphicalControl::OnHidden()
{
}

void GraphicalControl::OnEnabled()
{
}

void GraphicalControl::OnDisabled()
{
}

bool GraphicalControl::ReloadGraphics()
{
    return true;
}

void GraphicalControl::OnChanged()
{
}

// Button 2, for example, is sent as the text "Pressed(2)". An override that does not call this one
// sends nothing to the parent.
void GraphicalControl::OnMouseDown(Point const&, std::uint32_t button)
{
    TellParent("Pressed(" + String(std::to_string(button).c_str()) + ")");
}

void GraphicalControl::OnMouseUp(Point const&, std::uint32_t button)
{
    TellParent("Released(" + String(std::to_string(button).c_str()) + ")");
}

void GraphicalControl::OnMouseEnter(Point const&)
{
    TellParent(String("Enter"));
}

void GraphicalControl::OnMouseExit(Point const&)
{
    TellParent(String("Exit"));
}

void GraphicalControl::OnMouseMove(Point const&)
{
}

void GraphicalControl::OnKeyDown(std::uint32_t, bool)
{
}

void GraphicalControl::OnKeyUp(std::uint32_t)
{
}

void GraphicalControl::OnChar(std::uint32_t, bool)
{
}

void GraphicalControl::OnFocusGained(bool)
{
}

void GraphicalControl::OnFocusLost()
{
}

bool GraphicalControl::SetPosition(Point const& position)
{
    if (position == m_position)
        return true;
    // The first call covers the old place, the one after the storing covers the new place.
    // Dropping either would leave stale pixels on the screen.
    Invalidate();
    StorePosition(position);
    Invalidate();
    OnMoved();
    ChangedWhileShown();
    return true;
}

bool GraphicalControl::SetSize(Point const& size)
{
    if (size == m_size)
        return true;
    Invalidate();
    StoreSize(size);
    Invalidate();
    OnResized();
    ChangedWhileShown();
    return true;
}

// Changes position and size as one step, so the hooks run once. For a control at (10, 10) of size
// 30 by 30, the rectangle (10, 10, 50, 40) leaves the position alone and gives size 40 by 30, so
// only OnResized follows.
bool GraphicalControl::SetRectangle(Rect const& rect)
{
    if (rect == Rect(m_position, m_size))
        return true;
    Invalidate();
    Point const position(rect.left, rect.top);
    bool const moved = position != m_position;
    Point const size = rect.Size();
    bool const resized = size != m_size;
    // The size is set before StorePosition, so that UpdateScreenRects finds both new values.
    // StoreSize is enough when the corner stays.
    m_size = size;
    if (moved)
        StorePosition(position);
    else
        StoreSize(size);
    Invalidate();
    // Exactly one of the three hooks runs. The last branch means resized only, as an unchanged
    // rectangle has returned above.
    if (moved && resized)
        OnMovedAndResized();
    else if (moved)
        OnMoved();
    else
        OnResized();
    ChangedWhileShown();
    return true;
}

void GraphicalControl::Invalidate(Rect const* part)
{
    if (m_manager != nullptr && m_shown)
        m_manager->InvalidateControl(this, part);
}

bool GraphicalControl::RequestFocus()
{
    // Both flags are the effective ones, so a hidden or disabled ancestor can block the focus even
    // if the own settings are true.
    if (m_manager == nullptr || !m_shown || !m_enabled)
        return MessengerError::Fail();
    if (!m_manager->SetFocus(this))
        return MessengerError::Fail();
    return true;
}

bool GraphicalControl::Link(GraphicalControl* parent, GraphicalControl* after)
{
    if (IsRoot())
        return MessengerError::Fail();
    // The same parent means just a new place among the siblings, with no manager to join or leave.
    if (parent == m_parent) {
        if (!Reorder(after))
            return MessengerError::Fail();
        return true;
    }
    // The walk starts at the new parent itself, so linking a control under itself is caught as
    // well as under a descendant. Either would close a loop in the tree.
    for (GraphicalControl const* ancestor = parent; ancestor != nullptr; ancestor = ancestor->m_parent) {
        if (ancestor == this)
            return MessengerError::Fail();
    }
    if (m_manager != nullptr && m_shown)
        Invalidate();
    GraphicalControlManager* const newManager = parent != nullptr ? parent->m_manager : nullptr;
    // Must be worked out before the detaching, which changes the membership that the later tests
    // of m_manager read.
    bool const sameManager = m_manager != nullptr && newManager == m_manager;
    if (m_manager != nullptr && !sameManager) {
        if (m_shown)
            Invalidate();
        m_manager->DetachControl(this);
    }
    // A control outside any manager leaves its old parent's children too.
    Unlink();
    // Joining: the control is attached and inserted first, as the updates that follow depend on
    // its manager and its new parent.
    if (m_manager == nullptr && newManager != nullptr) {
        newManager->AttachControl(this);
        InsertInto(parent, after);
        newManager->UpdateScreenRects(this);
        newManager->UpdateShown(this, true);
        newManager->UpdateEnabled(this, true);
        newManager->ReloadGraphicsTree(this);
        // Activation comes last, so a refusal leaves the control linked and updated, but returns
        // before OnParentChanged and OnChanged.
        if (!newManager->UpdateActive(this))
            return MessengerError::Fail();
    } else {
        // Reached by a move within one manager, by a move out of a manager and by links between
        // controls that have none; only the first has states to update.
        InsertInto(parent, after);
        if (m_manager != nullptr) {
            m_manager->UpdateScreenRects(this);
            // A move between two parents of one manager takes the new parent's state, so that
            // a shown control always has a shown parent.
            m_manager->UpdateShown(this, true);
            m_manager->UpdateEnabled(this, true);
            m_manager->UpdateActive(this);
        }
    }
    if (m_manager != nullptr && m_shown)
        Invalidate();
    OnParentChanged();
    if (m_manager != nullptr && m_shown)
        OnChanged();
    return true;
}

bool GraphicalControl::Reorder(GraphicalControl* after)
{
    if (m_parent == nullptr || IsRoot())
        return MessengerError::Fail();
    // These early returns answer true without a repaint or a hook, because the control already
    // stands where it is wanted.
    if (after == m_parent && m_parent->m_firstChild == this)
        return true;
    // Unlinking and then inserting in front of itself would make the control its own sibling.
    if (after == this)
        return true;
    if (after != nullptr && after != m_parent && after->m_parent != m_parent)
        return MessengerError::Fail();
    // The null test matters: a first child has a null m_previousSibling, while a null `after` asks
    // for the front, not for the present place.
    if (after != nullptr && after == m_previousSibling)
        return true;
    if (after == nullptr && m_parent->m_lastChild == this)
        return true;
    // Unlink clears m_parent, so the parent is kept for the insertion.
    GraphicalControl* const parent = m_parent;
    Invalidate();
    Unlink();
    InsertInto(parent, after);
    Invalidate();
    OnZOrderChanged();
    ChangedWhileShown();
    return true;
}

// Expects an unlinked control and an `after` that is null, the parent or a present child of the
// parent; it checks neither. With children A, B from back to front, inserting C after A takes A as
// behind and B as inFront and gives A, C, B.
void GraphicalControl::InsertInto(GraphicalControl* parent, GraphicalControl* after)
{
    m_parent = parent;
    if (parent == nullptr)
        return;
    GraphicalControl* behind = nullptr;
    if (after == nullptr)
        behind = parent->m_lastChild;
    else if (after != parent)
        behind = after;
    // With nothing behind, the old first child becomes the neighbour in front; in an empty parent
    // both neighbours are null and the control becomes first and last.
    GraphicalControl* const inFront = behind != nullptr ? behind->m_nextSibling : parent->m_firstChild;
    m_previousSibling = behind;
    m_nextSibling = inFront;
    if (behind != nullptr)
        behind->m_nextSibling = this;
    else
        parent->m_firstChild = this;
    if (inFront != nullptr)
        inFront->m_previousSibling = this;
    else
        parent->m_lastChild = this;
}

// Where a neighbour is missing, the parent's first or last pointer takes over the link, so
// removing an only child leaves both null. Manager, flags and screen rectangle are not touched.
void GraphicalControl::Unlink()
{
    if (m_parent != nullptr) {
        if (m_previousSibling != nullptr)
            m_previousSibling->m_nextSibling = m_nextSibling;
        else
            m_parent->m_firstChild = m_nextSibling;
        if (m_nextSibling != nullptr)
            m_nextSibling->m_previousSibling = m_previousSibling;
        else
            m_parent->m_lastChild = m_previousSibling;
    }
    m_parent = nullptr;
    m_previousSibling = nullptr;
    m_nextSibling = nullptr;
}

Graphic* GraphicalControl::GetViewport()
{
    if (m_manager == nullptr)
        return ReportFailureNull(MessengerError::kGeneralFailure);
    return m_manager->GetPaintTarget();
}

bool GraphicalControl::DrawGraphic(Rect const& destination, Graphic* source, Rect const& sourceRect, std::uint32_t op)
{
    // Read directly rather than through GetViewport, which would add a report of its own before
    // the failure below.
    Graphic* const target = m_manager != nullptr ? m_manager->GetPaintTarget() : nullptr;
    if (target == nullptr || source == nullptr)
        return MessengerError::Fail();
    Rect to = Moved(destination, Point(m_screenRect.left, m_screenRect.top));
    Rect from = sourceRect;
    auto* const bitmap = dynamic_cast<Bitmap*>(source);
    if (bitmap == nullptr)
        return target->Blit(&to, source, &from, op);

    Rect const& picture = bitmap->SourceRect();
    Point const pictureSize = picture.Size();
    // The source rectangle is still relative to the picture here, so it is clipped against the
    // picture's size; the picture's corner is added only afterwards. For a picture at (64, 0) of
    // 32 by 32, the source (0, 0, 32, 32) becomes (64, 0, 96, 32).
    target->Clip(&to, &from, &pictureSize);
    return bitmap->BlitOnto(*target, to, Moved(from, Point(picture.left, picture.top)), op);
}

bool GraphicalControl::FillRect(Rect const& rect, std::uint32_t pixel, bool fill, std::uint32_t op)
{
    Graphic* const target = m_manager != nullptr ? m_manager->GetPaintTarget() : nullptr;
    if (target == nullptr)
        return MessengerError::Fail();
    // The local rectangle is shifted to viewport coordinates: (0, 0, 10, 10) in a control at (100,
    // 50) is drawn at (100, 50, 110, 60).
    Rect const area = Moved(rect, Point(m_screenRect.left, m_screenRect.top));
    return target->DrawRectangle(&area, pixel, fill, op);
}

bool GraphicalControl::SetCursor(std::int32_t id)
{
    if (m_manager == nullptr)
        return MessengerError::Fail();
    m_manager->SetCursor(id);
    return true;
}

bool GraphicalControl::QueueCursor(std::int32_t id, bool replace)
{
    if (m_manager == nullptr)
        return MessengerError::Fail();
    m_manager->QueueCursor(id, replace);
    return true;
}

bool GraphicalControl::ApplyCursorInfo(CursorInfo const& info)
{
    return info.setNow ? SetCursor(info.id) : QueueCursor(info.id, true);
}

bool GraphicalControl::ParseCursorInfo(Fragment const& fragment, CursorInfo& info)
{
    if (m_manager == nullptr)
        return MessengerError::Fail();
    Cursor* const cursor = m_manager->GetCursor();
    // No cursor is not an error: the caller gets true and the request it passed in.
    if (cursor == nullptr)
        return true;
    info.id = Cursor::LookupName(fragment.Text());
    // Without children the set-now flag keeps the value the caller put in, which is false in a
    // fresh CursorInfo.
    if (!fragment.Children().empty())
        FragmentStream(fragment.Children()).ReadBool(info.setNow);
    return true;
}

void GraphicalControl::QueuePointer()
{
    QueueCursor(Cursor::Pointer, true);
}

// The manager test comes first, so a detached control is never a root.
bool GraphicalControl::IsRoot() const
{
    return m_manager != nullptr && m_manager->m_root == this;
}

// The whole screen rectangle is left to the manager, because it depends on the parent's place too.
void GraphicalControl::StorePosition(Point const& position)
{
    m_position = position;
    if (m_manager != nullptr)
        m_manager->UpdateScreenRects(this);
}

// The corner stays, so only the far edges move: left 100 with width 40 gives right 140. Without a
// manager the screen rectangle is left alone.
void GraphicalControl::StoreSize(Point const& size)
{
    m_size = size;
    if (m_manager == nullptr)
        return;
    m_screenRect.right = Ravo::Omk::WrappingAdd(m_screenRect.left, size.x);
    m_screenRect.bottom = Ravo::Omk::WrappingAdd(m_screenRect.top, size.y);
}

void GraphicalControl::ChangedWhileShown()
{
    if (m_shown)
        OnChanged();
}

void GraphicalControl::TellParent(String const& text)
{
    SendMessage(text, String());
}

Messenger* CreateGraphicalControl(String const& name, Messenger* parent, Script* script)
{
    // The smart pointer deletes the control when Init refuses; on success release hands it to the
    // caller.
    auto control = std::make_unique<GraphicalControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    // There is no manager yet, so this only sets the flag and repaints nothing.
    control->SetTransparent(true);
    return control.release();
}

Ravo::Omk::PixelFormat const* GraphicalControl::GetDisplayFormat() const
{
    // The pointer refers to the manager's format, not to a copy made for the caller.
    return m_manager != nullptr ? &m_manager->GetDisplayFormat() : nullptr;
}
