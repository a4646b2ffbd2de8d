/*
 * Exercises button controls on a small in-memory screen and checks what they send, which cursor
 * they ask for, which points they take as hits and what they paint. The fixture stores the bitmaps
 * and two fonts, then starts the screen; a test hands over its section text with Screen and
 * creates buttons from it by name. Mouse input goes through the manager, scripted messages through
 * Send, and time through the timers followed by Tick. Results come back as recorded messages and
 * reports, as getters, or as pixels. Pixels change only with painting, so a test calls Paint
 * between an action and PixelAt.
 */
#include "controls/ButtonControl.h"

#include "app/display/Cursor.h"
#include "app/display/MessengerBitmapFont.h"
#include "engine/MessengerError.h"
#include "tests/controls/ControlScreenFixture.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::String;
using State = ButtonControl::VisualState;

namespace {

// The four state colours differ, so one pixel tells which picture was drawn. kMagenta is the
// colour that the sections key out as TransparentColor(255, 0, 255); where a section leaves that
// key out, the magenta column is painted.
constexpr std::uint32_t kBackground = 0x101010;
constexpr std::uint32_t kUp = 0xC00000;
constexpr std::uint32_t kDown = 0x00C000;
constexpr std::uint32_t kRollover = 0x0000C0;
constexpr std::uint32_t kDisabled = 0x808080;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kInk = 0xFFFF00;

// The control screen on a 64 by 48 viewport in 32 bits, the cursor showing "Pointer", with
// the state pictures (20 by 10, solid, their first column magenta), an 8-bit mask whose left
// half is pixel 1 and right half pixel 2, and a bitmap font whose 'A' is a 4 by 4 yellow block.
class ButtonTest : public ControlScreenTest {
protected:
    // Mouse points and painted positions in the tests must stay inside this area, so buttons are
    // placed with x below 64 and y below 48.
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 48;

    ButtonTest()
    {
        m_files.Put("up.bmp", Picture(20, 10, [](int x, int) { return x == 0 ? kMagenta : kUp; }));
        m_files.Put("down.bmp", Picture(20, 10, [](int x, int) { return x == 0 ? kMagenta : kDown; }));
        m_files.Put("roll.bmp", Picture(20, 10, [](int x, int) { return x == 0 ? kMagenta : kRollover; }));
        m_files.Put("dis.bmp", Picture(20, 10, [](int x, int) { return x == 0 ? kMagenta : kDisabled; }));
        // Rows start out as pixel 2 and columns 0 to 9 are then overwritten with 1, so column 9 is
        // the last of the left half and column 10 the first of the right. The hit tests probe
        // exactly that border.
        std::vector<std::vector<std::uint32_t>> mask(10, std::vector<std::uint32_t>(20, 2));
        for (auto& row : mask)
            std::fill(row.begin(), row.begin() + 10, 1);
        m_files.Put("mask.bmp", Ravo::Omk::BmpFile::Stored(8, mask, {0x000000, 0xFFFFFF, 0x808080}).Bytes());
        m_files.Put("ink.bmp", Picture(8, 8, [](int, int) { return kInk; }));
        // Both fonts cut their 'A' from the same solid yellow sheet and differ in size and step.
        // In Caption the block is 4 wide and the next starts 5 further on; in Other it is 2 wide
        // with a step of 3. The one-pixel gap is what lets the painting test tell the two apart.
        MakeCache("[Caption]\r\nClass = BitmapFont\r\nBitmap = ink.bmp\r\nChar = 65, 0, 0, 4, 4, 5\r\n\r\n"
                  "[Other]\r\nClass = BitmapFont\r\nBitmap = ink.bmp\r\nChar = 65, 0, 0, 2, 2, 3\r\n\r\n");
        StartScreen(kWidth, kHeight, PixelFormat::kXRGB8888);
        m_manager->GetCursor()->SetCursor(Cursor::Pointer);
    }

    // The button of that section, created under the screen and attached to the root; null
    // when the creation or the attach fails.
    ButtonControl* Button(char const* name) { return Make<ButtonControl>(name); }

    // Paints the whole viewport afresh over the background.
    void Paint() { ControlScreenTest::Paint(kBackground); }

