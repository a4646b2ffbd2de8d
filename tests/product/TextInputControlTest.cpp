// The one-line text entry on a control manager in memory with a fixed-advance font: editing
// at the caret, the width limit, sideways scrolling, mouse placement, the caret's blink and
// the messages to the screen.

#include "product/TextInputControl.h"

#include "engine/MessengerError.h"
#include "tests/product/TextEntryFixture.h"

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Ravo::Omk::Point;
using Ravo::Omk::RecordedReport;
using Ravo::Omk::String;

namespace {

// An entry at (4, 2) of 20 by 10 pixels: five characters fit.
std::string EntrySection(char const* name, int width, std::string const& keys = {})
{
    // The keys argument comes last and must end each of its lines with a line break. The blank
    // line after it closes the section, so several sections can be joined into one script.
    return std::string("[") + name + "]\r\nClass = TextInputControl\r\nPosition = 4, 2\r\nSize = " + std::to_string(width)
        + ", 10\r\nVisible = 1\r\nFont = Fixed\r\n" + keys + "\r\n";
}

// Only a label for Apply, which turns it into character 8; the word itself is never typed.
constexpr char const* kBackspace = "Backspace";

// Entry builds a focused entry in a known state, Apply feeds it one event and repaints, and Sent
// reads what reached the screen.
class TextInputControlTest : public TextEntryTest {
protected:
    // The entry of the width with the text and the caret, focused and painted.
    TextInputControl* Entry(int width, std::string const& text, std::uint32_t caret, bool limit = false)
    {
        Screen(EntrySection("Entry", width, limit ? "LimitTextToSize = true\r\n" : ""));
        // The old entry goes first. In a single reset the new one would be created and attached
        // while the old one was still under the root.
        m_entry.reset();
        m_entry.reset(Make<TextInputControl>("Entry"));
        EXPECT_NE(m_entry, nullptr);
        if (m_entry == nullptr)
            return nullptr;
        // The text comes before the caret, because a caret position is cut to the length of the
        // text present at that moment.
        EXPECT_TRUE(Send(*m_entry, "Text(\"" + text + "\")"));
        EXPECT_TRUE(Send(*m_entry, "CaretPosition(" + std::to_string(caret) + ")"));
        // Characters and keys reach only the control with the focus.
        EXPECT_TRUE(m_manager->SetFocus(m_entry.get()));
        // Painting settles the scroll position: with "abcdefgh" and the caret at 8 the first
        // visible character becomes 4, and rows that start scrolled rely on this.
        Paint();
        // Drops what the setup caused, so that later checks see only the messages of the event.
        m_screen->Clear();
        return m_entry.get();
    }

    // The event: a key's name, a character, or "click x" at that x inside the entry.
    void Apply(std::string const& event)
    {
        // Backspace and Enter travel as characters 8 and 13, the arrows and Delete as keys. For
        // "click 5" the number is added to the entry's left edge at 4, giving viewport x 9.
        // Anything else sends its first byte, cast to unsigned so that "\xE4" arrives as 228 and
        // not as a negative value.
        if (event == kBackspace)
            m_manager->CharEvent(8, false);
        else if (event == "Enter")
            m_manager->CharEvent(13, false);
        else if (event == "Left" || event == "Right" || event == "Delete") {
            std::uint32_t const key = event == "Left" ? TextInputControl::kLeftKey
                : event == "Right"                     ? TextInputControl::kRightKey
                                                       : TextInputControl::kDeleteKey;
            m_manager->KeyEvent(key, true, false);
            m_manager->KeyEvent(key, false, false);
        } else if (event.rfind("click ", 0) == 0)
            Click(Point(4 + std::stoi(event.substr(6)), 5));
        else
            m_manager->CharEvent(static_cast<unsigned char>(event[0]), false);
        // The first visible character is brought up to date by painting, so the checks after an
        // event need this.
        Paint();
    }

    // What the entry sent but for the mouse's own messages.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> sent;
        // A click also moves the pointer onto the entry, which sends messages of its own.
        // "Released" is compared by its beginning only, so it is dropped whatever arguments
        // follow.
        for (std::string const& message : m_screen->Messages()) {
            if (message != "Enter" && message != "Exit" && message.rfind("Released", 0) != 0)
                sent.push_back(message);
        }
        return sent;
    }

    // Destroyed before the base fixture's destructor runs, while the screen and the manager still
    // exist.
    std::unique_ptr<TextInputControl> m_entry;
};

