/*
 * Runs the program's screen from script keys to input events. Init reads the settings, opens the
 * display with one depth after another until one is accepted, and loads the cursor last because it
 * needs the back graphic. Window messages reach the event handler, which only queues them; Update
 * later empties the queue and passes the events to the control manager, so controls react inside
 * Update and not inside the window procedure. Painting goes into the back graphic, and a paint
 * message copies it to the screen. CreateChildControls builds the control tree recursively from
 * script keys.
 */
#include "app/display/MessengerViewport.h"

#include "app/display/Cursor.h"
#include "engine/ClassRegistrar.h"
#include "engine/Control.h"
#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"
#include "engine/SubString.h"
#include "framework/core/Application.h"
#include "framework/core/Error.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/directx/DirectXViewportHandle.h"

#include <win32/kernel.h>
#include <win32/user.h>

#include <array>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Graphic;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {


// Returns null when Init fails, and the half-made viewport is deleted with the unique_ptr; on
// success the caller owns the result.
Messenger* CreateMessengerViewport(String const& name, Messenger* parent, Script* script)
{
    auto viewport = std::make_unique<MessengerViewport>(name, parent, script);
    if (!viewport->Init())
        return nullptr;
    return viewport.release();
}

ClassRegistrar const s_registrar(String("Viewport"), &CreateMessengerViewport);

// The virtual-key codes that the controls see, with the DirectInput number of each key.
struct KeyNumber {
    std::uint8_t virtualKey;
    std::uint8_t key;
};

// Windows sends VK_SHIFT and VK_CONTROL for the left and the right key alike in its key messages,
// so both sides share one number here.
constexpr KeyNumber kKeyNumbers[] = {
    { 'A', 0x1E }, { 'B', 0x30 }, { 'C', 0x2E }, { 'D', 0x20 }, { 'E', 0x12 }, { 'F', 0x21 }, { 'G', 0x22 },
    { 'H', 0x23 }, { 'I', 0x17 }, { 'J', 0x24 }, { 'K', 0x25 }, { 'L', 0x26 }, { 'M', 0x32 }, { 'N', 0x31 },
    { 'O', 0x18 }, { 'P', 0x19 }, { 'Q', 0x10 }, { 'R', 0x13 }, { 'S', 0x1F }, { 'T', 0x14 }, { 'U', 0x16 },
    { 'V', 0x2F }, { 'W', 0x11 }, { 'X', 0x2D }, { 'Y', 0x15 }, { 'Z', 0x2C },
    { '1', 0x02 }, { '2', 0x03 }, { '3', 0x04 }, { '4', 0x05 }, { '5', 0x06 }, { '6', 0x07 }, { '7', 0x08 },
    { '8', 0x09 }, { '9', 0x0A }, { '0', 0x0B },
    { 0x70, 0x3B }, { 0x71, 0x3C }, { 0x72, 0x3D }, { 0x73, 0x3E }, { 0x74, 0x3F }, { 0x75, 0x40 },
    { 0x76, 0x41 }, { 0x77, 0x42 }, { 0x78, 0x43 }, { 0x79, 0x44 }, { 0x7A, 0x57 }, { 0x7B, 0x58 },
    { VK_NUMPAD0, 0x52 }, { VK_NUMPAD1, 0x4F }, { VK_NUMPAD2, 0x50 }, { VK_NUMPAD3, 0x51 }, { VK_NUMPAD4, 0x4B },
    { VK_NUMPAD5, 0x4C }, { VK_NUMPAD6, 0x4D }, { VK_NUMPAD7, 0x47 }, { VK_NUMPAD8, 0x48 }, { VK_NUMPAD9, 0x49 },
    { VK_MULTIPLY, 0x37 }, { VK_ADD, 0x4E }, { VK_SUBTRACT, 0x4A }, { VK_DECIMAL, 0x53 }, { VK_DIVIDE, 0xB5 },
    { VK_BACK, 0x0E }, { VK_TAB, 0x0F }, { VK_RETURN, 0x1C }, { VK_ESCAPE, 0x01 }, { VK_SPACE, 0x39 },
    { VK_SHIFT, 0x2A }, { VK_CONTROL, 0x1D },
    { VK_END, 0xCF }, { VK_HOME, 0xC7 }, { VK_LEFT, 0xCB }, { VK_UP, 0xC8 }, { VK_RIGHT, 0xCD }, { VK_DOWN, 0xD0 },
    { VK_INSERT, 0xD2 }, { VK_DELETE, 0xD3 },
    { VK_LWIN, 0xDB }, { VK_RWIN, 0xDC }, { VK_APPS, 0xDD },
    { 0x90, 0x45 }, { 0x91, 0x46 },
    { VK_KANA, 0x70 }, { VK_KANJI, 0x94 }, { VK_CONVERT, 0x79 }, { VK_NONCONVERT, 0x7B },
};