    // Drops the top byte so that the value compares with the 0xRRGGBB constants. That holds for
    // the 32-bit format the fixture starts in; the tests that switch to RGB565 look at pixel
    // formats instead.
    std::uint32_t PixelAt(int x, int y) { return Memory().PixelAt(x, y) & 0xFFFFFF; }
    std::int32_t CursorTarget() const { return m_manager->GetCursor()->GetTarget(); }
    std::int32_t CursorState() const { return m_manager->GetCursor()->GetState(); }

    // The messages the screen received since the last call, as written.
    std::vector<std::string> TakeMessages()
    {
        // Copied before the clear, so a step sees just the messages sent since the step before it.
        std::vector<std::string> taken = m_screen->Messages();
        m_screen->Clear();
        return taken;
    }
};

// The button covers x 4 to 23 and y 4 to 13. Only the Up picture has a transparent colour, so x =
// 4 shows the background in Up but magenta in the other states.
constexpr char kOk[] = "[Ok]\r\nClass = ButtonControl\r\nPosition = 4, 4\r\nSize = 20, 10\r\n"
                       "UpBitmap = up.bmp, TransparentColor(255, 0, 255)\r\nDownBitmap = down.bmp\r\n"
                       "RolloverBitmap = roll.bmp\r\nDisabledBitmap = dis.bmp\r\n\r\n";

// One mouse action and what must hold straight after it. The state and cursor are those after the
// action, and the button number is ignored for a move.
struct MouseStep {
    char const* what;
    char action; // 'm' move, 'd' press, 'u' release
    Point at;
    std::uint32_t button;
    std::vector<std::string> messages;
    State state;
    std::int32_t cursor;
};

TEST_F(ButtonTest, MouseSequencesSendTheirMessagesAndAskForTheirCursors)
{
    Screen(kOk);
    Point const inside(10, 8);
    // Still on the viewport but off the button, so moving here is a leave and not a move off the
    // screen.
    Point const outside(50, 40);
    // The sequences share one button, so each must end with the pointer outside and the state Up,
    // ready for the next "enter". They fix that a held button shows Up while the pointer is away
    // and Pressed again on return, that Clicked comes before Released and is missing when the
    // release is outside, and that button 1 sends its messages without changing state or cursor.
    std::vector<std::pair<char const*, std::vector<MouseStep>>> const sequences = {
        {"press, leave, re-enter, release",
            {
                {"enter", 'm', inside, 0, {"Enter"}, State::Rollover, Cursor::Clickable},
                {"press", 'd', inside, 0, {"Pressed(0)"}, State::Pressed, Cursor::Clicked},
                {"leave held", 'm', outside, 0, {"Exit"}, State::Up, Cursor::Pointer},
                {"re-enter held", 'm', inside, 0, {"Enter"}, State::Pressed, Cursor::Clicked},
                {"release over it", 'u', inside, 0, {"Clicked", "Released(0)"}, State::Rollover, Cursor::Clickable},
                {"leave", 'm', outside, 0, {"Exit"}, State::Up, Cursor::Pointer},
            }},
        {"release outside",
            {
                {"enter", 'm', inside, 0, {"Enter"}, State::Rollover, Cursor::Clickable},
                {"press", 'd', inside, 0, {"Pressed(0)"}, State::Pressed, Cursor::Clicked},
                {"leave held", 'm', outside, 0, {"Exit"}, State::Up, Cursor::Pointer},
                {"release outside", 'u', outside, 0, {"Released(0)"}, State::Up, Cursor::Pointer},
            }},
        {"right button",
            {
                {"enter", 'm', inside, 0, {"Enter"}, State::Rollover, Cursor::Clickable},
                {"press", 'd', inside, 1, {"Pressed(1)"}, State::Rollover, Cursor::Clickable},
                {"release", 'u', inside, 1, {"Released(1)"}, State::Rollover, Cursor::Clickable},
                {"leave", 'm', outside, 0, {"Exit"}, State::Up, Cursor::Pointer},
            }},
    };
    // Creating and attaching must send the screen nothing, since the first step's expected list
    // would otherwise have extra messages in front of "Enter".
    ButtonControl* const button = Button("Ok");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetVisualState(), State::Up);
    for (auto const& [name, steps] : sequences) {
        SCOPED_TRACE(name);
        for (MouseStep const& step : steps) {
            SCOPED_TRACE(step.what);
            if (step.action == 'm')
                m_manager->MouseMoved(step.at);
            else
                m_manager->MouseButton(step.at, step.button, step.action == 'd', false);
            EXPECT_EQ(TakeMessages(), step.messages);
            EXPECT_EQ(button->GetVisualState(), step.state);
            EXPECT_EQ(CursorTarget(), step.cursor);
        }
    }
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(ButtonTest, TheCursorKeySetsTheStatesRequests)
{
    // Grab has no pictures; its Size alone gives it an area to hit. The nested "true" in
    // Pressed(Grab(true)) is what turns setNow on, and Exit without a cursor name gives Pointer.
    Screen(std::string(kOk) + "[Grab]\r\nClass = ButtonControl\r\nPosition = 30, 4\r\nSize = 20, 10\r\n"
                              "Cursor = Rollover(Grab), Pressed(Grab(true)), Exit\r\n\r\n"
                              "[Wrong]\r\nClass = ButtonControl\r\nCursor = Sideways(Grab)\r\n");
    ButtonControl* const button = Button("Grab");
    ASSERT_NE(button, nullptr);
    std::int32_t const grab = Cursor::LookupName(SubString("Grab"));
    EXPECT_EQ(button->GetCursorInfo(ButtonControl::RolloverCursor).id, grab);
    EXPECT_FALSE(button->GetCursorInfo(ButtonControl::RolloverCursor).setNow);
    EXPECT_EQ(button->GetCursorInfo(ButtonControl::PressedCursor).id, grab);
    EXPECT_TRUE(button->GetCursorInfo(ButtonControl::PressedCursor).setNow);
    EXPECT_EQ(button->GetCursorInfo(ButtonControl::ExitCursor).id, Cursor::Pointer);
    m_manager->MouseMoved(Point(35, 8));
    m_manager->MouseButton(Point(35, 8), 0, true, false);
    // Reads the cursor's state, not its target as the mouse sequences do: a request with setNow
    // must have taken effect right after the press, with no time passing in between.
    EXPECT_EQ(CursorState(), grab);
    EXPECT_TRUE(m_services.TakeReports({}));
    // A state word that is no state's fails the attach without a report of its own.
    EXPECT_EQ(Button("Wrong"), nullptr);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(ButtonTest, AFlashShowsUpAndRolloverInTurnUntilItsCountIsDone)
{
    Screen(kOk);
    ButtonControl* const button = Button("Ok");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(Send(*button, "Flash"));
    std::vector<std::uint32_t> shown;
    // Painting comes before the clock moves, so the first entry is the picture before any change.
    // Ticks 1 to 4 then give rollover, up, rollover, up, and tick 5 changes nothing: the flash
    // without arguments makes four changes 500 ms apart and ends on Up.
    for (int step = 0; step < 6; ++step) {
        Paint();
        shown.push_back(PixelAt(10, 8));
        m_timers.AdvanceAndPoll(500ms);
        button->Tick();
    }
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{kUp, kRollover, kUp, kRollover, kUp, kUp}));
    EXPECT_FALSE(button->IsFlashing());
    EXPECT_FALSE(button->GetFlashPhase());

