/*
 * Builds small trees of controls on the fixture's screen and checks how script keys, text messages
 * and direct calls change their place and state. Two tables drive the parameterised tests, one for
 * keys read on attaching and one for messages, and single tests follow for tree moves, focus,
 * destruction, hit testing and drawing. A control with a script goes through Init and then Attach,
 * while messages are parsed from text and handed straight to the control. Refused operations leave
 * reports in the shared services, which the tests compare or clear before they end.
 */
#include "tests/app/display/ControlTreeFixture.h"

#include "engine/FragmentParser.h"
#include "engine/MessengerError.h"
#include "engine/MessengerFactory.h"
#include "engine/Script.h"

using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

// Adds scripted controls and text messages to the tree fixture. The file in memory has to be
// stored before the display is asked for it, which LampScript does in that order.
class ScriptedControlTest : public ControlTreeTest {
protected:
    // The script "screen.ini" holding the section "Lamp" with the keys given.
    Script* LampScript(std::string const& keys)
    {
        m_files.Put("screen.ini", "[Lamp]\r\n" + keys);
        Script* const script = m_display.GetScript(Fragment(String("screen.ini")), false);
        EXPECT_NE(script, nullptr);
        return script;
    }

    // The control comes back initialised but not attached, so the caller decides when the keys for
    // place and state are applied. Its name matches the section "Lamp" that LampScript writes.
    SolidControl* Lamp(std::string const& keys)
    {
        auto* const lamp = new SolidControl("Lamp", m_screen.get(), LampScript(keys), 0x123456, log);
        EXPECT_TRUE(lamp->Init());
        return lamp;
    }

    // Delivers just the first message of the text and returns the control's answer. The parse
    // check does not stop the function, so the text has to hold at least one message for front()
    // to be valid.
    bool Send(GraphicalControl& control, char const* text)
    {
        Ravo::Omk::BasicVector<Fragment> messages;
        EXPECT_TRUE(ParseFragments(String(text), messages)) << text;
        return control.HandleMessage(messages.front(), m_screen.get());
    }
};

}

// One row of script keys with the state expected after attaching. The value of attached is the
// answer of Attach itself; the remaining fields are checked whether or not it succeeded.
struct KeyCase {
    char const* name;
    char const* keys;
    bool attached;
    Rect rect;
    bool shown;
    bool enabled;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in failure
// messages instead of its raw bytes.
void PrintTo(KeyCase const& row, std::ostream* out)
{
    *out << row.name;
}

class AttachKeys : public ScriptedControlTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AttachKeys, AreReadWhenTheControlJoinsItsParent)
{
    KeyCase const& row = GetParam();
    SolidControl* const lamp = Lamp(row.keys);
    EXPECT_EQ(lamp->Attach(Root(), nullptr), row.attached);
    EXPECT_EQ(lamp->GetParentControl(), Root()) << "the control stays linked";
    EXPECT_EQ(lamp->GetScreenRect(), row.rect);
    EXPECT_EQ(lamp->IsShown(), row.shown);
    EXPECT_EQ(lamp->IsEnabled(), row.enabled);
    // A refusal has to leave a report, but which one is left open here.
    if (!row.attached) {
        EXPECT_FALSE(m_services.Reports().empty());
    }
    m_services.ClearReports();
}

// In "All" the position 3, 4 and the size 10, 20 give the rectangle 3, 4, 13, 24. "SizeBelowOne"
// shows that the position is applied before the size is refused: the rectangle is empty but sits
// at 3, 4. A refused control ends up neither shown nor enabled. The word "yes" counts as false for
// Visible, and such a control still attaches.
INSTANTIATE_TEST_SUITE_P(Table, AttachKeys,
    ::testing::Values(KeyCase { "NoKeys", "", true, Rect(), true, true },
        KeyCase { "All", "Position = 3, 4\r\nSize = 10, 20\r\nEnable = 0\r\nVisible = false\r\n", true,
            Rect(3, 4, 13, 24), false, false },
        KeyCase { "VisibleWordIsFalse", "Visible = yes\r\n", true, Rect(), false, true },
        KeyCase { "SizeBelowOne", "Position = 3, 4\r\nSize = 0, 5\r\n", false, Rect(3, 4, 3, 4), false, false },
        KeyCase { "PositionDoesNotParse", "Position = (3, 4\r\n", false, Rect(), false, false },
        KeyCase { "SizeDoesNotParse", "Size = 5, \"5\r\n", false, Rect(), false, false }),
    [](::testing::TestParamInfo<KeyCase> const& info) { return std::string(info.param.name); });

