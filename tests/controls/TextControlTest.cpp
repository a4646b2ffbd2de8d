/*
 * Drives a text control through script keys, messages and direct calls, then checks the pixels,
 * the reports to the services and the screen's log. A fixture puts a picture, a locale table and
 * two font sections in place and starts a small 32-bit screen. Controls come either from a section
 * of a script or without one, attached by hand. Drawing tests paint over a known background and
 * compare the whole picture with one built from rectangles, so a stray pixel fails too. Reports
 * gather in the services, and the tests take or clear them between steps so that an old one is not
 * mistaken for a new one.
 */
#include "controls/TextControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/MessengerError.h"
#include "tests/controls/ControlScreenFixture.h"
#include "tests/support/GraphicPrinters.h"

#include <memory>
#include <string>
#include <vector>

using Ravo::Omk::Graphic;
using Ravo::Omk::GraphicSystem;
using Ravo::Omk::PixelFormat;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;
using Horizontal = Font::HorizontalAlignment;
using Vertical = Font::VerticalAlignment;

namespace {

// The two inks differ so that a picture also shows which font drew it: kInk comes from the bitmap
// of "Boxes", kBoxInk from AligningFont.
constexpr std::uint32_t kBackground = 0x101010;
constexpr std::uint32_t kInk = 0xFFFF00;
constexpr std::uint32_t kBoxInk = 0x00FFFF;

// A font kind of these tests that places its text by the alignments, as a system font does,
// where the bitmap fonts keep it at the box's top-left: each character a solid 4 by 4 box,
// 5 pixels apart, so a text of n characters is 5n - 1 pixels wide.
class AligningFont : public MessengerFont {
public:
    using MessengerFont::MessengerFont;

    // The gap after the last character is not counted: "AB" is 5 * 2 - 1 = 9 wide. An empty text
    // is handled apart, since the formula would give -1 for it; its height stays 4.
    static Point Measure(String const& text) { return Point(text.IsEmpty() ? 0 : 5 * text.Length() - 1, 4); }

    Point MeasureText(Point const&, String const& text, std::uint32_t, std::uint32_t) override { return Measure(text); }
    // Alignments arrive as plain integers and are cast back to the enums. A value that no branch
    // names, such as Left or Justified, leaves the text at the box's left or top edge.
    bool DrawText(Graphic& target, Rect const& box, std::int32_t vertical, std::int32_t horizontal, String const& text,
        std::uint32_t start, std::uint32_t count) override
    {
        // For "AB" in the box from (10, 6) to (40, 18), Right gives 40 - 9 = 31 and Center 10 + 21
        // / 2 = 20, the odd pixel being dropped by the integer division. Bottom gives 18 - 4 = 14
        // and Center 6 + 8 / 2 = 10.
        Point const size = Measure(text);
        Point at(box.left, box.top);
        if (Horizontal(horizontal) == Horizontal::Right)
            at.x = box.right - size.x;
        else if (Horizontal(horizontal) == Horizontal::Center)
            at.x = box.left + (box.right - box.left - size.x) / 2;
        if (Vertical(vertical) == Vertical::Bottom)
            at.y = box.bottom - size.y;
        else if (Vertical(vertical) == Vertical::Center)
            at.y = box.top + (box.bottom - box.top - size.y) / 2;
        return DrawTextRange(target, at, text, start, count);
    }
    // Draws the whole text from the position on; the range parameters are left unnamed and have no
    // effect.
    bool DrawTextRange(Graphic& target, Point const& position, String const& text, std::uint32_t,
        std::uint32_t) override
    {
        for (std::uint32_t i = 0; i < text.Length(); ++i) {
            // The right and bottom edges are exclusive, as Expected fills them, so a glyph covers
            // 4 columns and the fifth stays background.
            Rect const glyph(position.x + 5 * std::int32_t(i), position.y, position.x + 5 * std::int32_t(i) + 4,
                position.y + 4);
            target.DrawRectangle(&glyph, kBoxInk, true, Ravo::Omk::kRasterOpCopy);
        }
        return true;
    }
    // Glyphs are drawn as filled rectangles, so there is nothing to load for any pixel format.
    bool Load(PixelFormat const*, GraphicSystem::Memory) override { return true; }
};

// The font stays owned here until Init succeeds, so a failed one is destroyed and null returned.
// On success the caller gets the raw pointer and the ownership.
Messenger* CreateAligningFont(String const& name, Messenger* parent, Script* script)
{
    auto font = std::make_unique<AligningFont>(name, parent, script);
    if (!font->Init())
        return nullptr;
    return font.release();
}

// Ties the class name to the creator, so that the fixture's section "Aligned" can ask for it with
// "Class = AligningFont". As a namespace-scope object it is constructed before the tests run.
ClassRegistrar const s_aligningFont(String("AligningFont"), &CreateAligningFont);

// A viewport of 48 by 32 in 32 bits, the locale table "strings.loc", the bitmap font "Boxes"
// (every glyph a 3 by 3 yellow block, 4 pixels apart) and the aligning font "Aligned".
class TextControlTest : public ControlScreenTest {
protected:
    static constexpr int kWidth = 48;
    static constexpr int kHeight = 32;

