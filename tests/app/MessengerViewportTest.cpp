/*
 * Runs the real viewport in a window and checks its screen modes, its input and the stacking and
 * repainting of its controls. Simulated mouse, key and focus input goes through the window into
 * the viewport's event queue; Update then empties the queue and calls the hooks of the controls.
 * LoggingControl, which the config sections name as their class, writes those hooks to one log
 * shared by the whole program. Tests therefore run a pass to settle the screen and clear the log
 * or the queue before the input they judge.
 */
#include "tests/support/ScreenFixture.h"

#include "app/display/Cursor.h"
#include "app/display/GraphicalControl.h"
#include "app/display/MessengerViewport.h"
#include "engine/ClassRegistrar.h"
#include "engine/NavigationState.h"
#include "framework/core/Rect.h"
#include "framework/graphics/RasterOp.h"
#include "tests/support/GraphicPrinters.h"

#include <win32/user.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using Event = MessengerViewport::Event;
using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

// Kept outside the unnamed namespace: the test library finds it by the namespace of Event's
// enclosing class, and would otherwise print raw bytes. The casts print the character as a number.
void PrintTo(Event const& event, std::ostream* out)
{
    *out << "{type " << event.type << " at " << event.x << "," << event.y << " button " << event.button << " key "
         << event.key << " char " << int(event.character) << " pressed " << int(event.pressed) << " repeat "
         << int(event.repeat) << " lost " << int(event.focusLost) << "}";
}

namespace {

// Made on first use, and shared by all logging controls of all tests, which is why the fixture's
// constructor clears it.
std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

// The log without the drawing.
std::vector<std::string> InputLog()
{
    // Entries have the form "name:Hook", so the ending is enough to tell drawing from input.
    std::vector<std::string> hooks;
    for (std::string const& entry : Log()) {
        if (!entry.ends_with(":Draw"))
            hooks.push_back(entry);
    }
    return hooks;
}

// A control that is hit everywhere and logs its mouse, key and focus hooks as "name:Hook".
class LoggingControl : public GraphicalControl {
public:
    using GraphicalControl::GraphicalControl;

    // Accepts whatever point it is asked about. The control's rectangle still counts before this:
    // a Front moved away from the pointer is left in favour of Back.
    bool HitTest(Point const&) override { return true; }
    void OnMouseDown(Point const& point, std::uint32_t button) override
    {
        // The point is relative to the control: a press at 310, 320 on a control placed at 300,
        // 300 is logged as 10,20.
        Add("Down(" + Where(point) + "," + std::to_string(button) + ")");
    }
    void OnMouseUp(Point const& point, std::uint32_t button) override
    {
        Add("Up(" + Where(point) + "," + std::to_string(button) + ")");
    }
    void OnMouseEnter(Point const&) override { Add("Enter"); }
    void OnMouseExit(Point const&) override { Add("Exit"); }
    void OnKeyDown(std::uint32_t key, bool repeat) override
    {
        Add("Key(" + std::to_string(key) + (repeat ? ",repeat)" : ")"));
    }
    void OnChar(std::uint32_t character, bool) override { Add("Char(" + std::to_string(character) + ")"); }
    void OnFocusLost() override { Add("FocusLost"); }
    void Draw(Rect const& clip) override
    {
        Add("Draw");
        // Fills just the clip it is given, with a colour that the test of exposed parts reads back
        // from the screen.
        FillRect(clip, 0xF800, true, Ravo::Omk::kRasterOpCopy);
    }

private:
    static std::string Where(Point const& point) { return std::to_string(point.x) + "," + std::to_string(point.y); }
    void Add(std::string const& what) { Log().push_back(std::string(GetName().CStr()) + ":" + what); }
};

Messenger* CreateLoggingControl(String const& name, Messenger* parent, Script* script)
{
    // The control is owned here until Init succeeds, so a failed Init destroys it and gives null;
    // on success the caller receives the raw pointer.
    auto control = std::make_unique<LoggingControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}

// Registers the class during static initialization, so a section with Class = LoggingControl can
// be made by the time a test starts the application.
ClassRegistrar const s_logging(String("LoggingControl"), &CreateLoggingControl);

// The real viewport's screen, its window's input looked at in the viewport's queue.
class MessengerViewportTest : public ScreenTest {
protected:
    MessengerViewportTest() { Log().clear(); }