TEST_F(ScriptedControlTest, AttachingTwiceOrWithoutScriptKeys)
{
    SolidControl* const a = Add("A", Rect(0, 0, 5, 5), 0);
    EXPECT_TRUE(a->IsShown() && a->IsEnabled()) << "a control without a script is shown and enabled";
    // The control already has its parent, so a second Attach is refused with a single general
    // failure, even though the parent is the same.
    EXPECT_FALSE(a->Attach(Root(), nullptr));
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure }));
}

// Messages are sent in order to one control, and result is compared with the answer to the last of
// them.
struct MessageCase {
    char const* name;
    std::vector<char const*> messages;
    bool result;
    Rect rect;
    bool transparent;
    bool visible;
};

void PrintTo(MessageCase const& row, std::ostream* out)
{
    *out << row.name;
}

class ControlMessages : public ScriptedControlTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(ControlMessages, ChangeTheControl)
{
    MessageCase const& row = GetParam();
    SolidControl* const lamp = Add("Lamp", Rect(10, 10, 20, 20), 0x123456);
    bool result = true;
    for (char const* message : row.messages)
        result = Send(*lamp, message);
    EXPECT_EQ(result, row.result);
    // Built from the control's own position and size, so it also covers values that a message
    // leaves alone.
    EXPECT_EQ(Rect(lamp->GetPosition(), lamp->GetSize()), row.rect);
    EXPECT_EQ(lamp->IsTransparent(), row.transparent);
    EXPECT_EQ(lamp->IsVisible(), row.visible);
    m_services.ClearReports();
}

// The control starts at 10, 10, 20, 20. Position(1, 2) moves it and keeps the 10 by 10 size,
// giving 1, 2, 11, 12; with the second value left out, y stays 10. A negative size or an inverted
// rectangle is refused and changes nothing, while a size of zero is accepted here, unlike in the
// script keys. Upper case in TRANSPARENT shows that message names match regardless of case, and an
// unknown name still answers true.
INSTANTIATE_TEST_SUITE_P(Table, ControlMessages,
    ::testing::Values(MessageCase { "Position", { "Position(1, 2)" }, true, Rect(1, 2, 11, 12), false, true },
        MessageCase { "PositionHalfGiven", { "Position(1)" }, true, Rect(1, 10, 11, 20), false, true },
        MessageCase { "SizeZeroIsAllowed", { "Size(0, 0)" }, true, Rect(10, 10, 10, 10), false, true },
        MessageCase { "SizeNegative", { "Size(-1, 4)" }, false, Rect(10, 10, 20, 20), false, true },
        MessageCase { "Rectangle", { "Rectangle(1, 2, 5, 9)" }, true, Rect(1, 2, 5, 9), false, true },
        MessageCase { "RectangleInverted", { "Rectangle(5, 2, 1, 9)" }, false, Rect(10, 10, 20, 20), false, true },
        MessageCase { "TransparentToggledTwice", { "Transparent(toggle)", "Transparent(toggle)" }, true,
            Rect(10, 10, 20, 20), false, true },
        MessageCase { "Transparent", { "TRANSPARENT(1)" }, true, Rect(10, 10, 20, 20), true, true },
        MessageCase { "VisibleToggle", { "Visible(toggle)" }, true, Rect(10, 10, 20, 20), false, false },
        MessageCase { "FocusFalseWithoutFocus", { "Focus(false)" }, true, Rect(10, 10, 20, 20), false, true },
        MessageCase { "UnknownGoesToTheBase", { "Positio(1, 2)" }, true, Rect(10, 10, 20, 20), false, true }),
    [](::testing::TestParamInfo<MessageCase> const& info) { return std::string(info.param.name); });