    // A press stops a flash at once; three changes leave the phase inverted.
    ASSERT_TRUE(Send(*button, "Flash(100, 3)"));
    for (int step = 0; step < 3; ++step) {
        m_timers.AdvanceAndPoll(100ms);
        button->Tick();
    }
    EXPECT_FALSE(button->IsFlashing());
    EXPECT_TRUE(button->GetFlashPhase());
    ASSERT_TRUE(Send(*button, "Flash(100, 5)"));
    Paint();
    // No tick has run since this flash began, yet rollover shows already: the phase left inverted
    // by the odd count carries over, whereas the first flash began on Up.
    EXPECT_EQ(PixelAt(10, 8), kRollover);
    m_manager->MouseButton(Point(10, 8), 0, true, false);
    EXPECT_FALSE(button->IsFlashing());
    Paint();
    EXPECT_EQ(PixelAt(10, 8), kDown);

    // Emptied first so that the loop finds exactly one failure per refused message. The three
    // cases are a zero interval, a zero count and a negative interval.
    m_services.ClearReports();
    for (char const* refused : {"Flash(0)", "Flash(500, 0)", "Flash(-5, 2)"}) {
        EXPECT_FALSE(Send(*button, refused)) << refused;
        EXPECT_TRUE(m_services.TakeReports({MessengerError::kGeneralFailure})) << refused;
    }
}