std::array<std::uint8_t, 256> const& KeyTable()
{
    // Built once, on the first call. Codes without an entry keep 0, which Key takes as "not for
    // the controls" and drops.
    static std::array<std::uint8_t, 256> const table = [] {
        std::array<std::uint8_t, 256> keys {};
        for (KeyNumber const& entry : kKeyNumbers)
            keys[entry.virtualKey] = entry.key;
        return keys;
    }();
    return table;
}

bool Repeated(LPARAM keyData)
{
    // Bit 30 of a key message's lParam is the previous state of the key: set when it was already
    // down, which makes this message an auto-repeat.
    return (keyData & (LPARAM(1) << 30)) != 0;
}

Point PointOf(LPARAM point)
{
    // Each half is sign-extended through int16, because coordinates become negative when a
    // captured mouse leaves the window to the left or top: 0x0005FFFE gives (-2, 5), not (65534,
    // 5).
    return Point(static_cast<std::int16_t>(point & 0xFFFF), static_cast<std::int16_t>((point >> 16) & 0xFFFF));
}

// The release that the window's handler makes up for each button held when the capture
// was lost.
bool IsCaptureLossRelease(MessengerViewport::Event const& event)
{
    return event.type == MessengerViewport::Event::kButton && event.pressed == 0 && event.x == -1 && event.y == -1;
}

// The depth codes tried after a refused first one: 16 or 32 bits first, as the preference
// says, then 24, then the other of the two.
std::array<std::uint32_t, 3> Retries(MessengerViewport::DepthPreference preference)
{
    if (preference == MessengerViewport::DepthPreference::kQuality)
        return { Ravo::Omk::kDepth32, Ravo::Omk::kDepth24, Ravo::Omk::kDepth16 };
    return { Ravo::Omk::kDepth16, Ravo::Omk::kDepth24, Ravo::Omk::kDepth32 };
}

// Collects the values of one key, at most 50.
class KeyValues : public Script::KeyEnumerator {
public:
    bool OnKey(Script::Key&, String const&, BasicVector<Fragment>& fragments) override
    {
        // Stores the address and not a copy, so the script's fragments must stay in place until
        // CreateChildControls has worked through the list. The fiftieth value is still stored, but
        // answers false.
        values.push_back(&fragments);
        return values.size() < kMaximum;
    }

    static constexpr std::size_t kMaximum = 50;
    BasicVector<BasicVector<Fragment>*> values;
};

// The sibling named `name` among the parent's children, searched from the front, or null.
GraphicalControl* FindChild(GraphicalControl* parent, SubString const& name)
{
    // Starts at the last child, which is the frontmost, and walks back; when two children share a
    // name, the one nearer the front is found.
    for (GraphicalControl* child = parent->GetLastChild(); child != nullptr; child = child->GetPreviousSibling()) {
        if (SubString(child->GetName()).EqualsNoCase(name))
            return child;
    }
    return nullptr;
}

}

std::uint32_t DirectInputKeyFromVirtualKey(std::uint32_t virtualKey)
{
    // The range check comes first because the table has 256 entries; larger codes count as unknown
    // keys.
    return virtualKey < 256 ? KeyTable()[virtualKey] : 0;
}

MessengerViewportEventHandler::MessengerViewportEventHandler(MessengerViewport& viewport)
    : m_viewport(viewport)
{
}

MessengerViewportEventHandler::~MessengerViewportEventHandler() = default;

void MessengerViewportEventHandler::OnActivate(WORD state, bool, LPARAM)
{
    // Holds for activation by a click as well as by other means; only the loss of activation is
    // ignored.
    if (state != WA_INACTIVE)
        m_viewport.Invalidate(nullptr);
}