// The toggle starts from what is seen, not from the control's own flag. The lamp's flag is already
// true but its parent is hidden, so the toggle asks for visible and the flag stays true; inverting
// the flag would have given false.
TEST_F(ScriptedControlTest, VisibleToggleUnderAHiddenParentSetsTheOwnFlag)
{
    SolidControl* const box = Add("Box", Rect(0, 0, 20, 20), 0);
    SolidControl* const lamp = Add("Lamp", Rect(0, 0, 5, 5), 0, box);
    box->SetVisible(false);
    ASSERT_FALSE(lamp->IsShown());
    EXPECT_TRUE(Send(*lamp, "Visible(toggle)"));
    EXPECT_TRUE(lamp->IsVisible());
    EXPECT_FALSE(lamp->IsShown());
    box->SetVisible(true);
    EXPECT_TRUE(lamp->IsShown());
}

TEST_F(ScriptedControlTest, FocusMessageTakesAndGivesUpTheFocus)
{
    SolidControl* const lamp = Add("Lamp", Rect(0, 0, 5, 5), 0);
    EXPECT_TRUE(Send(*lamp, "Focus(1)"));
    EXPECT_EQ(m_manager->GetFocusControl(), lamp);
    // The lamp holds the focus at this point, so toggling gives it up and leaves the manager with
    // no focus control.
    EXPECT_TRUE(Send(*lamp, "Focus(toggle)"));
    EXPECT_EQ(m_manager->GetFocusControl(), nullptr);
    // A disabled control refuses the focus, and the message answers false.
    lamp->SetEnable(false);
    EXPECT_FALSE(Send(*lamp, "Focus(1)"));
    m_services.ClearReports();
}

TEST_F(ScriptedControlTest, OwnEnableDecidesOverADisabledParentUntilTheParentChanges)
{
    SolidControl* const box = Add("Box", Rect(0, 0, 20, 20), 0);
    box->SetEnable(false);
    SolidControl* const lamp = Add("Lamp", Rect(0, 0, 5, 5), 0, box);
    EXPECT_TRUE(lamp->IsEnabled()) << "attached under a disabled parent";
    // Going through false first gives the call with true a change to make while the parent is
    // still disabled.
    lamp->SetEnable(false);
    lamp->SetEnable(true);
    EXPECT_TRUE(lamp->IsEnabled()) << "enabled by its own setting";
    // The box is already disabled, so it has to be enabled before disabling it counts as a change
    // that reaches the lamp.
    box->SetEnable(true);
    box->SetEnable(false);
    EXPECT_FALSE(lamp->IsEnabled()) << "following the parent's next change";
}

TEST_F(ScriptedControlTest, MovingBetweenParentsOfOneManagerTakesTheNewParentsState)
{
    SolidControl* const shown = Add("Shown", Rect(0, 0, 20, 20), 0);
    SolidControl* const hidden = Add("Hidden", Rect(20, 0, 40, 20), 0);
    hidden->SetVisible(false);
    hidden->SetActive(false);
    SolidControl* const lamp = Add("Lamp", Rect(0, 0, 5, 5), 0, shown);
    ASSERT_TRUE(lamp->IsShown() && lamp->IsActive());
    ASSERT_TRUE(lamp->Link(hidden, nullptr));
    EXPECT_FALSE(lamp->IsShown());
    EXPECT_FALSE(lamp->IsActive());
    // The position is relative to the parent: 0, 0 inside a parent at 20, 0 puts the 5 by 5 lamp
    // at 20, 0, 25, 5 on the screen.
    EXPECT_EQ(lamp->GetScreenRect(), Rect(20, 0, 25, 5));
    ASSERT_TRUE(lamp->Link(shown, nullptr));
    EXPECT_TRUE(lamp->IsShown());
    EXPECT_TRUE(lamp->IsActive());
}