TEST_F(ButtonTest, TheMaskDecidesTheHitsScaledToTheButtonsSize)
{
    // Plain and Hot use the same mask with opposite results: without a HotSpot the pixel 1 half
    // hits, while the mask's pixel at column 15, row 2 is 2, so Hot takes the right half. Wide
    // stretches the 20-pixel mask over 40.
    Screen("[Plain]\r\nClass = ButtonControl\r\nPosition = 0, 0\r\nSelectionMask = mask.bmp\r\n\r\n"
           "[Hot]\r\nClass = ButtonControl\r\nPosition = 0, 20\r\nSelectionMask = mask.bmp, HotSpot(15, 2)\r\n\r\n"
           "[Wide]\r\nClass = ButtonControl\r\nPosition = 20, 0\r\nSize = 40, 10\r\nSelectionMask = mask.bmp\r\n\r\n"
           "[None]\r\nClass = ButtonControl\r\n\r\n");
    ButtonControl* const plain = Button("Plain");
    ButtonControl* const hot = Button("Hot");
    ButtonControl* const wide = Button("Wide");
    ButtonControl* const none = Button("None");
    ASSERT_TRUE(plain && hot && wide && none);
    // Without "Size" the button takes the mask's; with neither it has none.
    EXPECT_EQ(plain->GetSize(), Point(20, 10));
    EXPECT_EQ(none->GetSize(), Point(0, 0));
    // The point is relative to the button's own top-left corner, which is why Hot, placed at y =
    // 20, is asked about y = 5.
    struct Hit {
        ButtonControl* button;
        Point at;
        bool hits;
    };
    // For Wide the x is halved to find the mask column: 19 gives column 9, a hit; 21 gives 10, a
    // miss; and 39 gives 19, still inside the mask.
    for (Hit const& hit : std::vector<Hit>{
             {plain, {5, 5}, true}, {plain, {15, 5}, false}, {plain, {9, 9}, true}, {plain, {10, 0}, false},
             {hot, {5, 5}, false}, {hot, {15, 5}, true},
             {wide, {19, 5}, true}, {wide, {21, 5}, false}, {wide, {39, 9}, false}})
        EXPECT_EQ(hit.button->HitTest(hit.at), hit.hits) << hit.button->GetName().CStr() << " " << hit.at.x;
    // The manager takes viewport points. x = 25 is 5 inside Wide, mask column 2, a hit; x = 50 is
    // 30 inside, column 15, a miss, and with no other button there the answer is null.
    EXPECT_EQ(m_manager->HitTest(Point(25, 5)), wide);
    EXPECT_EQ(m_manager->HitTest(Point(50, 5)), nullptr);
}

TEST_F(ButtonTest, FontsFallBackToTheFontKeyAndTextDrawsInTheStatesFont)
{
    Screen("[Ok]\r\nClass = ButtonControl\r\nPosition = 4, 4\r\nSize = 20, 10\r\nUpBitmap = up.bmp\r\n"
           "UpFont = Other\r\nFont = Caption\r\nText = AA\r\nHorizontal = Sideways\r\nVertical = Bottom\r\n");
    ButtonControl* const button = Button("Ok");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRecord(ButtonControl::UpRecord).fontName, String("Other"));
    // These three name no font of their own and so take the Font key, while UpFont wins for the Up
    // record.
    for (auto record : {ButtonControl::DownRecord, ButtonControl::RolloverRecord, ButtonControl::DisabledRecord}) {
        EXPECT_EQ(button->GetRecord(record).fontName, String("Caption"));
        EXPECT_NE(button->GetRecord(record).font, nullptr);
    }
    // Uses are counted per record, not per button: Down, Rollover and Disabled make three.
    EXPECT_EQ(m_fonts->UseCount(String("Caption")), 3);
    // An unknown word in the section does not fail the creation but gives Left.
    EXPECT_EQ(button->GetHorizontalAlignment(), Font::HorizontalAlignment::Left);
    EXPECT_EQ(button->GetVerticalAlignment(), Font::VerticalAlignment::Bottom);
    // The same word as a message fails and leaves the alignment.
    EXPECT_FALSE(Send(*button, "Horizontal(Sideways)"));
    EXPECT_EQ(button->GetHorizontalAlignment(), Font::HorizontalAlignment::Left);
    EXPECT_TRUE(Send(*button, "Horizontal(right)"));
    EXPECT_EQ(button->GetHorizontalAlignment(), Font::HorizontalAlignment::Right);
    m_services.ClearReports();

    // Up: the picture, then "AA" in the 2 by 2 font at the button's top-left.
    Paint();
    // The text covers the picture's magenta column, which shows it is drawn after the picture. It
    // sits at the top-left although the alignment is now right and bottom, so the bitmap font does
    // not follow it. The blocks cover x 4 to 5 and 7 to 8, with the gap at 6.
    EXPECT_EQ(PixelAt(4, 4), kInk);
    EXPECT_EQ(PixelAt(5, 5), kInk);
    EXPECT_EQ(PixelAt(6, 4), kUp);
    EXPECT_EQ(PixelAt(7, 4), kInk);
    // Rollover has no picture: only the 4 by 4 text of its font.
    m_manager->MouseMoved(Point(20, 12));
    Paint();
    // With the step of 5 the first block covers x 4 to 7, the gap is at 8 and the second block
    // starts at 9. The pointer's own spot at (20, 12) lies beyond the text and stays background,
    // so the Up picture does not stand in for the missing one.
    EXPECT_EQ(PixelAt(7, 7), kInk);
    EXPECT_EQ(PixelAt(8, 4), kBackground);
    EXPECT_EQ(PixelAt(9, 4), kInk);
    EXPECT_EQ(PixelAt(20, 12), kBackground);

    // Closing the button gives its fonts back.
    delete button;
    EXPECT_EQ(m_fonts->UseCount(String("Caption")), 0);
    EXPECT_EQ(m_fonts->UseCount(String("Other")), 0);
}