void MessengerViewportEventHandler::OnChar(WPARAM character, LPARAM keyData)
{
    MessengerViewport::Event event;
    event.type = MessengerViewport::Event::kCharacter;
    // Only the low byte is kept, as the event carries a character as one byte.
    event.character = static_cast<std::uint8_t>(character & 0xFF);
    event.repeat = Repeated(keyData);
    m_viewport.QueueEvent(event);
}

void MessengerViewportEventHandler::OnKeyDown(WPARAM virtualKey, LPARAM keyData)
{
    Key(virtualKey, true, Repeated(keyData));
}

void MessengerViewportEventHandler::OnKeyUp(WPARAM virtualKey, LPARAM)
{
    Key(virtualKey, false, false);
}

bool MessengerViewportEventHandler::OnSysCommand(WPARAM command, int, int)
{
    // Windows uses the low four bits of a system command internally, so they are masked off before
    // comparing: 0xF102 still counts as SC_KEYMENU (0xF100).
    return (command & ~WPARAM(0xF)) == SC_KEYMENU;
}

void MessengerViewportEventHandler::OnSysKeyDown(WPARAM virtualKey, LPARAM keyData)
{
    // F10 and keys pressed together with Alt arrive as system key messages. They take the same way
    // as ordinary keys, so controls see no difference; Alt itself has no number and is dropped in
    // Key.
    Key(virtualKey, true, Repeated(keyData));
}

void MessengerViewportEventHandler::OnSysKeyUp(WPARAM virtualKey, LPARAM)
{
    Key(virtualKey, false, false);
}

void MessengerViewportEventHandler::OnSystemMessage(HWND window, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        // The type is not set because a new Event is a kMove already.
        MessengerViewport::Event event;
        Point const point = PointOf(lParam);
        event.x = point.x;
        event.y = point.y;
        m_viewport.QueueEvent(event);
        break;
    }
    case WM_LBUTTONDOWN:
    // Windows sends the double-click message in place of the second press, so it must count as a
    // press too, or the button would not be marked as held and the mouse not captured.
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
        Button(window, 0, message != WM_LBUTTONUP, message == WM_LBUTTONDBLCLK, lParam);
        break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
        Button(window, 1, message != WM_RBUTTONUP, message == WM_RBUTTONDBLCLK, lParam);
        break;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        Button(window, 2, message != WM_MBUTTONUP, message == WM_MBUTTONDBLCLK, lParam);
        break;
    case WM_CAPTURECHANGED:
        CaptureLost();
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        MessengerViewport::Event event;
        event.type = MessengerViewport::Event::kFocus;
        event.focusLost = message == WM_KILLFOCUS;
        m_viewport.QueueEvent(event);
        break;
    }
    default:
        break;
    }
}

void MessengerViewportEventHandler::Key(WPARAM virtualKey, bool pressed, bool repeat)
{
    std::uint32_t const key = DirectInputKeyFromVirtualKey(static_cast<std::uint32_t>(virtualKey));
    // Keeps the rule that a queued key event never carries key number 0.
    if (key == 0)
        return;
    MessengerViewport::Event event;
    event.type = MessengerViewport::Event::kKey;
    event.key = key;
    event.pressed = pressed;
    event.repeat = pressed && repeat;
    m_viewport.QueueEvent(event);
}

void MessengerViewportEventHandler::Button(HWND window, std::uint32_t button, bool pressed, bool doubleClick,
                                           LPARAM point)
{
    std::uint32_t const bit = 1u << button;
    if (pressed) {
        // Only the first button takes the capture. Holding left and then right gives bits 1 and 3,
        // and the capture stays until both are up again.
        if (m_heldButtons == 0)
            SetCapture(window);
        m_heldButtons |= bit;
    } else {
        // The button may have gone down before the capture was lost: its release still
        // comes, but the capture is not released twice.
        bool const wasHeld = (m_heldButtons & bit) != 0;
        m_heldButtons &= ~bit;
        // The bit is cleared before this call because ReleaseCapture itself causes
        // WM_CAPTURECHANGED: CaptureLost then finds no held button and makes up no second release.
        if (wasHeld && m_heldButtons == 0)
            ReleaseCapture();
    }
    MessengerViewport::Event event;
    event.type = MessengerViewport::Event::kButton;
    Point const at = PointOf(point);
    event.x = at.x;
    event.y = at.y;
    event.button = button;
    event.pressed = pressed;
    event.repeat = pressed && doubleClick;
    m_viewport.QueueEvent(event);
}

