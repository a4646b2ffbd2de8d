/*
 * Tests the manager that paints a tree of controls and routes mouse, key and focus events to them.
 * A test adds solid-coloured controls through the fixture, triggers a paint, an invalidation or an
 * input event, and then reads the shared log of draws and hooks, the dirty region or the picture.
 * Painted pictures are compared with a painter's model that the fixture works out separately.
 * Adding controls already logs hooks and dirties the screen, so most tests paint and empty the log
 * before the step they examine. The last test mixes these operations at random and checks the
 * rules after each step.
 */
#include "tests/app/display/ControlTreeFixture.h"

#include "engine/MessengerError.h"

#include <algorithm>
#include <functional>
#include <random>

using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::Region;

namespace {

// Copies the rectangles in the region's own order, so comparing two lists checks how the area is
// split as well as what it covers.
std::vector<Rect> Rects(Region const& region)
{
    return std::vector<Rect>(region.begin(), region.end());
}

std::string RectText(Rect const& rect)
{
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + ","
        + std::to_string(rect.bottom) + ")";
}

// Keeps the draw calls in the order they were logged and drops the hooks between them.
std::vector<std::string> Draws(std::vector<std::string> const& log)
{
    std::vector<std::string> draws;
    std::copy_if(log.begin(), log.end(), std::back_inserter(draws),
        [](std::string const& line) { return line.find(":Draw(") != std::string::npos; });
    return draws;
}

}

// Each scene is built on an empty screen, painted whole, and compared with the draw calls
// it must make and with a painter's model. The claim runs front to back and the records are
// drawn from the last to the first, so a control's rectangles come in reverse region order.
struct Scene {
    char const* name;
    // Runs on the test's own fixture, with just the root in the tree.
    std::function<void(ControlTreeTest&)> build;
    std::vector<std::string> draws;
};

// GoogleTest finds this by argument lookup and prints the name instead of the bytes of the row; it
// has to stay in the namespace of Scene for that.
void PrintTo(Scene const& row, std::ostream* out)
{
    *out << row.name;
}

class PaintedScenes : public ControlTreeTest, public ::testing::WithParamInterface<Scene> {};