TEST_F(TextInputControlTest, EventsEditAndMoveTheCaretAndScrollTheText)
{
    // A starting state, one event, and the expected state after it; firstVisible is the index of
    // the character at the left edge.
    struct Row {
        int width;
        bool limit;
        char const* text;
        std::uint32_t caret;
        std::string event;
        char const* result;
        std::uint32_t resultCaret;
        std::uint32_t firstVisible;
        std::vector<std::string> sent;
    };
    // Without the limit the caret itself must fit in the 20 pixels: "abcdef" with the caret at 6
    // scrolls to 2, as (6 - 2) * 4 = 16 is inside while 20 would not be. With the limit, "abcde"
    // fills exactly 20 and stays unscrolled. A click at 16 on "abcd", exactly the text's width,
    // still counts as the fourth character and gives caret 3.
    std::vector<Row> const rows = {
        { 20, false, "abc", 3, kBackspace, "ab", 2, 0, {} },
        { 20, false, "abc", 1, kBackspace, "bc", 0, 0, {} },
        { 20, false, "abc", 0, kBackspace, "abc", 0, 0, {} },
        { 20, false, "abc", 1, "Delete", "ac", 1, 0, {} },
        { 20, false, "abc", 3, "Delete", "abc", 3, 0, {} },
        { 20, false, "abc", 2, "Left", "abc", 1, 0, {} },
        { 20, false, "abc", 0, "Left", "abc", 0, 0, {} },
        { 20, false, "abc", 1, "Right", "abc", 2, 0, {} },
        { 20, false, "abc", 3, "Right", "abc", 3, 0, {} },
        { 20, false, "abc", 1, "x", "axbc", 2, 0, {} },
        { 20, false, "abc", 3, " ", "abc ", 4, 0, {} },
        { 20, false, "abc", 3, "\xE4", "abc\xE4", 4, 0, {} },
        { 20, false, "abc", 3, "\x07", "abc", 3, 0, {} },
        { 20, false, "abc", 3, "Enter", "abc", 3, 0, { "Done" } },
        // Too wide: the caret stays in view, and Backspace scrolls back with the deletion.
        { 20, false, "abcde", 5, "f", "abcdef", 6, 2, {} },
        { 20, false, "abcdefgh", 8, kBackspace, "abcdefg", 7, 3, {} },
        { 20, false, "abcdefgh", 8, "Left", "abcdefgh", 7, 4, {} },
        // The limit: equal width is taken, one pixel over refused.
        { 20, true, "abcd", 4, "e", "abcde", 5, 0, {} },
        { 20, true, "abcde", 5, "f", "abcde", 5, 0, {} },
        { 19, true, "abcd", 2, "e", "abcd", 2, 0, {} },
        // The mouse: before the character under the pointer, the end right of the text.
        { 20, false, "abc", 0, "click 5", "abc", 1, 0, {} },
        { 20, false, "abc", 0, "click 0", "abc", 0, 0, {} },
        { 20, false, "abc", 0, "click 19", "abc", 3, 0, {} },
        { 20, false, "abcd", 0, "click 16", "abcd", 3, 0, {} },
        // Left of the first visible character of a scrolled text: the one before it.
        { 20, false, "abcdefgh", 8, "click 0", "abcdefgh", 3, 3, {} },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " caret " + std::to_string(row.caret) + " width "
            + std::to_string(row.width) + ": " + row.event);
        // Each row gets a fresh entry, so no text, caret or scroll position carries over.
        TextInputControl* const entry = Entry(row.width, row.text, row.caret, row.limit);
        ASSERT_NE(entry, nullptr);
        Apply(row.event);
        EXPECT_EQ(entry->GetText(), String(row.result));
        EXPECT_EQ(entry->GetCaretPosition(), row.resultCaret);
        EXPECT_EQ(entry->GetFirstVisible(), row.firstVisible);
        EXPECT_EQ(Sent(), row.sent);
    }
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TextInputControlTest, EnterSendsDoneAndGivesUpTheFocus)
{
    TextInputControl* const entry = Entry(20, "ab", 2);
    m_manager->CharEvent('c', false);
    // No Tick has run since the focus came, so it is the typing that shows the caret.
    EXPECT_TRUE(entry->IsCaretShown());
    m_manager->CharEvent(13, false);
    EXPECT_TRUE(m_screen->Took({ "Done" }));
    EXPECT_EQ(m_manager->GetFocusControl(), nullptr);
    EXPECT_FALSE(entry->IsCaretShown());
    // Keys no longer reach it.
    m_manager->CharEvent('d', false);
    EXPECT_EQ(entry->GetText(), String("abc"));
}