// Linking or hiding the root, linking a control below its own child or itself, and reordering
// behind a control with another parent are all refused. Five refusals leave five general failures.
TEST_F(ScriptedControlTest, TreeOperationsRefuseTheRootCyclesAndForeignSiblings)
{
    SolidControl* const box = Add("Box", Rect(0, 0, 20, 20), 0);
    SolidControl* const inner = Add("Inner", Rect(0, 0, 5, 5), 0, box);
    SolidControl* const other = Add("Other", Rect(0, 0, 5, 5), 0);
    EXPECT_FALSE(Root()->Link(box, nullptr));
    EXPECT_FALSE(Root()->SetVisible(false));
    EXPECT_FALSE(box->Link(inner, nullptr));
    EXPECT_FALSE(box->Link(box, nullptr));
    EXPECT_FALSE(inner->Reorder(other));
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure, MessengerError::kGeneralFailure,
        MessengerError::kGeneralFailure, MessengerError::kGeneralFailure, MessengerError::kGeneralFailure }));
    // Empties the log of what building the tree wrote, so that the check after Reorder sees just
    // what Reorder adds.
    TakeLog();
    EXPECT_TRUE(other->Reorder(box)) << "behind its previous sibling: already there";
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(Root()->GetFirstChild(), box);
    EXPECT_EQ(Root()->GetLastChild(), other);
}

// Children outlive their parent: deleting the box unlinks the inner control but does not delete
// it, so the pointer can still be read afterwards. Without a parent it has no manager and is
// neither shown, enabled nor active.
TEST_F(ScriptedControlTest, DestroyingAControlRepaintsItsPlaceAndReleasesItsChildren)
{
    SolidControl* const box = Add("Box", Rect(0, 0, 20, 20), 0x111111);
    SolidControl* const inner = Add("Inner", Rect(0, 0, 5, 5), 0x222222, box);
    // Painting before the deletion lets the dirty region checked below stand for the deletion
    // rather than for the adding of the controls.
    Paint();
    delete box;
    EXPECT_EQ(m_manager->GetDirtyRegion().GetBounds(), Rect(0, 0, 20, 20));
    EXPECT_EQ(inner->GetParentControl(), nullptr);
    EXPECT_EQ(inner->GetManager(), nullptr);
    EXPECT_FALSE(inner->IsShown() || inner->IsEnabled() || inner->IsActive());
    EXPECT_EQ(Root()->GetFirstChild(), nullptr);
}

TEST_F(ScriptedControlTest, ScriptContainersAreTransparentAndNeverHit)
{
    LampScript("Class = GraphicalControl\r\nSize = 20, 20\r\n");
    Script* const script = m_display.GetScript(Fragment(String("screen.ini")), false);
    // The Class key of the section picks the type that the factory creates, and the caller owns
    // the result.
    std::unique_ptr<Messenger> made(MessengerFactory::CreateFromScript(String("Lamp"), m_screen.get(), script));
    auto* const container = dynamic_cast<GraphicalControl*>(made.get());
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->IsTransparent());
    ASSERT_TRUE(container->Attach(Root(), nullptr));
    SolidControl* const inner = Add("Inner", Rect(0, 0, 5, 5), 0, container);
    // The point 10, 10 lies in the 20 by 20 container but outside the 5 by 5 child, so nothing is
    // hit. The point 2, 2 passes through the container to the child.
    EXPECT_EQ(m_manager->HitTest(Point(10, 10)), nullptr);
    EXPECT_EQ(m_manager->HitTest(Point(2, 2)), inner);
}

TEST_F(ScriptedControlTest, DrawingOperationsOnlyWhilePainting)
{
    SolidControl* const lamp = Add("Lamp", Rect(0, 0, 5, 5), 0);
    EXPECT_EQ(lamp->GetViewport(), nullptr);
    EXPECT_FALSE(lamp->FillRect(Rect(0, 0, 1, 1), 0, true, Ravo::Omk::kRasterOpCopy));
    // Initialised but not linked to any parent, so it has no manager to ask for a viewport or a
    // cursor.
    SolidControl detached("Detached", m_screen.get(), nullptr, 0, log);
    ASSERT_TRUE(detached.Init());
    EXPECT_EQ(detached.GetViewport(), nullptr);
    EXPECT_FALSE(detached.SetCursor(1));
    EXPECT_TRUE(m_services.TakeReports(
        { MessengerError::kGeneralFailure, MessengerError::kGeneralFailure, MessengerError::kGeneralFailure }));
    EXPECT_TRUE(lamp->SetCursor(1)) << "a manager without a cursor takes the request";
}