TEST_P(PaintedScenes, DrawBackToFrontWithEveryPixelAsThePaintersModel)
{
    GetParam().build(*this);
    // Throws away the hooks logged while the scene was built.
    TakeLog();
    m_manager->Invalidate(nullptr);
    // The bounds are the whole screen because everything was invalidated, however little of it the
    // controls cover.
    EXPECT_EQ(Paint(), Rect(0, 0, kWidth, kHeight));
    EXPECT_EQ(Draws(TakeLog()), GetParam().draws);
    EXPECT_TRUE(PictureIsTheModel(0));
    EXPECT_TRUE(m_manager->GetDirtyRegion().IsEmpty());
    // The paint target is set only while painting; a pointer kept longer could outlive the
    // picture.
    EXPECT_EQ(m_manager->GetPaintTarget(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Scenes, PaintedScenes,
    ::testing::Values(
        Scene { "OpaqueOverOpaque",
            [](ControlTreeTest& t) {
                // Front takes (16, 16)-(32, 32) out of Back. The region keeps the top band (0,
                // 0)-(32, 16) and then (0, 16)-(16, 32), and drawing reverses them. Draw
                // rectangles are in the control's own coordinates, so Front starts at (0, 0).
                t.Add("Back", Rect(0, 0, 32, 32), 0x111111);
                t.Add("Front", Rect(16, 16, 48, 40), 0x222222);
            },
            { "Back:Draw(0,16,16,32)", "Back:Draw(0,0,32,16)", "Front:Draw(0,0,32,24)" } },
        Scene { "OpaqueOverTransparent",
            [](ControlTreeTest& t) {
                // Being transparent does not spare Glass from being cut: the opaque Wall in front
                // splits it into the parts left and right of x 10 to 20.
                t.Add("Glass", Rect(0, 0, 40, 20), 0x333333)->SetTransparent(true);
                t.Add("Wall", Rect(10, 0, 20, 20), 0x444444);
            },
            { "Glass:Draw(20,0,40,20)", "Glass:Draw(0,0,10,20)", "Wall:Draw(0,0,10,20)" } },
        Scene { "TransparentOverOpaque",
            [](ControlTreeTest& t) {
                // Wall is drawn whole, since a transparent control in front claims nothing from
                // those behind it.
                t.Add("Wall", Rect(0, 0, 20, 20), 0x444444);
                t.Add("Glass", Rect(10, 10, 30, 30), 0x333333)->SetTransparent(true);
            },
            { "Wall:Draw(0,0,20,20)", "Glass:Draw(0,0,20,20)" } },
        Scene { "Nested",
            [](ControlTreeTest& t) {
                // Inner's rectangle counts from Box. It leaves four pieces of Box: the band above,
                // the left and right parts beside it, and the band below.
                SolidControl* const box = t.Add("Box", Rect(8, 8, 40, 40), 0x555555);
                t.Add("Inner", Rect(4, 4, 12, 12), 0x666666, box);
            },
            { "Box:Draw(0,12,32,32)", "Box:Draw(12,4,32,12)", "Box:Draw(0,4,4,12)", "Box:Draw(0,0,32,4)",
                "Inner:Draw(0,0,8,8)" } },
        Scene { "ChildPokingOutOfItsParent",
            [](ControlTreeTest& t) {
                SolidControl* const box = t.Add("Box", Rect(0, 0, 20, 20), 0x555555);
                // Reaches beyond Box in its lower right corner, so 10 by 10 of its 40 by 40 pixels
                // are drawn.
                t.Add("Wide", Rect(10, 10, 50, 50), 0x777777, box);
            },
            { "Box:Draw(0,10,10,20)", "Box:Draw(0,0,20,10)", "Wide:Draw(0,0,10,10)" } },
        Scene { "BroughtToTheFront",
            [](ControlTreeTest& t) {
                SolidControl* const a = t.Add("A", Rect(0, 0, 20, 20), 0x888888);
                t.Add("B", Rect(10, 0, 30, 20), 0x999999);
                // Null puts a control in front of its siblings. A then covers x 10 to 20 of the
                // screen, which is the left half of B.
                EXPECT_TRUE(a->Reorder(nullptr));
            },
            { "B:Draw(10,0,20,20)", "A:Draw(0,0,20,20)" } },
        Scene { "SentToTheBack",
            [](ControlTreeTest& t) {
                t.Add("A", Rect(0, 0, 20, 20), 0x888888);
                SolidControl* const b = t.Add("B", Rect(10, 0, 30, 20), 0x999999);
                // Passing the parent itself puts the control behind its siblings, which gives the
                // same draws as the scene before.
                EXPECT_TRUE(b->Reorder(t.Root()));
            },
            { "B:Draw(10,0,20,20)", "A:Draw(0,0,20,20)" } },
        Scene { "HiddenParent",
            [](ControlTreeTest& t) {
                SolidControl* const box = t.Add("Box", Rect(0, 0, 20, 20), 0x555555);
                t.Add("Inner", Rect(0, 0, 10, 10), 0x666666, box);
                t.Add("Other", Rect(20, 0, 30, 10), 0xAAAAAA);
                // Inner keeps its own visible setting but is not shown, because a shown control
                // needs shown ancestors.
                EXPECT_TRUE(box->SetVisible(false));
            },
            { "Other:Draw(0,0,10,10)" } },
        Scene { "TransparentContainer",
            [](ControlTreeTest& t) {
                SolidControl* const glass = t.Add("Glass", Rect(0, 0, 30, 30), 0x333333);
                glass->SetTransparent(true);
                t.Add("Wall", Rect(0, 20, 30, 30), 0x444444, glass);
                // The last argument places Back behind Glass although it is added later. Back
                // shows through the glass down to y 20, where the opaque child Wall starts and
                // cuts both Glass and Back.
                t.Add("Back", Rect(0, 0, 10, 30), 0x111111, nullptr, t.Root());
            },
            { "Back:Draw(0,0,10,20)", "Glass:Draw(0,0,30,20)", "Wall:Draw(0,0,30,10)" } }),
    [](::testing::TestParamInfo<Scene> const& info) { return std::string(info.param.name); });

TEST_F(ControlTreeTest, PaintWithNothingDirtyDrawsNothingAndReportsZeroBounds)
{
    Add("A", Rect(0, 0, 10, 10), 0x123456);
    // Uses up the dirty area that adding the control left, so the second paint has nothing to do.
    Paint();
    TakeLog();
    m_target->ClearCalls();
    EXPECT_EQ(Paint(), Rect());
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_TRUE(m_target->Calls().empty());
}

TEST_F(ControlTreeTest, PaintRestoresTheTargetsClipRectangle)
{
    Add("A", Rect(0, 0, 10, 10), 0x123456);
    Rect const clip(1, 2, 30, 40);
    // Set while the new control is still dirty, so the paint has real work to do and must put the
    // caller's clip back afterwards.
    m_picture.ClipRect(&clip);
    Paint();
    ASSERT_NE(m_picture.ClipRect(), nullptr);
    EXPECT_EQ(*m_picture.ClipRect(), clip);
}

// Invalidating the control "Target" (10,10)-(30,30) with another control in front of it.
struct Covering {
    char const* name;
    Rect front;
    bool transparent;
    // The state of the control in front; only one that is both shown and opaque may hold back an
    // invalidation.
    bool shown;
    std::vector<Rect> dirty;
};

void PrintTo(Covering const& row, std::ostream* out)
{
    *out << row.name;
}

class InvalidationBehindASibling : public ControlTreeTest, public ::testing::WithParamInterface<Covering> {};

TEST_P(InvalidationBehindASibling, AddsOnlyWhatIsNotCoveredByOpaqueShownControlsInFront)
{
    SolidControl* const target = Add("Target", Rect(10, 10, 30, 30), 0x111111);
    SolidControl* const front = Add("Front", GetParam().front, 0x222222);
    front->SetTransparent(GetParam().transparent);
    front->SetVisible(GetParam().shown);
    // Empties the dirty region that building the tree filled, so what is left below comes from the
    // one call to Invalidate.
    Paint();
    target->Invalidate();
    EXPECT_EQ(Rects(m_manager->GetDirtyRegion()), GetParam().dirty);
}

// The front control is taken out of Target's (10, 10)-(30, 30), top band first, then left, right
// and bottom. Right and bottom edges are exclusive, so a control starting at (30, 30) takes
// nothing, and a fully covered target leaves the region empty.
INSTANTIATE_TEST_SUITE_P(Table, InvalidationBehindASibling,
    ::testing::Values(Covering { "CoveredByAnOpaqueOne", Rect(0, 0, 40, 40), false, true, {} },
        Covering { "CoveredByATransparentOne", Rect(0, 0, 40, 40), true, true, { Rect(10, 10, 30, 30) } },
        Covering { "CoveredByAHiddenOne", Rect(0, 0, 40, 40), false, false, { Rect(10, 10, 30, 30) } },
        Covering { "LeftHalfCovered", Rect(0, 0, 20, 40), false, true, { Rect(20, 10, 30, 30) } },
        Covering { "MiddleCovered", Rect(15, 15, 25, 25), false, true,
            { Rect(10, 10, 30, 15), Rect(10, 15, 15, 25), Rect(25, 15, 30, 25), Rect(10, 25, 30, 30) } },
        Covering { "NotTouching", Rect(30, 30, 40, 40), false, true, { Rect(10, 10, 30, 30) } }),
    [](::testing::TestParamInfo<Covering> const& info) { return std::string(info.param.name); });

TEST_F(ControlTreeTest, InvalidationSubtractsTheSiblingsInFrontOfEveryAncestorAndClipsToThem)
{
    SolidControl* const box = Add("Box", Rect(0, 0, 30, 30), 0x111111);
    SolidControl* const inner = Add("Inner", Rect(10, 10, 40, 40), 0x222222, box);
    Add("Lid", Rect(0, 0, 20, 30), 0x333333);
    Paint();
    inner->Invalidate();
    // Inner is cut to Box, giving (10, 10)-(30, 30), and Lid, a sibling of Box and not of Inner,
    // takes everything left of x 20.
    EXPECT_EQ(Rects(m_manager->GetDirtyRegion()), std::vector<Rect> { Rect(20, 10, 30, 30) });
    Paint();
    // In Inner's coordinates; on the screen it is (10, 10)-(15, 15), wholly under Lid.
    Rect const part(0, 0, 5, 5);
    inner->Invalidate(&part);
    EXPECT_TRUE(m_manager->GetDirtyRegion().IsEmpty());
}

// Mouse and focus: each row runs its steps on two controls side by side, "A" (0,0)-(20,20)
// and "B" (20,0)-(40,20), and expects the hooks they receive.
struct InputCase {
    char const* name;
    // Starts with both controls painted, no focus, and an empty log.
    std::function<void(ControlTreeTest&)> steps;
    std::vector<std::string> hooks;
};

void PrintTo(InputCase const& row, std::ostream* out)
{
    *out << row.name;
}

class InputRouting : public ControlTreeTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(InputRouting, GivesTheHooksInOrder)
{
    Add("A", Rect(0, 0, 20, 20), 0x111111);
    Add("B", Rect(20, 0, 40, 20), 0x222222);
    Paint();
    TakeLog();
    GetParam().steps(*this);
    std::vector<std::string> hooks;
    // Draws are left out, so a row lists hooks alone and does not depend on when a repaint
    // happens.
    for (std::string const& line : TakeLog())
        if (line.find(":Draw(") == std::string::npos)
            hooks.push_back(line);
    EXPECT_EQ(hooks, GetParam().hooks);
}

INSTANTIATE_TEST_SUITE_P(Table, InputRouting,
    ::testing::Values(
        InputCase { "PressOverADisabledControl",
            [](ControlTreeTest& t) {
                t["A"]->SetEnable(false);
                // Drops the hooks of disabling, which are not the point of this row. A disabled
                // control still gets Enter, but neither the press and release nor the focus.
                t.TakeLog();
                t.m_manager->MouseButton(Point(5, 5), 0, true, false);
                t.m_manager->MouseButton(Point(5, 5), 0, false, false);
            },
            { "A:Enter(5,5)" } },
        InputCase { "PressMovesTheFocus",
            [](ControlTreeTest& t) {
                EXPECT_TRUE(t["A"]->RequestFocus());
                t.TakeLog();
                // Screen x 25 is 5 inside B. The old focus control hears of its loss before the
                // new one gains, and the press itself comes last, when B already has the focus.
                t.m_manager->MouseButton(Point(25, 5), 0, true, false);
            },
            { "B:Enter(5,5)", "A:FocusLost", "A:Changed", "B:FocusGained(mouse)", "B:Changed", "B:Down(5,5)0" } },
        InputCase { "DragOffAndRelease",
            [](ControlTreeTest& t) {
                t.m_manager->MouseButton(Point(5, 5), 0, true, false);
                // With the button held, the mouse stays with A: it gets one Exit, in its own
                // coordinates even though they lie outside it, and the next move tells it nothing.
                // B gets no Enter until the button is up, at 26 - 20 = 6.
                t.m_manager->MouseMoved(Point(25, 5));
                t.m_manager->MouseMoved(Point(26, 5));
                t.m_manager->MouseButton(Point(26, 5), 0, false, false);
                t.m_manager->MouseMoved(Point(26, 5));
            },
            { "A:Enter(5,5)", "A:FocusGained(mouse)", "A:Changed", "A:Down(5,5)0", "A:Exit(25,5)", "A:Up(26,5)0",
                "B:Enter(6,5)" } },
        InputCase { "DragOffAndBackIn",
            [](ControlTreeTest& t) {
                t.m_manager->MouseButton(Point(5, 5), 1, true, false);
                t.m_manager->MouseMoved(Point(25, 5));
                // Coming back while the button is held enters A again, and the release then goes
                // to it as usual.
                t.m_manager->MouseMoved(Point(6, 5));
                t.m_manager->MouseButton(Point(6, 5), 1, false, false);
            },
            { "A:Enter(5,5)", "A:FocusGained(mouse)", "A:Changed", "A:Down(5,5)1", "A:Exit(25,5)", "A:Enter(6,5)",
                "A:Up(6,5)1" } },
        InputCase { "HidingTheControlUnderThePointer",
            [](ControlTreeTest& t) {
                t.m_manager->MouseMoved(Point(5, 5));
                // The pointer has not moved, so Exit carries its last position; it comes before
                // Hidden.
                t["A"]->SetVisible(false);
            },
            { "A:Enter(5,5)", "A:Exit(5,5)", "A:Hidden", "A:Changed" } },
        InputCase { "DisablingTheControlUnderThePointer",
            [](ControlTreeTest& t) {
                t.m_manager->MouseMoved(Point(5, 5));
                t["A"]->SetEnable(false);
                // No second Enter and no Exit: a disabled control stays the one under the pointer,
                // unlike a hidden one.
                t.m_manager->MouseMoved(Point(6, 5));
            },
            { "A:Enter(5,5)", "A:Disabled", "A:Changed" } },
        InputCase { "HidingTheFocusControl",
            [](ControlTreeTest& t) {
                EXPECT_TRUE(t["B"]->RequestFocus());
                // The focus goes before the control is hidden, so FocusLost precedes Hidden.
                t["B"]->SetVisible(false);
            },
            { "B:FocusGained", "B:Changed", "B:FocusLost", "B:Hidden", "B:Changed" } },
        InputCase { "KeysAndCharactersGoToTheFocusControl",
            [](ControlTreeTest& t) {
                // Nobody has the focus yet, so this key reaches no control and leaves no line; 97
                // further down is the code of 'a'.
                t.m_manager->KeyEvent(30, true, false);
                EXPECT_TRUE(t["B"]->RequestFocus());
                t.m_manager->KeyEvent(30, true, false);
                t.m_manager->CharEvent('a', false);
                t.m_manager->KeyEvent(30, false, false);
            },
            { "B:FocusGained", "B:Changed", "B:KeyDown30", "B:Char97", "B:KeyUp30" } },
        InputCase { "AReleaseAfterTheFocusMovedReachesNobody",
            [](ControlTreeTest& t) {
                t.m_manager->MouseButton(Point(5, 5), 0, true, false);
                // Taking the focus away in the middle of a press ends it for A, and B does not get
                // the release either, as it never got the press.
                EXPECT_TRUE(t["B"]->RequestFocus());
                t.m_manager->MouseButton(Point(5, 5), 0, false, false);
            },
            { "A:Enter(5,5)", "A:FocusGained(mouse)", "A:Changed", "A:Down(5,5)0", "A:FocusLost", "A:Changed",
                "B:FocusGained", "B:Changed" } }),
    [](::testing::TestParamInfo<InputCase> const& info) { return std::string(info.param.name); });

TEST_F(ControlTreeTest, FocusIsRefusedForForeignHiddenAndDisabledControls)
{
    SolidControl* const a = Add("A", Rect(0, 0, 10, 10), 0x111111);
    // Initialised but not attached, so it has no place in this manager's tree.
    SolidControl detached("Detached", m_screen.get(), nullptr, 0, log);
    ASSERT_TRUE(detached.Init());
    EXPECT_FALSE(m_manager->SetFocus(&detached));
    a->SetEnable(false);
    EXPECT_FALSE(a->RequestFocus());
    // Enabled again before it is hidden, so that the next refusal has hiding as its single cause.
    a->SetEnable(true);
    a->SetVisible(false);
    EXPECT_FALSE(a->RequestFocus());
    // One report for each of the three refusals.
    EXPECT_TRUE(m_services.TakeReports(
        { MessengerError::kGeneralFailure, MessengerError::kGeneralFailure, MessengerError::kGeneralFailure }));
    EXPECT_EQ(m_manager->GetFocusControl(), nullptr);
}

TEST_F(ControlTreeTest, DefaultMouseHooksTellTheMessengerParent)
{
    // Overrides no mouse hook, so the default ones run, which pass the event on as a message.
    struct Plain : GraphicalControl {
        using GraphicalControl::GraphicalControl;
        // Accepts any point it is asked about, which makes the control a target for the mouse.
        bool HitTest(Point const&) override { return true; }
    };
    auto* const plain = new Plain(Ravo::Omk::String("Plain"), m_screen.get(), nullptr);
    ASSERT_TRUE(plain->Init());
    ASSERT_TRUE(plain->Attach(Root(), nullptr));
    plain->SetSize(Point(10, 10));
    m_manager->MouseButton(Point(2, 2), 0, true, false);
    m_manager->MouseButton(Point(2, 2), 0, false, false);
    // Outside the control's 10 by 10 pixels, so it causes the Exit message.
    m_manager->MouseMoved(Point(20, 20));
    EXPECT_EQ(m_messages.handled, (std::vector<std::string> { "Screen Enter Plain", "Screen Pressed(0) Plain",
                                      "Screen Released(0) Plain", "Screen Exit Plain" }));
}

// Wide reaches to (40, 40) but Box ends at (20, 20), so (12, 12) finds Wide and (25, 25) finds
// nothing; the root is not an answer there. Points off the screen, such as x = -1 or x = kWidth,
// also give null.
TEST_F(ControlTreeTest, HitTestFindsTheTopmostShownControlInsideItsAncestors)
{
    SolidControl* const box = Add("Box", Rect(0, 0, 20, 20), 0x111111);
    SolidControl* const wide = Add("Wide", Rect(10, 10, 40, 40), 0x222222, box);
    SolidControl* const top = Add("Top", Rect(15, 0, 25, 5), 0x333333);
    EXPECT_EQ(m_manager->HitTest(Point(12, 12)), wide);
    EXPECT_EQ(m_manager->HitTest(Point(25, 25)), nullptr) << "outside the parent";
    EXPECT_EQ(m_manager->HitTest(Point(16, 2)), top);
    EXPECT_EQ(m_manager->HitTest(Point(5, 5)), box);
    EXPECT_EQ(m_manager->HitTest(Point(-1, 5)), nullptr);
    EXPECT_EQ(m_manager->HitTest(Point(kWidth, 5)), nullptr);
    // Hiding Top uncovers Box at the same point.
    top->SetVisible(false);
    EXPECT_EQ(m_manager->HitTest(Point(16, 2)), box);
    box->SetEnable(false);
    EXPECT_EQ(m_manager->HitTest(Point(5, 5)), box) << "enabling plays no part";
}

TEST_F(ControlTreeTest, DisplayChangeReloadsEveryControlAndRepaintsTheRoot)
{
    // Counts its reloads and can be told to fail.
    struct Reloading : SolidControl {
        using SolidControl::SolidControl;
        bool ReloadGraphics() override
        {
            ++reloads;
            return !fail;
        }
        int reloads = 0;
        bool fail = false;
    };
    auto make = [&](char const* name, GraphicalControl* parent) {
        auto* const control = new Reloading(name, m_screen.get(), nullptr, 0, log);
        EXPECT_TRUE(control->Init());
        EXPECT_TRUE(control->Attach(parent, nullptr));
        return control;
    };
    Reloading* const first = make("First", Root());
    Reloading* const child = make("Child", first);
    Reloading* const second = make("Second", Root());
    // One reload each, from Attach, before any change of the display.
    EXPECT_EQ(first->reloads + child->reloads + second->reloads, 3) << "joining a manager reloads";
    Paint();
    Ravo::Omk::PixelFormat format;
    format.SetFormat(Ravo::Omk::PixelFormat::kRGB565);
    EXPECT_TRUE(m_manager->DisplayChanged(format));
    EXPECT_EQ(m_manager->GetDisplayFormat().Id(), Ravo::Omk::PixelFormat::kRGB565);
    EXPECT_EQ(first->reloads + child->reloads + second->reloads, 6);
    // The new format makes the old picture useless, so the whole screen becomes dirty.
    EXPECT_EQ(Rects(m_manager->GetDirtyRegion()), std::vector<Rect> { Rect(0, 0, kWidth, kHeight) });
    Paint();
    // The reload goes through First, then fails at its Child and does not get to Second, whose
    // count stays at one from joining and one from the first change. The failed change leaves the
    // dirty region empty.
    child->fail = true;
    EXPECT_FALSE(m_manager->DisplayChanged(format));
    EXPECT_EQ(second->reloads, 2) << "the reload stops at the first failure";
    EXPECT_TRUE(m_manager->GetDirtyRegion().IsEmpty());
}

// A long run of random tree operations and input from a fixed seed: after each step the
// manager's invariants hold, and after each paint the picture is the painter's model, which
// shows that every change invalidated what it had to.
TEST_F(ControlTreeTest, RandomTreeOperationsKeepTheInvariantsAndThePicture)
{
    // Covers the screen from behind and is kept out of the list below, so the random steps cannot
    // move, hide or delete it.
    Add("Background", Rect(0, 0, kWidth, kHeight), 0x010101);
    // The seed fixes the sequence of numbers, so a failing step comes up again on the next run.
    std::mt19937 random(20261219);
    // Gives 0 to n - 1; n must be above 0.
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    std::vector<SolidControl*> controls;
    int made = 0;
    // Gives the root when the list is empty and otherwise about one time in five, so that the tree
    // grows both wide and deep.
    auto anyControl = [&]() -> GraphicalControl* {
        if (controls.empty() || pick(5) == 0)
            return Root();
        return controls[std::size_t(pick(int(controls.size())))];
    };
    // At least 1 and at most 30 pixels each way, so it has an area, and it starts as far as 8
    // pixels outside the left and top edges, which exercises the clipping.
    auto rect = [&] {
        int const x = pick(kWidth) - 8, y = pick(kHeight) - 8;
        return Rect(x, y, x + 1 + pick(30), y + 1 + pick(30));
    };

    // An ASSERT inside a lambda leaves just that lambda, so a failure here does not end the test;
    // the loop asks HasFatalFailure after each step for that reason.
    auto checkInvariants = [&](int step) {
        // A std::function, because a plain lambda has no name to call itself by.
        std::function<void(GraphicalControl*)> walk = [&](GraphicalControl* control) {
            for (GraphicalControl* child = control->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
                ASSERT_EQ(child->GetParentControl(), control);
                if (child->IsShown()) {
                    ASSERT_TRUE(control->IsShown()) << "step " << step << ": shown under a hidden parent";
                }
                // Both settings belong to the tree: a control can be shown or enabled only while
                // it has the manager.
                if (child->IsShown() || child->IsEnabled()) {
                    ASSERT_EQ(child->GetManager(), m_manager.get()) << "step " << step;
                }
                if (child->IsActive()) {
                    ASSERT_TRUE(control->IsActive()) << "step " << step;
                }
                walk(child);
            }
        };
        walk(Root());
        // The walk misses controls that are out of the tree, for example below a deleted parent,
        // so they are checked from the list: without a manager they must be neither shown, enabled
        // nor active.
        for (SolidControl* control : controls) {
            bool const inTree = control->GetManager() != nullptr;
            if (!inTree) {
                ASSERT_FALSE(control->IsShown() || control->IsEnabled() || control->IsActive()) << "step " << step;
            }
        }
        if (GraphicalControl* const focus = m_manager->GetFocusControl()) {
            ASSERT_TRUE(focus->IsShown() && focus->IsEnabled() && focus->IsFocused()) << "step " << step;
        }
        // Need not be enabled, since disabling the control under the pointer keeps it there;
        // hiding it must not.
        if (GraphicalControl* const rollover = m_manager->GetRolloverControl()) {
            ASSERT_TRUE(rollover->IsShown()) << "step " << step;
        }
        // However far a control pokes out, the dirty area stays on the screen.
        Rect const bounds = m_manager->GetDirtyRegion().GetBounds();
        if (!m_manager->GetDirtyRegion().IsEmpty()) {
            ASSERT_TRUE(bounds.left >= 0 && bounds.top >= 0 && bounds.right <= kWidth && bounds.bottom <= kHeight)
                << "step " << step << ": " << RectText(bounds);
        }
    };

    for (int step = 0; step < 3000; ++step) {
        // 12 and 13 are paints, and so are 1 and 3 when their extra condition does not hold, as
        // these fall through to the last branch.
        int const what = pick(14);
        GraphicalControl* const subject = controls.empty() ? nullptr : controls[std::size_t(pick(int(controls.size())))];
        // An empty list creates a control whatever was picked, so the branches below can use the
        // subject without a null test.
        if (what == 0 || subject == nullptr) {
            std::string const name = "C" + std::to_string(made++);
            // The counter has already moved on, so the first control gets 0x100001. The colours
            // differ from one another and from the background, so a wrong control shows in the
            // picture.
            auto* const control = new SolidControl(name.c_str(), m_screen.get(), nullptr, 0x100000u + unsigned(made), log);
            ASSERT_TRUE(control->Init());
            ASSERT_TRUE(control->Attach(anyControl(), nullptr));
            control->SetRectangle(rect());
            controls.push_back(control);
        } else if (what == 1 && controls.size() > 3) {
            // Taken off the list before it is deleted, so no later step can pick it. Its children
            // stay on the list and are used again, so deleting a control must detach them and not
            // delete them.
            controls.erase(std::find(controls.begin(), controls.end(), subject));
            delete subject;
        } else if (what == 2) {
            GraphicalControl* const parent = anyControl();
            bool cycle = false;
            // Starts at the new parent itself, so linking a control to itself counts as a cycle as
            // well as linking it below one of its descendants. Link must refuse exactly these.
            for (GraphicalControl const* up = parent; up != nullptr; up = up->GetParentControl())
                cycle = cycle || up == subject;
            bool const linked = subject->Link(parent, nullptr);
            ASSERT_EQ(linked, !cycle) << "step " << step;
        } else if (what == 3 && subject->GetParentControl() != nullptr) {
            // Null brings the subject to the front, and its parent sends it to the back.
            subject->Reorder(pick(2) == 0 ? nullptr : subject->GetParentControl());
        } else if (what == 4) {
            // Shown two times in three, so that enough of the tree stays visible to be worth
            // painting.
            subject->SetVisible(pick(3) != 0);
        } else if (what == 5) {
            subject->SetEnable(pick(3) != 0);
        } else if (what == 6) {
            subject->SetRectangle(rect());
        } else if (what == 7) {
            subject->SetTransparent(pick(4) == 0);
        } else if (what == 8) {
            // May be refused for a hidden, disabled or detached control, so the result is not
            // checked.
            subject->RequestFocus();
        } else if (what == 9) {
            subject->SetActive(pick(3) != 0);
        } else if (what == 10) {
            m_manager->MouseMoved(Point(pick(kWidth), pick(kHeight)));
        } else if (what == 11) {
            // Presses and releases are not paired, so the manager also meets a release without a
            // press and presses of several buttons at once.
            m_manager->MouseButton(Point(pick(kWidth), pick(kHeight)), unsigned(pick(3)), pick(2) == 0, false);
        } else {
            Paint();
            // Passes only if the steps since the last paint invalidated what they changed; an area
            // they missed would still show the old colours.
            ASSERT_TRUE(PictureIsTheModel(0)) << "step " << step;
        }
        // Nothing reads the log in this test, and without this it would grow over the 3000 steps.
        TakeLog();
        checkInvariants(step);
        if (HasFatalFailure())
            return;
    }
    // Refused focus requests and links may have left reports, which are expected here.
    m_services.ClearReports();
}