TEST_F(ButtonTest, ARepeatedPictureKeyFailsTheCreation)
{
    // Three separate reasons for a null button: a picture key given twice, a picture file that is
    // not there, and a Text key with an empty value.
    Screen("[Twice]\r\nClass = ButtonControl\r\nSize = 20, 10\r\nUpBitmap = up.bmp\r\nUpBitmap = down.bmp\r\n\r\n"
           "[Broken]\r\nClass = ButtonControl\r\nSize = 20, 10\r\nDownBitmap = missing.bmp\r\n\r\n"
           "[NoText]\r\nClass = ButtonControl\r\nSize = 20, 10\r\nText =\r\n");
    EXPECT_EQ(Button("Twice"), nullptr);
    EXPECT_EQ(Button("Broken"), nullptr);
    EXPECT_EQ(Button("NoText"), nullptr);
    // Checked once for the three together, so it shows that something was reported but not which
    // of them did so.
    EXPECT_FALSE(m_services.Reports().empty());
}

TEST_F(ButtonTest, DeactivationFreesThePicturesAndActivationLoadsThemAgain)
{
    // Only Masked is created; it has no Size and takes the mask's 20 by 10.
    Screen(std::string(kOk) + "[Masked]\r\nClass = ButtonControl\r\nPosition = 30, 20\r\nSelectionMask = mask.bmp\r\n"
                              "UpBitmap = up.bmp\r\n");
    ButtonControl* const button = Button("Masked");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->GetSelectionMask(), nullptr);
    ASSERT_TRUE(button->SetActive(false));
    EXPECT_EQ(button->GetSelectionMask(), nullptr);
    EXPECT_EQ(button->GetRecord(ButtonControl::UpRecord).picture, nullptr);
    // The description outlives the picture, so activation has something to load from.
    EXPECT_FALSE(button->GetRecord(ButtonControl::UpRecord).description.empty());
    ASSERT_TRUE(button->SetActive(true));
    EXPECT_NE(button->GetSelectionMask(), nullptr);
    EXPECT_NE(button->GetRecord(ButtonControl::UpRecord).picture, nullptr);
    // A display change loads them in the new format.
    EXPECT_TRUE(m_manager->DisplayChanged(Format(PixelFormat::kRGB565)));
    // Fetched from the record again, since the reload may have put another picture object in place
    // of the one seen before.
    EXPECT_EQ(const_cast<ButtonBitmap*>(button->GetRecord(ButtonControl::UpRecord).picture.get())->GetPixelFormat()->Id(),
        PixelFormat::kRGB565);
}