TEST_F(TextInputControlTest, TheCaretPositionIsKeptWithinTheText)
{
    TextInputControl* const entry = Entry(20, "abc", 1);
    // Positions beyond the text end at its length, and negative ones do too instead of going to 0.
    // The "0" before the last argument moves the caret away, so the final 3 is not left over.
    for (auto const& [argument, caret] : std::vector<std::pair<std::string, std::uint32_t>> {
             { "2", 2 }, { "100", 3 }, { "-1", 3 }, { "-100", 3 }, { "0", 0 }, { "4294967295", 3 } }) {
        EXPECT_TRUE(Send(*entry, "CaretPosition(" + argument + ")"));
        EXPECT_EQ(entry->GetCaretPosition(), caret) << argument;
    }
    // A shorter text from a message or a variable leaves no caret beyond it.
    entry->SetCaretPosition(3);
    EXPECT_TRUE(Send(*entry, "Text(a)"));
    EXPECT_EQ(entry->GetCaretPosition(), 1u);
    Paint();
    // The caret stands at the end of "a", so Delete finds nothing to remove.
    m_manager->KeyEvent(TextInputControl::kDeleteKey, true, false);
    EXPECT_EQ(entry->GetText(), String("a"));
    EXPECT_TRUE(Send(*entry, "Text(abcdefgh)"));
    entry->SetCaretPosition(8);
    Paint();
    EXPECT_EQ(entry->GetFirstVisible(), 4u);
    SetVariable("Login", "Name", "xy");
    // Reads the key "Name" of the section "Login".
    EXPECT_TRUE(Send(*entry, "ReadVar(Name(Login))"));
    EXPECT_EQ(entry->GetCaretPosition(), 2u);
    // The old scroll position 4 is cut to the new length 2 at once; only the next paint scrolls
    // back to 0, where "xy" fits whole.
    EXPECT_EQ(entry->GetFirstVisible(), 2u);
    Paint();
    EXPECT_EQ(entry->GetFirstVisible(), 0u);
    m_manager->CharEvent(8, false);
    EXPECT_EQ(entry->GetText(), String("x"));
    EXPECT_TRUE(Send(*entry, "Clear"));
    EXPECT_EQ(entry->GetText(), String());
    EXPECT_EQ(entry->GetCaretPosition(), 0u);
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TextInputControlTest, TheTextAndTheCaretAreDrawnWhereTheCaretIs)
{
    Screen(EntrySection("Entry", 20, "CaretColor = 255, 0, 128\r\n"));
    m_entry.reset(Make<TextInputControl>("Entry"));
    ASSERT_NE(m_entry, nullptr);
    // With the focus, typing shows the caret without a tick, so the paint below includes it.
    EXPECT_TRUE(m_manager->SetFocus(m_entry.get()));
    m_manager->CharEvent('a', false);
    m_manager->CharEvent('b', false);
    Paint();
    // The glyphs at x 4 and 8, three pixels wide and six high; the caret at x 12 from y 2.
    std::string rows;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 16; ++x) {
            std::uint32_t const pixel = PixelAt(x, y);
            // A question mark stands for any unexpected colour, so a stray pixel shows up in the
            // comparison.
            rows += pixel == kInk ? '#' : pixel == 0xFF0080 ? '|' : pixel == kBackground ? '.' : '?';
        }
        rows += '\n';
    }
    // The caret is at 4 + 2 * 4 = 12 and covers seven rows, one more than the glyphs.
    EXPECT_EQ(rows, "................\n"
                    "................\n"
                    "....###.###.|...\n"
                    "....###.###.|...\n"
                    "....###.###.|...\n"
                    "....###.###.|...\n"
                    "....###.###.|...\n"
                    "....###.###.|...\n"
                    "............|...\n"
                    "................\n");
    // Scrolled: the first visible character is drawn at the left edge.
    for (char const c : std::string("cdefg"))
        m_manager->CharEvent(static_cast<unsigned char>(c), false);
    Paint();
    // Seven characters with the caret at 7: (7 - 3) * 4 = 16 puts the caret 16 pixels from the
    // left edge.
    EXPECT_EQ(m_entry->GetFirstVisible(), 3u);
    EXPECT_EQ(PixelAt(4, 2), kInk);
    EXPECT_EQ(PixelAt(4 + 16, 2), 0xFF0080u);
}

TEST_F(TextInputControlTest, AnEntryWithoutWidthDrawsNothing)
{
    TextInputControl* const entry = Entry(20, "abcdef", 6);
    // The width is taken away from an entry that is already scrolled; editing must go on working
    // without room for a single character.
    EXPECT_TRUE(Send(*entry, "Size(0, 10)"));
    m_manager->CharEvent('g', false);
    Paint();
    EXPECT_EQ(entry->GetText(), String("abcdefg"));
    // Row 4 crosses both the glyphs and the caret of an entry that has a width.
    for (int x = 0; x < kWidth; ++x)
        EXPECT_EQ(PixelAt(x, 4), kBackground) << x;
}