void MessengerViewportEventHandler::CaptureLost()
{
    std::uint32_t const held = m_heldButtons;
    // Cleared first: releasing the capture from here would announce its loss again.
    m_heldButtons = 0;
    // Works on the saved copy of the bits. With left and middle held (5), releases for button 0
    // and then button 2 are queued; pressed keeps its default 0, which makes them releases.
    for (std::uint32_t button = 0; button < 3; ++button) {
        if ((held & (1u << button)) == 0)
            continue;
        MessengerViewport::Event event;
        event.type = MessengerViewport::Event::kButton;
        event.x = -1;
        event.y = -1;
        event.button = button;
        m_viewport.QueueEvent(event);
    }
}

MessengerViewport::MessengerViewport(String const& name, Messenger* parent, Script* script)
    : GraphicalControlManager(name, parent, script)
{
}

MessengerViewport::~MessengerViewport()
{
    // The graphics were opened on this viewport, so they go here, in the destructor's body, before
    // the DXViewport base with the display is destroyed.
    m_screenGraphic.reset();
    m_backGraphic.reset();
    m_eventHandler.reset();
    m_events.clear();
}

String const& MessengerViewport::GetClassName() const
{
    static String const name("Viewport");
    return name;
}

bool MessengerViewport::Init()
{
    if (!GraphicalControlManager::Init())
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    // Without a defining script Init succeeds with no display opened; the graphics do not exist
    // until Open is called.
    if (script == nullptr)
        return true;
    // The order matters: LoadCursor builds the cursor on the back graphic, which exists only after
    // the display was opened.
    return OpenFromScript(*script) && LoadCursor(*script);
}

bool MessengerViewport::OpenFromScript(Script& script)
{
    // These are the defaults; each key found below overwrites its own part, and a missing key is
    // no failure.
    Ravo::Omk::ViewportSettings settings(String(), Point(100, 100), false, Point(640, 480), true, false, true, true,
        false, 0, 1, 2, 1, false, true);
    DepthPreference preference = DepthPreference::kPerformance;
    BasicVector<Fragment>* value = nullptr;
    if (script.GetFragments(GetName(), String("Title"), value))
        FragmentStream(*value).ReadString(settings.title);
    if (script.GetFragments(GetName(), String("Position"), value))
        FragmentStream(*value).ReadPoint(settings.position).ReadBool(settings.clientPosition);
    if (script.GetFragments(GetName(), String("Size"), value))
        FragmentStream(*value).ReadPoint(settings.size).ReadBool(settings.clientSize);
    if (script.GetFragments(GetName(), String("Depth"), value)) {
        int bits = 0;
        String word;
        FragmentStream(*value).ReadInt(bits).ReadString(word);
        settings.depth = bits < 0 ? 0 : Ravo::Omk::DepthFromBitsPerPixel(static_cast<std::uint32_t>(bits));
        // A plain 0 means "choose for me" and goes on to the current display mode. A negative
        // number such as -16 was also turned into depth 0 above, but fails here because bits is
        // not 0, as does a bit count without a depth code.
        if (bits != 0 && settings.depth == 0)
            return MessengerError::Fail();
        if (SubString(word).EqualsNoCase(SubString("Performance")))
            preference = DepthPreference::kPerformance;
        else if (SubString(word).EqualsNoCase(SubString("Quality")))
            preference = DepthPreference::kQuality;
    }
    if (script.GetFragments(GetName(), String("Fullscreen"), value))
        FragmentStream(*value).ReadBool(settings.fullScreen);

    if (settings.depth == 0) {
        DEVMODEA mode {};
        // EnumDisplaySettingsA requires dmSize to be filled in before the call.
        mode.dmSize = sizeof mode;
        // EnumDisplaySettingsA: the mode in force for ENUM_CURRENT_SETTINGS; FALSE when there is none.
        if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode))
            return MessengerError::Fail();
        settings.depth = Ravo::Omk::DepthFromBitsPerPixel(mode.dmBitsPerPel);
    }
    // Lower depths are raised to what the preference asks for: 32 bits for "Quality", else 16. The
    // comparison relies on the codes growing with the depth.
    if (settings.depth < Ravo::Omk::kDepth16)
        settings.depth = preference == DepthPreference::kQuality ? Ravo::Omk::kDepth32 : Ravo::Omk::kDepth16;

    // Recorded before the attempt, so refused depths are listed too and the last entry is the one
    // that opened.
    m_depthAttempts.push_back(settings.depth);
    if (Open(&settings, Ravo::Omk::GraphicSystem::kId))
        return true;
    for (std::uint32_t const depth : Retries(preference)) {
        settings.depth = depth;
        m_depthAttempts.push_back(depth);
        if (Open(&settings, Ravo::Omk::GraphicSystem::kId))
            return true;
    }
    return MessengerError::Fail();
}