TEST_F(ButtonTest, ADisplayChangeReloadsTheGlyphSheetsOfTheFonts)
{
    Screen("[Ok]\r\nClass = ButtonControl\r\nSize = 20, 10\r\nFont = Caption\r\nText = A\r\n");
    ButtonControl* const button = Button("Ok");
    ASSERT_NE(button, nullptr);
    // The record holds the font through its general type; the cast also proves that the Font key
    // led to a bitmap font, the kind that has a glyph sheet.
    auto const* const font = dynamic_cast<MessengerBitmapFont const*>(button->GetRecord(ButtonControl::UpRecord).font->GetFont());
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->GetBitmap(), nullptr);
    EXPECT_EQ(const_cast<Bitmap*>(font->GetBitmap())->GetPixelFormat()->Id(), PixelFormat::kXRGB8888);
    EXPECT_TRUE(m_manager->DisplayChanged(Format(PixelFormat::kRGB565)));
    // The font object from before the change is used again, but its bitmap is asked for anew: the
    // sheet is reloaded inside the font, and a bitmap pointer kept from earlier might no longer be
    // valid.
    ASSERT_NE(font->GetBitmap(), nullptr);
    EXPECT_EQ(const_cast<Bitmap*>(font->GetBitmap())->GetPixelFormat()->Id(), PixelFormat::kRGB565);
}

TEST_F(ButtonTest, AScreenOfThreeButtonsShowsEachStatesPicture)
{
    Screen(std::string(kOk) + "[Two]\r\nClass = ButtonControl\r\nPosition = 4, 20\r\nSize = 20, 10\r\n"
           "UpBitmap = up.bmp, TransparentColor(255, 0, 255)\r\nDownBitmap = down.bmp\r\n"
           "RolloverBitmap = roll.bmp\r\nDisabledBitmap = dis.bmp\r\n\r\n"
           "[Three]\r\nClass = ButtonControl\r\nPosition = 30, 20\r\nSize = 20, 10\r\n"
           "UpBitmap = up.bmp, Offset(2, 1), TransparentColor(255, 0, 255)\r\nDisabledBitmap = dis.bmp\r\n");
    ButtonControl* const one = Button("Ok");
    ButtonControl* const two = Button("Two");
    ButtonControl* const three = Button("Three");
    ASSERT_TRUE(one && two && three);
    Paint();
    // Up everywhere; the magenta column is keyed out, the offset moves the picture.
    EXPECT_EQ(PixelAt(4, 4), kBackground);
    EXPECT_EQ(PixelAt(5, 4), kUp);
    EXPECT_EQ(PixelAt(5, 20), kUp);
    // Three starts at (30, 20), so Offset(2, 1) puts its picture at (32, 21). Its first column, x
    // = 32, is keyed out, x = 33 is the first solid one, and y = 20 lies above the picture.
    EXPECT_EQ(PixelAt(32, 21), kBackground);
    EXPECT_EQ(PixelAt(33, 21), kUp);
    EXPECT_EQ(PixelAt(33, 20), kBackground);
    // Rollover on the first, pressed on the second, disabled the third.
    m_manager->MouseMoved(Point(10, 8));
    Paint();
    EXPECT_EQ(PixelAt(4, 4), kMagenta);
    EXPECT_EQ(PixelAt(10, 8), kRollover);
    // Pressed with no move beforehand: the press alone must take the first button out of rollover
    // and make the second one pressed.
    m_manager->MouseButton(Point(10, 25), 0, true, false);
    EXPECT_TRUE(Send(*three, "Enable(false)"));
    Paint();
    EXPECT_EQ(PixelAt(10, 8), kUp);
    EXPECT_EQ(PixelAt(10, 25), kDown);
    EXPECT_EQ(three->GetVisualState(), State::Disabled);
    EXPECT_EQ(PixelAt(40, 25), kDisabled);
    // The offset belongs to the Up picture alone; the disabled one starts at the button's corner
    // and, having no transparent colour, shows its magenta there.
    EXPECT_EQ(PixelAt(30, 20), kMagenta);
    // Enabled again, the third shows Up; hidden, the first shows nothing.
    EXPECT_TRUE(Send(*three, "Enable(true)"));
    EXPECT_TRUE(Send(*one, "Visible(false)"));
    Paint();
    EXPECT_EQ(PixelAt(40, 25), kUp);
    EXPECT_EQ(one->GetVisualState(), State::Hidden);
    EXPECT_EQ(PixelAt(10, 8), kBackground);
}

}