TEST_F(TextInputControlTest, TheCaretBlinksEveryHalfSecondWhileFocused)
{
    TextInputControl* const entry = Entry(20, "ab", 2);
    // The clock is moved by AdvanceAndPoll, but the caret is inverted in Tick, so each step needs
    // both.
    entry->Tick();
    EXPECT_FALSE(entry->IsCaretShown()) << "hidden when the focus comes";
    m_timers.AdvanceAndPoll(499ms);
    entry->Tick();
    EXPECT_FALSE(entry->IsCaretShown());
    m_timers.AdvanceAndPoll(1ms);
    entry->Tick();
    EXPECT_TRUE(entry->IsCaretShown());
    // Many periods between two ticks invert it once.
    m_timers.AdvanceAndPoll(1500ms);
    entry->Tick();
    EXPECT_FALSE(entry->IsCaretShown());
    EXPECT_TRUE(m_manager->SetFocus(nullptr));
    m_timers.AdvanceAndPoll(1000ms);
    // A single inversion at this tick would show the caret, so a blink that went on without the
    // focus would be noticed.
    entry->Tick();
    EXPECT_FALSE(entry->IsCaretShown());
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TextInputControlTest, EmptyAndNotEmptyComeAtTheTickAfterAChange)
{
    Screen(EntrySection("Entry", 20, "Text = Anna\r\n") + EntrySection("Blank", 20));
    m_entry.reset(Make<TextInputControl>("Entry"));
    std::unique_ptr<TextInputControl> const blank(Make<TextInputControl>("Blank"));
    ASSERT_NE(blank, nullptr);
    m_entry->Tick();
    blank->Tick();
    // Both entries have ticked, yet only one message came: an entry that starts empty does not
    // announce it.
    EXPECT_TRUE(m_screen->Took({ "NotEmpty" })) << "the text of the key, at the first tick";
    EXPECT_TRUE(m_manager->SetFocus(blank.get()));
    m_manager->CharEvent('a', false);
    EXPECT_TRUE(m_screen->Took({}));
    blank->Tick();
    EXPECT_TRUE(m_screen->Took({ "NotEmpty" }));
    blank->Tick();
    EXPECT_TRUE(m_screen->Took({}));
    m_manager->CharEvent(8, false);
    blank->Tick();
    EXPECT_TRUE(m_screen->Took({ "Empty" }));
    // Non-empty and back between two ticks: nothing.
    m_manager->CharEvent('b', false);
    m_manager->CharEvent(8, false);
    // The tick compares with the state last told, which was empty, so the short-lived "b" goes
    // unnoticed.
    blank->Tick();
    EXPECT_TRUE(m_screen->Took({}));
}

TEST_F(TextInputControlTest, KeysAreCheckedAndAnEntryWithoutScriptHasNoBlink)
{
    struct Row {
        char const* keys;
        bool attaches;
    };
    // Too many arguments make the attach fail. A single number is enough for the colour, and
    // "toggle" turns the limit on because it is off by default.
    for (Row const& row : std::vector<Row> { { "CaretColor = 1, 2, 3, 4\r\n", false },
             { "LimitTextToSize = 1, 0\r\n", false }, { "CaretColor = 9\r\nLimitTextToSize = toggle\r\n", true } }) {
        SCOPED_TRACE(row.keys);
        Screen(EntrySection("Entry", 20, row.keys));
        std::unique_ptr<TextInputControl> const entry(Make<TextInputControl>("Entry"));
        EXPECT_EQ(entry != nullptr, row.attaches);
        if (entry != nullptr) {
            EXPECT_TRUE(entry->GetLimitTextToSize());
        }
        // Whatever the refused keys reported must not be counted by the checks further down.
        m_services.ClearReports();
    }

    // Created directly with a null script, so place and visibility, otherwise read from keys, are
    // set by hand below.
    std::unique_ptr<TextInputControl> bare(
        dynamic_cast<TextInputControl*>(CreateTextInputControl(String("Bare"), m_screen.get(), nullptr)));
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(bare->Attach(m_manager->GetRootControl(), nullptr));
    bare->SetRectangle(Ravo::Omk::Rect(0, 0, 20, 10));
    bare->SetVisible(true);
    EXPECT_TRUE(m_manager->SetFocus(bare.get()));
    // The missing blink is reported when the focus comes, but the focus is still given and typing
    // works. Losing the focus reports it once more.
    EXPECT_TRUE(m_services.TakeReports({ RecordedReport(MessengerError::kGeneralFailure) }));
    m_manager->CharEvent('a', false);
    EXPECT_EQ(bare->GetText(), String("a"));
    EXPECT_TRUE(m_manager->SetFocus(nullptr));
    EXPECT_TRUE(m_services.TakeReports({ RecordedReport(MessengerError::kGeneralFailure) }));
}

}