bool MessengerViewport::LoadCursor(Script& script)
{
    BasicVector<Fragment>* value = nullptr;
    // The key is optional: without it there is no cursor object, and the cursor methods below do
    // nothing.
    if (!script.GetFragments(GetName(), String("Cursor"), value))
        return true;
    if (value->size() != 1)
        return MessengerError::Fail();
    // The manager takes ownership before Init runs, which is why the cursor is reached through
    // GetCursor from here on.
    SetCursorObject(std::make_unique<Cursor>(*m_backGraphic));
    if (!GetCursor()->Init(value->front(), 40))
        return MessengerError::Fail();
    GetCursor()->SetCursor(Cursor::Pointer);
    return true;
}

bool MessengerViewport::Open(Ravo::Omk::ViewportSettings const* settings, std::uint32_t engineId)
{
    // Must come first: the handle that receives the event handler and the surfaces behind the
    // graphics are asked for only once the display is open.
    if (!DXViewport::Open(settings, engineId))
        return MessengerError::Fail();
    m_eventHandler = std::make_unique<MessengerViewportEventHandler>(*this);
    Ravo::Omk::DirectXViewportHandle* const handle = GetDirectXViewportHandle();
    if (handle == nullptr)
        return MessengerError::Fail();
    // The handle gets a plain pointer; m_eventHandler stays the owner.
    handle->AddEventHandler(m_eventHandler.get());
    m_screenGraphic = std::make_unique<Graphic>();
    if (!m_screenGraphic->Open(this, 0, false))
        return MessengerError::Fail();
    // Without a back surface m_backGraphic is not made here, and OnPaint checks for that.
    if (settings->backSurfaceCount >= 1) {
        m_backGraphic = std::make_unique<Graphic>();
        if (!m_backGraphic->Open(this, 1, false))
            return MessengerError::Fail();
    }
    Ravo::Omk::PixelFormat const* const format = GetPixelFormat();
    if (format == nullptr || !DisplayChanged(*format))
        return MessengerError::Fail();
    // The size is asked of the opened viewport instead of being taken from the settings, so the
    // root covers what was really opened.
    Point const size = GetSize();
    GraphicalControlManager::GetRootControl()->SetRectangle(Rect(0, 0, size.x, size.y));
    return true;
}

void MessengerViewport::OnClose(bool* allow)
{
    // Quitting is only requested here. Refusing the close afterwards keeps the window, and with it
    // the graphics, alive while the application winds down; with no registered application the
    // close is just refused.
    if (Ravo::Omk::Application* const application = Ravo::Omk::Application::Registered())
        application->Quit();
    *allow = false;
}

void MessengerViewport::OnPaint(Rect const* painted, bool* done)
{
    // A paint message may come while Open is still running, when the window exists but the
    // graphics do not. A paint that is already done is left alone.
    if (!HasHandle() || *done || m_screenGraphic == nullptr || m_backGraphic == nullptr)
        return;
    *done = m_screenGraphic->Blit(painted, m_backGraphic.get(), painted, 3);
}

void MessengerViewport::OnRestore(bool success)
{
    if (success)
        Invalidate(nullptr);
}

void MessengerViewport::OnStyleChanged()
{
    if (!HasHandle())
        return;
    // The pictures are reloaded before the repaint is asked for, so that the next frame is drawn
    // in the new format.
    if (Ravo::Omk::PixelFormat const* const format = GetPixelFormat())
        DisplayChanged(*format);
    if (GetCursor() != nullptr)
        GetCursor()->Reload();
    Invalidate(nullptr);
}