    TextControlTest()
    {
        // The picture is one solid colour, so a glyph cut from it is a plain block of kInk.
        m_files.Put("ink.bmp", Picture(8, 8, [](int, int) { return kInk; }));
        // The length is passed because the entries are separated by zero bytes; without it the
        // string would end after "Greeting". The four words and their zeros make 9 + 6 + 9 + 4 =
        // 28 bytes.
        m_files.Put("strings.loc", std::string("Greeting\0Hello\0Farewell\0Bye\0", 28));
        // Only the codes 65 and 66, "A" and "B", get glyphs in "Boxes", so the tests that compare
        // pixels in that font draw "AB".
        MakeCache("[Boxes]\r\nClass = BitmapFont\r\nBitmap = ink.bmp\r\nChar = 65, 0, 0, 3, 3, 4\r\n"
                  "Char = 66, 0, 0, 3, 3, 4\r\n\r\n"
                  "[Aligned]\r\nClass = AligningFont\r\n\r\n");
        StartScreen(kWidth, kHeight, PixelFormat::kXRGB8888);
    }

    TextControl* Text(char const* name) { return Make<TextControl>(name); }

    // A control without a defining script, as the rows of a list make them, attached.
    TextControl* Unscripted(char const* name, Rect const& rect)
    {
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns a pointer. No section supplies a rectangle or visibility, so
        // both are set by hand after the attach.
        auto* const control = dynamic_cast<TextControl*>(CreateTextControl(String(name), m_screen.get(), nullptr));
        EXPECT_NE(control, nullptr);
        EXPECT_TRUE(control->Attach(m_manager->GetRootControl(), nullptr));
        control->SetRectangle(rect);
        control->SetVisible(true);
        return control;
    }

    void Paint() { ControlScreenTest::Paint(kBackground); }

    // The background with the rectangles filled in the colour.
    static std::vector<std::uint32_t> Expected(std::vector<Rect> const& boxes, std::uint32_t colour)
    {
        // Pixels are stored row by row, with (x, y) at y * kWidth + x. An empty list of boxes
        // gives the plain background, whatever the colour.
        std::vector<std::uint32_t> pixels(std::size_t(kWidth * kHeight), kBackground);
        for (Rect const& box : boxes)
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    pixels[std::size_t(y * kWidth + x)] = colour;
        return pixels;
    }

    void SetVariable(char const* section, char const* key, char const* value)
    {
        ASSERT_TRUE(m_application.GetVariables().SetValue(String(section), String(key), String(value)));
    }