    // Takes the viewport lines first, as each test gives them, while StartScreen takes them last;
    // swapping the arguments would still compile.
    bool StartWith(std::string const& viewportLines, std::string const& startLines = {},
                   std::string const& moreSections = {})
    {
        return StartScreen(startLines, moreSections, viewportLines);
    }
};

constexpr char const* kViewport = ScreenTest::kViewportLines;

// Leaves the type at its default, which is what a queued move has. The helpers below likewise
// leave unnamed fields at their defaults, so a comparison covers these too.
Event Move(int x, int y)
{
    Event event;
    event.x = x;
    event.y = y;
    return event;
}

// Button 0 is the left one and 2 the middle one.
Event Button(int x, int y, std::uint32_t button, bool pressed)
{
    Event event;
    event.type = Event::kButton;
    event.x = x;
    event.y = y;
    event.button = button;
    event.pressed = pressed;
    return event;
}

Event Key(std::uint32_t key, bool pressed, bool repeat)
{
    Event event;
    event.type = Event::kKey;
    event.key = key;
    event.pressed = pressed;
    event.repeat = repeat;
    return event;
}

Event Char(std::uint8_t character)
{
    Event event;
    event.type = Event::kCharacter;
    event.character = character;
    return event;
}

Event Focus(bool lost)
{
    Event event;
    event.type = Event::kFocus;
    event.focusLost = lost;
    return event;
}

TEST_F(MessengerViewportTest, TheViewportKeyMakesTheScreenOfTheWindow)
{
    ASSERT_TRUE(StartWith(kViewport));
    MessengerViewport& viewport = Viewport();
    EXPECT_EQ(viewport.GetClassName(), "Viewport");
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(viewport.GetRootControl()->GetScreenRect(), Rect(0, 0, 640, 480));
    EXPECT_TRUE(viewport.GetScreenGraphic().IsOpen());
    EXPECT_TRUE(viewport.GetBackGraphic().IsOpen());
    // The config has no Cursor line here; the test that needs a pointer adds one.
    EXPECT_FALSE(viewport.HasCursor());
    EXPECT_TRUE(Stop());
}

// A null depthKey leaves the Depth line out. The modes are those the display offers. An attempts
// list ends with the depth that worked, where code 5 is 16 bits, 6 is 24 and 7 is 32.
struct DepthCase {
    char const* name;
    char const* depthKey;
    char const* desktop;
    char const* modes;
    // The depth codes tried; empty when the start fails.
    std::vector<std::uint32_t> attempts;
};

void PrintTo(DepthCase const& row, std::ostream* out)
{
    *out << row.name;
}

class DepthTest : public MessengerViewportTest, public testing::WithParamInterface<DepthCase> {
};

TEST_P(DepthTest, TheFullScreenTriesTheDepthsInTheOrderOfThePreference)
{
    DepthCase const& row = GetParam();
    m_drives.AddSetting("[display]");
    m_drives.AddSetting(std::string("desktop = ") + row.desktop);
    m_drives.AddSetting(std::string("modes = ") + row.modes);
    Apply();
    ASSERT_TRUE(InstalledTitle(m_c).Install());
    std::string lines = std::string(kViewport) + "Fullscreen = 1\r\n";
    if (row.depthKey != nullptr)
        lines += std::string("Depth = ") + row.depthKey + "\r\n";
    WriteConfig({}, {}, lines);
    // A start that fails is seen by Run's exit code 2; there is no viewport whose attempts could
    // be read.
    if (row.attempts.empty()) {
        EXPECT_EQ(Run(), 2);
        return;
    }
    ASSERT_TRUE(Start());
    BasicVector<std::uint32_t> const& attempts = Viewport().GetDepthAttempts();
    EXPECT_EQ(std::vector<std::uint32_t>(attempts.begin(), attempts.end()), row.attempts);
    EXPECT_TRUE(Stop());
}

// Without a key the 16-bit desktop gives 5 first, repeated once, then 6 and 7, where the one
// 32-bit mode fits. "8, Quality" goes down from 32 bits instead: 7, 7, 6, 5. "8, Fast" starts at 5
// although the desktop has 32 bits, so the desktop does not decide there. With 24 the first try
// succeeds and nothing is repeated. 15 fails the start even though a 16-bit mode of the right size
// exists.
INSTANTIATE_TEST_SUITE_P(Depths, DepthTest,
    testing::Values(
        // The first retry repeats the first depth; below 16 bits the preference decides.
        DepthCase { "NoKeyOn16Bits", nullptr, "1024x768x16", "640x480x32", { 5, 5, 6, 7 } },
        DepthCase { "EightQuality", "8, Quality", "1024x768x32", "640x480x16", { 7, 7, 6, 5 } },
        DepthCase { "ZeroIsTheDesktops", "0", "1024x768x16", "640x480x24", { 5, 5, 6 } },
        DepthCase { "AnUnknownWordKeepsPerformance", "8, Fast", "1024x768x32", "640x480x24", { 5, 5, 6 } },
        DepthCase { "TheFirstDepthTaken", "24", "1024x768x16", "640x480x16 640x480x24", { 6 } },
        DepthCase { "FifteenIsNoDepth", "15", "1024x768x16", "640x480x16", {} },
        DepthCase { "NoModeOfTheSize", nullptr, "1024x768x16", "800x600x16 800x600x32", {} }),
    [](testing::TestParamInfo<DepthCase> const& info) { return std::string(info.param.name); });

// The virtual-key codes of the keys the controls see, with their DirectInput numbers.
struct KeyRow {
    unsigned virtualKey;
    unsigned key;
};

// The first row is the A key, 0x41, with number 0x1E; a control's key hook logs it as 30.
constexpr KeyRow kKeys[] = {
    { 0x41, 0x1E }, { 0x42, 0x30 }, { 0x43, 0x2E }, { 0x44, 0x20 }, { 0x45, 0x12 }, { 0x46, 0x21 }, { 0x47, 0x22 },
    { 0x48, 0x23 }, { 0x49, 0x17 }, { 0x4A, 0x24 }, { 0x4B, 0x25 }, { 0x4C, 0x26 }, { 0x4D, 0x32 }, { 0x4E, 0x31 },
    { 0x4F, 0x18 }, { 0x50, 0x19 }, { 0x51, 0x10 }, { 0x52, 0x13 }, { 0x53, 0x1F }, { 0x54, 0x14 }, { 0x55, 0x16 },
    { 0x56, 0x2F }, { 0x57, 0x11 }, { 0x58, 0x2D }, { 0x59, 0x15 }, { 0x5A, 0x2C },
    { 0x31, 0x02 }, { 0x32, 0x03 }, { 0x33, 0x04 }, { 0x34, 0x05 }, { 0x35, 0x06 }, { 0x36, 0x07 }, { 0x37, 0x08 },
    { 0x38, 0x09 }, { 0x39, 0x0A }, { 0x30, 0x0B },
    { 0x70, 0x3B }, { 0x71, 0x3C }, { 0x72, 0x3D }, { 0x73, 0x3E }, { 0x74, 0x3F }, { 0x75, 0x40 }, { 0x76, 0x41 },
    { 0x77, 0x42 }, { 0x78, 0x43 }, { 0x79, 0x44 }, { 0x7A, 0x57 }, { 0x7B, 0x58 },
    { 0x60, 0x52 }, { 0x61, 0x4F }, { 0x62, 0x50 }, { 0x63, 0x51 }, { 0x64, 0x4B }, { 0x65, 0x4C }, { 0x66, 0x4D },
    { 0x67, 0x47 }, { 0x68, 0x48 }, { 0x69, 0x49 },
    { 0x6A, 0x37 }, { 0x6B, 0x4E }, { 0x6D, 0x4A }, { 0x6E, 0x53 }, { 0x6F, 0xB5 },
    { 0x08, 0x0E }, { 0x09, 0x0F }, { 0x0D, 0x1C }, { 0x1B, 0x01 }, { 0x20, 0x39 },
    { 0x10, 0x2A }, { 0x11, 0x1D },
    { 0x23, 0xCF }, { 0x24, 0xC7 }, { 0x25, 0xCB }, { 0x26, 0xC8 }, { 0x27, 0xCD }, { 0x28, 0xD0 }, { 0x2D, 0xD2 },
    { 0x2E, 0xD3 },
    { 0x5B, 0xDB }, { 0x5C, 0xDC }, { 0x5D, 0xDD },
    { 0x90, 0x45 }, { 0x91, 0x46 },
    { 0x15, 0x70 }, { 0x19, 0x94 }, { 0x1C, 0x79 }, { 0x1D, 0x7B },
};

TEST(KeyTableTest, EveryVirtualKeyHasItsNumberAndNoOtherKeyHasOne)
{
    static_assert(std::size(kKeys) == 87);
    // Zero stands for a key without a number, so one loop over all 256 codes checks the listed
    // keys and the absence of the others.
    std::vector<unsigned> expected(256, 0);
    for (KeyRow const& row : kKeys)
        expected[row.virtualKey] = row.key;
    for (unsigned virtualKey = 0; virtualKey < 256; ++virtualKey)
        EXPECT_EQ(DirectInputKeyFromVirtualKey(virtualKey), expected[virtualKey]) << "virtual key " << virtualKey;
    // 0x141 is 0x41 with a higher bit set. A lookup that kept just the low byte would answer with
    // the number of A.
    EXPECT_EQ(DirectInputKeyFromVirtualKey(0x141), 0u);
}

TEST_F(MessengerViewportTest, WindowInputIsQueuedAsEventsInOrder)
{
    ASSERT_TRUE(StartWith(kViewport));
    Pass();
    // Queued and Update clear away what the start and the first pass left, so the list below holds
    // this test's input alone.
    Queued();
    Viewport().Update();
    ASSERT_TRUE(Queued().empty());

    plat::test::MouseMove(Window(), 10, 20);
    // The 2 makes this a double click, yet one press and one release are expected for it.
    plat::test::MouseButton(Window(), kLeft, true, 2);
    plat::test::MouseButton(Window(), kLeft, false);
    // Alt and Page Up are not mapped: neither press nor release.
    plat::test::Key(VK_MENU, true);
    plat::test::Key(VK_MENU, false);
    plat::test::Key(VK_PRIOR, true);
    plat::test::Key(VK_PRIOR, false);
    plat::test::Key('A', true);
    plat::test::Key('A', true, true);
    plat::test::Key('A', false);
    // Above 0x7F, so the character must arrive as the unsigned value 0xE9 and not as a negative
    // one.
    plat::test::Text("\xE9");
    plat::test::Focus(Window(), false);
    plat::test::Focus(Window(), true);
    std::vector<Event> const queued = Queued();
    // A double click is a plain press: the window's class takes no double clicks.
    std::vector<Event> const expected { Move(10, 20), Button(10, 20, 0, true), Button(10, 20, 0, false),
        Key(0x1E, true, false), Key(0x1E, true, true), Key(0x1E, false, false), Char(0xE9), Focus(true),
        Focus(false) };
    // Drops the characters that come with the A key presses but keeps 0xE9, which was sent as
    // text.
    std::vector<Event> withoutCharacters;
    for (Event const& event : queued) {
        // The layer's own key-down character for 'A' comes with its key.
        if (event.type != Event::kCharacter || event.character == 0xE9)
            withoutCharacters.push_back(event);
    }
    EXPECT_EQ(withoutCharacters, expected);

    Viewport().Update();
    EXPECT_TRUE(Viewport().GetEvents().empty());
    EXPECT_TRUE(Stop());
}

TEST_F(MessengerViewportTest, TheMouseStaysCapturedUntilTheLastButtonIsReleased)
{
    ASSERT_TRUE(StartWith(kViewport));
    Pass();
    plat::test::MouseMove(Window(), 5, 5);
    plat::test::MouseButton(Window(), kLeft, true);
    Pump();
    EXPECT_TRUE(plat::test::MouseCaptured());
    plat::test::MouseButton(Window(), kRight, true);
    // The left button took the capture, but letting it go does not end it while the right one is
    // still down.
    plat::test::MouseButton(Window(), kLeft, false);
    Pump();
    EXPECT_TRUE(plat::test::MouseCaptured());
    plat::test::MouseButton(Window(), kRight, false);
    Pump();
    EXPECT_FALSE(plat::test::MouseCaptured());
    EXPECT_TRUE(Stop());
}

TEST_F(MessengerViewportTest, ALostCaptureReleasesTheHeldButtonsLeftFirst)
{
    ASSERT_TRUE(StartWith(kViewport));
    Pass();
    Queued();
    Viewport().Update();
    plat::test::MouseMove(Window(), 5, 5);
    plat::test::MouseButton(Window(), kMiddle, true);
    plat::test::MouseButton(Window(), kLeft, true);
    Queued();
    Viewport().Update();
    // Takes the capture away while two buttons are held, so no real release will reach the window.
    // The viewport makes the releases up at -1, -1, a place outside the window, in button order:
    // left before middle, though the middle one was pressed first.
    ReleaseCapture();
    std::vector<Event> const queued = Queued();
    EXPECT_EQ(queued, (std::vector<Event> { Button(-1, -1, 0, false), Button(-1, -1, 2, false) }));
    EXPECT_FALSE(plat::test::MouseCaptured());
    EXPECT_TRUE(Stop());
}

// Back fills the screen and has Inner as its child; Front lies apart from Inner and over Back. The
// sections alone put nothing on the screen: the start state's Control lines name Back and Front,
// and Inner comes with Back.
constexpr char kTwoBoxes[] = "[Back]\r\nClass = LoggingControl\r\nPosition = 0, 0\r\nSize = 640, 480\r\n"
                             "Control = Inner\r\n\r\n"
                             "[Inner]\r\nClass = LoggingControl\r\nPosition = 100, 100\r\nSize = 50, 50\r\n\r\n"
                             "[Front]\r\nClass = LoggingControl\r\nPosition = 300, 300\r\nSize = 50, 50\r\n\r\n";

std::vector<std::string> Names(NavigationState& state)
{
    std::vector<std::string> names;
    for (Control* control : state.GetControls())
        names.emplace_back(control->GetName().CStr());
    return names;
}

// Lists direct children from the bottom of the stack to the top, so a control named before another
// lies behind it.
std::vector<std::string> ChildNames(GraphicalControl* parent)
{
    std::vector<std::string> names;
    for (GraphicalControl* child = parent->GetFirstChild(); child != nullptr; child = child->GetNextSibling())
        names.emplace_back(child->GetName().CStr());
    return names;
}

TEST_F(MessengerViewportTest, AScreensControlsAreMadeParentsFirstAndStackedInFileOrder)
{
    ASSERT_TRUE(StartWith(kViewport, "Control = Back\r\nControl = Front\r\n", kTwoBoxes));
    Pass();
    GraphicalControl* const root = Viewport().GetRootControl();
    EXPECT_EQ(ChildNames(root), (std::vector<std::string> { "Back", "Front" }));
    // A control has two parents: its place on the screen is under the root control, while
    // GetParent leads to the navigation state that made it. The state's list is flat and includes
    // the nested Inner; the root's children do not.
    auto* const state = dynamic_cast<NavigationState*>(Viewport().GetRootControl()->GetFirstChild()->GetParent());
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(Names(*state), (std::vector<std::string> { "Back", "Inner", "Front" }));
    EXPECT_EQ(ChildNames(root->GetFirstChild()), (std::vector<std::string> { "Inner" }));
    EXPECT_TRUE(Stop());
}

TEST_F(MessengerViewportTest, ASecondTextPutsTheControlDirectlyBehindThatSibling)
{
    // "back" in small letters still finds Back. Front is made second but ends up first among the
    // children, which is behind.
    ASSERT_TRUE(StartWith(kViewport, "Control = Back\r\nControl = Front, back\r\n", kTwoBoxes));
    Pass();
    EXPECT_EQ(ChildNames(Viewport().GetRootControl()), (std::vector<std::string> { "Front", "Back" }));
    EXPECT_TRUE(Stop());
}

TEST_F(MessengerViewportTest, AnUnknownSiblingPutsTheControlOnTop)
{
    ASSERT_TRUE(StartWith(kViewport, "Control = Back\r\nControl = Front, Nobody\r\n", kTwoBoxes));
    Pass();
    EXPECT_EQ(ChildNames(Viewport().GetRootControl()), (std::vector<std::string> { "Back", "Front" }));
    EXPECT_TRUE(Stop());
}

TEST_F(MessengerViewportTest, ANestedNameUsedTwiceOnAScreenFailsTheScreen)
{
    // Front is named by the screen itself and again inside Twice, so the second one clashes with a
    // control that already exists.
    std::string const sections = std::string(kTwoBoxes) + "[Twice]\r\nClass = LoggingControl\r\nControl = Front\r\n\r\n";
    // The start screen cannot be entered: the start fails after its box, and every control
    // made is taken down again.
    WriteConfig({}, "Control = Front\r\nControl = Twice\r\n", kViewport, sections);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(MessengerViewportTest, UpdateHandsTheEventsToTheControlUnderThePointer)
{
    ASSERT_TRUE(StartWith(kViewport, "Control = Back\r\nControl = Front\r\n", kTwoBoxes));
    Pass();
    Log().clear();
    plat::test::MouseMove(Window(), 310, 320);
    plat::test::MouseButton(Window(), kLeft, true);
    plat::test::Key('A', true);
    plat::test::MouseButton(Window(), kLeft, false);
    plat::test::Focus(Window(), false);
    Pass();
    // Back is left first because the pointer was over it after the first pass. The press at 310,
    // 320 is 10, 20 within Front. The key and the lost focus go to Front as well, the control that
    // took the press.
    EXPECT_EQ(InputLog(), (std::vector<std::string> { "Back:Exit", "Front:Enter", "Front:Down(10,20,0)", "Front:Key(30)",
                         "Front:Up(10,20,0)", "Front:FocusLost" }));

    // A pass without input hit-tests the pointer's place again: the control that moved away
    // is left, the one now under the pointer entered.
    Log().clear();
    // Front is the last child and so on top. At 400, 400 it no longer covers 310, 320, while Back
    // still does and Inner, which ends at 150, does not.
    Viewport().GetRootControl()->GetLastChild()->SetPosition(Point(400, 400));
    Pass();
    EXPECT_EQ(InputLog(), (std::vector<std::string> { "Front:Exit", "Back:Enter" }));
    EXPECT_TRUE(Stop());
}

TEST_F(MessengerViewportTest, ThePointerKeepsItsPlaceWhenALostCaptureReleasesTheButtons)
{
    WriteCursorSheet();
    ASSERT_TRUE(StartWith(std::string(kViewport) + "Cursor = Pointer.bmp\r\n", "Control = Front\r\n", kTwoBoxes));
    Pass();
    plat::test::MouseMove(Window(), 310, 320);
    plat::test::MouseButton(Window(), kLeft, true);
    Pass();
    Log().clear();
    // The release made up for the lost capture lies at -1, -1, which is -301, -301 within Front.
    // This place serves the release alone and must not move the pointer.
    ReleaseCapture();
    Pass();
    // The control that took the press gets its release outside itself.
    EXPECT_EQ(InputLog(), (std::vector<std::string> { "Front:Exit", "Front:Up(-301,-301,0)" }));
    Rect covered;
    // The pass has already drawn the cursor, so it is taken back before it is drawn again to learn
    // the area it covers. That area must still hold 310, 320, where the mouse was last moved.
    Viewport().RestoreCursor();
    Viewport().DrawCursor(covered);
    EXPECT_TRUE(covered.left <= 310 && 310 < covered.right && covered.top <= 320 && 320 < covered.bottom);
    EXPECT_TRUE(Stop());
}

TEST_F(MessengerViewportTest, AnExposedPartIsCopiedFromTheBackGraphicWithoutDrawingAnyControl)
{
    ASSERT_TRUE(StartWith(kViewport, "Control = Front\r\n", kTwoBoxes));
    Pass();
    Pass();
    Ravo::Omk::Graphic& screen = Viewport().GetScreenGraphic();
    Rect const damaged(290, 290, 360, 360);
    // Painted straight onto the screen graphic, so the back graphic keeps the right picture. The
    // area reaches 10 pixels beyond Front on each side and so spoils part of the background too.
    ASSERT_TRUE(screen.DrawRectangle(&damaged, 0x001F, true, Ravo::Omk::kRasterOpCopy));
    Log().clear();
    // Marks the whole window as needing a repaint, without erasing it first.
    ASSERT_TRUE(InvalidateRect(Window(), nullptr, FALSE));
    // Handles the window's messages without running a frame, so a Draw in the log could come from
    // nothing but the repaint itself.
    Pump();
    EXPECT_TRUE(Log().empty());
    for (Point const point : { Point(290, 290), Point(310, 320), Point(359, 359), Point(0, 0) }) {
        Point const at = point;
        EXPECT_EQ(screen.Pixel(&at), Viewport().GetBackGraphic().Pixel(&at)) << testing::PrintToString(at);
    }
    Point const inFront(310, 320);
    // This is the colour LoggingControl fills with, so the match above cannot come from two
    // pictures that are equally wrong.
    EXPECT_EQ(screen.Pixel(&inFront), 0xF800u);
    EXPECT_TRUE(Stop());
}

TEST_F(MessengerViewportTest, ClosingTheWindowKeepsItAndAsksTheProgramToQuit)
{
    ASSERT_TRUE(StartWith(kViewport));
    Pass();
    HWND const window = Window();
    plat::test::RequestClose(window);
    Pass();
    // The default handling of a close message would destroy the window. Here it lives on after the
    // pass, and the request is merely noted for the program, with no box shown.
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(m_application->IsQuitRequested());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Stop());
}

}