void MessengerViewport::Update()
{
    bool mouseHandled = false;
    while (!m_events.empty()) {
        // Copied and removed before it is handled, because a control's reaction may queue further
        // events. Those are handled in this same call, as the loop runs until the queue is empty.
        Event const event = m_events.front();
        m_events.pop_front();
        switch (event.type) {
        case Event::kMove:
            MouseMoved(Point(event.x, event.y));
            mouseHandled = true;
            break;
        case Event::kButton: {
            // A release made up for a lost capture is hit-tested at (-1, -1), but the pointer
            // itself has not moved: the software cursor stays where it is.
            Point const before = GetMousePosition();
            MouseButton(Point(event.x, event.y), event.button, event.pressed != 0, event.repeat != 0);
            if (IsCaptureLossRelease(event) && GetCursor() != nullptr)
                GetCursor()->SetPosition(before);
            mouseHandled = true;
            break;
        }
        case Event::kKey:
            KeyEvent(event.key, event.pressed != 0, event.repeat != 0);
            break;
        case Event::kCharacter:
            CharEvent(event.character, event.repeat != 0);
            break;
        case Event::kFocus:
            // Losing the window's focus takes the focus from the control that has it; gaining it
            // gives the focus to no control.
            if (event.focusLost)
                SetFocus(nullptr);
            break;
        default:
            break;
        }
    }
    // Controls may have moved, appeared or gone under a resting pointer, so its place is tested
    // again even when the mouse sent nothing. Key, character and focus events do not count as
    // mouse events here.
    if (!mouseHandled)
        MouseMoved(GetMousePosition());
}

void MessengerViewport::Paint(Graphic& graphic, Rect& painted)
{
    GraphicalControlManager::Paint(&graphic, painted);
}

void MessengerViewport::RestoreCursor()
{
    if (Cursor* const cursor = GetCursor())
        cursor->Restore();
}

void MessengerViewport::DrawCursor(Rect& covered)
{
    if (Cursor* const cursor = GetCursor())
        cursor->Draw(covered);
}

bool MessengerViewport::CreateChildControls(Script* script, String const& section, String const& key,
                                            Messenger* parent, BasicVector<Control*>& controls,
                                            GraphicalControl* drawingParent)
{
    if (script == nullptr)
        return MessengerError::Fail();
    // Each level of the recursion collects its own list, and the enumeration is finished before
    // the first control is made.
    KeyValues values;
    // Sleep(0) gives up the rest of the time slice, here and between the steps below, so that
    // other ready threads can run while a large tree is built.
    Sleep(0);
    if (!script->EnumerateKey(section, key, values))
        return MessengerError::Fail();
    for (BasicVector<Fragment>* const value : values.values) {
        // The first text names the messenger to make, so front() below needs at least one
        // fragment.
        if (value->empty())
            return MessengerError::Fail();
        Sleep(0);
        // Owned here until it is attached: each failure return up to that point deletes the new
        // object, and it never reaches the list.
        std::unique_ptr<Messenger> made(
            MessengerFactory::CreateFromScript(value->front().Text().ToString(), parent, script));
        if (made == nullptr)
            return MessengerError::Fail();
        Sleep(0);
        auto* const control = dynamic_cast<Control*>(made.get());
        if (control == nullptr)
            return MessengerError::Fail();
        auto* const graphical = dynamic_cast<GraphicalControl*>(control);
        if (graphical != nullptr) {
            GraphicalControl* after = nullptr;
            // When no child has the given name, after stays null and the control goes in front,
            // just as without a second text.
            if (value->size() > 1 && drawingParent != nullptr) {
                if (GraphicalControl* const sibling = FindChild(drawingParent, (*value)[1].Text())) {
                    // Being directly behind a sibling means following the one before it. With
                    // children A and B (B in front), naming B gives A, so the new control lands
                    // between them; naming A, which has none before it, gives the parent itself.
                    after = sibling->GetPreviousSibling() != nullptr ? sibling->GetPreviousSibling() : drawingParent;
                }
            }
            Sleep(0);
            if (!graphical->Attach(drawingParent, after))
                return MessengerError::Fail();
        }
        // The list holds plain pointers, so from here on the caller is responsible for the object,
        // even when a later control fails.
        made.release();
        controls.push_back(control);
        if (graphical != nullptr && graphical->GetDefiningScript() != nullptr) {
            Sleep(0);
            // The child's own script and name select the next section. The Messenger parent stays
            // the same at every depth, while the drawing parent becomes this child. A failure is
            // passed on without a new report, since the inner call made one.
            if (!CreateChildControls(graphical->GetDefiningScript(), graphical->GetName(), String("Control"), parent,
                    controls, graphical))
                return false;
        }
    }
    return true;
}