    std::string Variable(char const* section, char const* key)
    {
        String value;
        EXPECT_TRUE(m_application.GetVariables().GetValue(String(section), String(key), value));
        return value.CStr();
    }
};

// The text "AB" at (10, 6) in a rectangle of 30 by 12: 9 by 4 pixels in the aligning font.
constexpr char kLabel[] = "[Label]\r\nClass = TextControl\r\nPosition = 10, 6\r\nSize = 30, 12\r\nVisible = 1\r\n"
                          "Font = Aligned\r\nText = AB\r\n\r\n";

// One control goes through all the rows, so each message has to replace the alignment left by the
// row before.
TEST_F(TextControlTest, TheAlignmentsPlaceTheTextInTheRectangle)
{
    struct Row {
        char const* horizontal;
        char const* vertical;
        Point at;
    };
    // The label spans (10, 6) to (40, 18). Words match in any case, and Justified places the text
    // as Left does. The last row follows "right" and "center", so its result at (10, 6) shows that
    // an unknown word sets the default and does not keep the previous alignment.
    std::vector<Row> const rows = {
        {"Left", "Top", {10, 6}},
        {"Right", "Top", {31, 6}},
        {"Center", "Top", {20, 6}},
        {"Justified", "Bottom", {10, 14}},
        {"right", "center", {31, 10}},
        {"Middle", "Upwards", {10, 6}},
    };
    Screen(kLabel);
    TextControl* const label = Text("Label");
    ASSERT_NE(label, nullptr);
    for (Row const& row : rows) {
        SCOPED_TRACE(std::string(row.horizontal) + " " + row.vertical);
        EXPECT_TRUE(Send(*label, ("Horizontal(" + std::string(row.horizontal) + ")").c_str()));
        EXPECT_TRUE(Send(*label, ("Vertical(" + std::string(row.vertical) + ")").c_str()));
        Paint();
        EXPECT_TRUE(PictureIs(Expected({Rect(row.at.x, row.at.y, row.at.x + 4, row.at.y + 4),
            Rect(row.at.x + 5, row.at.y, row.at.x + 9, row.at.y + 4)}, kBoxInk)));
    }

    // A bitmap font keeps the text at the rectangle's top-left whatever the alignments.
    EXPECT_TRUE(label->SetFont(String("Boxes")));
    Paint();
    // Two 3 by 3 glyphs, 4 pixels apart: columns 10 to 12 and 14 to 16.
    EXPECT_TRUE(PictureIs(Expected({Rect(10, 6, 13, 9), Rect(14, 6, 17, 9)}, kInk)));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TextControlTest, KeysGiveTheFontTextAndAlignments)
{
    // A single item in Text is the text itself; two name a locale table and a key in it, and a
    // third has no effect.
    Screen(std::string(kLabel)
        + "[Greeting]\r\nClass = TextControl\r\nFont = Boxes\r\nText = strings.loc, Greeting, Ignored\r\n"
          "Horizontal = Center\r\nVertical = Bottom\r\n\r\n"
          "[Unknown]\r\nClass = TextControl\r\nText = strings.loc, Nothing\r\nHorizontal = Sideways\r\n\r\n"
          "[NoText]\r\nClass = TextControl\r\nText =\r\n\r\n"
          "[NoFont]\r\nClass = TextControl\r\nFont = Missing\r\n\r\n");
    TextControl* const label = Text("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), String("AB"));
    EXPECT_EQ(label->GetFontName(), String("Aligned"));
    EXPECT_NE(label->GetFont(), nullptr);
    EXPECT_TRUE(label->IsTransparent());
    EXPECT_TRUE(label->HitTest(Point(0, 0)));

    TextControl* const greeting = Text("Greeting");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->GetText(), String("Hello"));
    EXPECT_EQ(greeting->GetHorizontalAlignment(), Horizontal::Center);
    EXPECT_EQ(greeting->GetVerticalAlignment(), Vertical::Bottom);
    EXPECT_TRUE(m_services.TakeReports({}));

    // A key that the table does not hold is reported; the attach succeeds with no text.
    TextControl* const unknown = Text("Unknown");
    // "Unknown" also has no Font key, which leaves the font null without a further report, and its
    // unknown alignment word silently becomes Left.
    ASSERT_NE(unknown, nullptr);
    EXPECT_EQ(unknown->GetText(), String());
    EXPECT_EQ(unknown->GetHorizontalAlignment(), Horizontal::Left);
    EXPECT_EQ(unknown->GetFont(), nullptr);
    EXPECT_TRUE(m_services.TakeReports({MessengerError::kGeneralFailure}));

    // An empty Text key or a font that cannot be opened refuses the whole control, unlike the
    // missing locale key above. Only the presence of some report is checked, and it is cleared so
    // that the second round cannot pass on the first one's report.
    for (char const* refused : {"NoText", "NoFont"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(Text(refused), nullptr);
        EXPECT_FALSE(m_services.ReportsAre({}));
        m_services.ClearReports();
    }
}

TEST_F(TextControlTest, AControlWithoutAScriptShowsNothingUntilItHasAFont)
{
    TextControl* const row = Unscripted("Row", Rect(2, 2, 30, 10));
    EXPECT_FALSE(row->IsTransparent());
    row->SetText(String("AB"));
    Paint();
    // With a text but no font the paint leaves just the background, so the ink passed here is
    // never used.
    EXPECT_TRUE(PictureIs(Expected({}, 0)));
    // Attaching does not open a name stored before.
    EXPECT_TRUE(row->SetFont(String("Boxes")));
    Paint();
    EXPECT_TRUE(PictureIs(Expected({Rect(2, 2, 5, 5), Rect(6, 2, 9, 5)}, kInk)));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TextControlTest, TheTextMessageTakesALiteralOrALocaleText)
{
    TextControl* const row = Unscripted("Row", Rect(0, 0, 20, 8));
    EXPECT_TRUE(Send(*row, "Text(Plain)"));
    EXPECT_EQ(row->GetText(), String("Plain"));
    EXPECT_TRUE(Send(*row, "Text(strings.loc, Farewell)"));
    EXPECT_EQ(row->GetText(), String("Bye"));
    EXPECT_TRUE(m_services.TakeReports({}));

    // A key or table not found is reported and the text stays; the message still succeeds.
    EXPECT_TRUE(Send(*row, "Text(strings.loc, Nothing)"));
    EXPECT_TRUE(Send(*row, "Text(none.loc, Greeting)"));
    EXPECT_EQ(row->GetText(), String("Bye"));
    EXPECT_FALSE(m_services.ReportsAre({}));
    m_services.ClearReports();

    // Without an argument the message itself fails, whereas a failed lookup is reported and still
    // counts as handled.
    EXPECT_FALSE(Send(*row, "Text"));
    EXPECT_EQ(row->GetText(), String("Bye"));
    EXPECT_TRUE(m_services.TakeReports({MessengerError::kGeneralFailure}));
}

// Dirty has to forget what it reports, or the third check could not be false; each call therefore
// covers the changes since the one before.
TEST_F(TextControlTest, OnlyADifferentTextRepaints)
{
    TextControl* const row = Unscripted("Row", Rect(0, 0, 20, 8));
    // Takes the repaint caused by attaching, placing and showing the control, so that the next
    // check sees the first SetText alone.
    EXPECT_TRUE(Dirty());
    row->SetText(String("Name"));
    EXPECT_TRUE(Dirty());
    row->SetText(String("Name"));
    EXPECT_FALSE(Dirty());
    // Texts are compared with their case, unlike font names and alignment words.
    row->SetText(String("NAME"));
    EXPECT_TRUE(Dirty());
    // Left and Top are already in force, so setting them succeeds without a repaint.
    EXPECT_TRUE(row->SetHorizontalAlignment(Horizontal::Left));
    EXPECT_TRUE(row->SetVerticalAlignment(Vertical::Top));
    EXPECT_FALSE(Dirty());
    EXPECT_TRUE(row->SetVerticalAlignment(Vertical::Center));
    EXPECT_TRUE(Dirty());
}

TEST_F(TextControlTest, VariablesTakeTheTextAndGiveItBack)
{
    TextControl* const row = Unscripted("Row", Rect(0, 0, 20, 8));
    row->SetText(String("Anna"));
    // The argument has the form variable(section); a bare name, as in the next WriteVar, is stored
    // under the empty section.
    EXPECT_TRUE(Send(*row, "WriteVar(Name(Login))"));
    EXPECT_EQ(Variable("Login", "Name"), "Anna");
    EXPECT_TRUE(Send(*row, "WriteVar(Unnamed)"));
    EXPECT_EQ(Variable("", "Unnamed"), "Anna");

    SetVariable("Login", "Name", "Bert");
    EXPECT_TRUE(Send(*row, "ReadVar(Name(Login))"));
    EXPECT_EQ(row->GetText(), String("Bert"));
    // A variable's value is read like the argument of the Text message, so two items are looked up
    // in the locale table: the control gets "Hello", not the raw value.
    SetVariable("Login", "Title", "strings.loc, Greeting");
    EXPECT_TRUE(Send(*row, "ReadVar(Title(Login))"));
    EXPECT_EQ(row->GetText(), String("Hello"));
    // Without an argument nothing happens.
    EXPECT_TRUE(Send(*row, "ReadVar"));
    EXPECT_TRUE(Send(*row, "WriteVar"));
    EXPECT_EQ(row->GetText(), String("Hello"));
    EXPECT_TRUE(m_services.TakeReports({}));

    // A variable that does not exist, or whose text does not parse, is reported; the text
    // stays and the message succeeds.
    SetVariable("Login", "Broken", "Open(");
    for (char const* failing : {"ReadVar(Missing(Login))", "ReadVar(Broken(Login))"}) {
        SCOPED_TRACE(failing);
        EXPECT_TRUE(Send(*row, failing));
        EXPECT_EQ(row->GetText(), String("Hello"));
        EXPECT_FALSE(m_services.ReportsAre({}));
        m_services.ClearReports();
    }
}

TEST_F(TextControlTest, SetFontKeepsTheOpenFontForItsNameAndClosesForAnEmptyOne)
{
    TextControl* const row = Unscripted("Row", Rect(0, 0, 20, 8));
    ASSERT_TRUE(row->SetFont(String("Aligned")));
    Font* const open = row->GetFont();
    ASSERT_NE(open, nullptr);
    // Names match in any case. The same pointer and a use count of 1 show that the font was not
    // opened a second time.
    EXPECT_TRUE(row->SetFont(String("ALIGNED")));
    EXPECT_EQ(row->GetFont(), open);
    EXPECT_EQ(m_fonts->UseCount(String("Aligned")), 1);
    EXPECT_TRUE(row->SetFont(String()));
    EXPECT_EQ(row->GetFont(), nullptr);
    EXPECT_EQ(m_fonts->UseCount(String("Aligned")), 0);
    EXPECT_TRUE(m_services.TakeReports({}));

    // A failed open still stores the name, so GetFontName and GetFont can disagree afterwards.
    EXPECT_FALSE(row->SetFont(String("Missing")));
    EXPECT_EQ(row->GetFont(), nullptr);
    EXPECT_EQ(row->GetFontName(), String("Missing"));
    EXPECT_FALSE(m_services.ReportsAre({}));
    m_services.ClearReports();
}

// Three characters measure 5 * 3 - 1 = 14 by 4. Without a font the call fails with a report and
// the rectangle's 20 by 8 stays; with one, only the size changes and the position is kept.
TEST_F(TextControlTest, FitSizeToTextTakesTheMeasuredSizeOrKeepsItWithoutAFont)
{
    TextControl* const row = Unscripted("Row", Rect(4, 4, 24, 12));
    row->SetText(String("ABA"));
    EXPECT_FALSE(row->FitSizeToText());
    EXPECT_EQ(row->GetSize(), Point(20, 8));
    EXPECT_TRUE(m_services.TakeReports({MessengerError::kGeneralFailure}));

    ASSERT_TRUE(row->SetFont(String("Aligned")));
    EXPECT_TRUE(row->FitSizeToText());
    EXPECT_EQ(row->GetSize(), Point(14, 4));
    EXPECT_EQ(row->GetPosition(), Point(4, 4));
    EXPECT_TRUE(m_services.TakeReports({}));
}

TEST_F(TextControlTest, TheTextTakesEveryClickAndShowsThePointer)
{
    TextControl* const row = Unscripted("Row", Rect(4, 4, 24, 12));
    EXPECT_TRUE(row->SetEnable(true));
    // (10, 8) lies inside the rectangle and (40, 30) outside it, which yields Enter and Exit
    // around the click. The 0 passed to MouseButton comes back as the argument of Pressed and
    // Released.
    m_manager->MouseMoved(Point(10, 8));
    EXPECT_EQ(m_manager->GetCursor()->GetState(), Cursor::Pointer);
    m_manager->MouseButton(Point(10, 8), 0, true, false);
    m_manager->MouseButton(Point(10, 8), 0, false, false);
    m_manager->MouseMoved(Point(40, 30));
    EXPECT_TRUE(m_screen->Took({"Enter", "Pressed(0)", "Released(0)", "Exit"}));
    EXPECT_EQ(m_manager->GetCursor()->GetState(), Cursor::Pointer);
    EXPECT_TRUE(m_services.TakeReports({}));
}

}
