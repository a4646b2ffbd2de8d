#include "controls/ButtonControl.h"

#include "framework/graphics/Colour.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/ScreenFixture.h"

#include <win32/user.h>

#include <array>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using Ravo::Omk::Colour;
using Ravo::Omk::Rect;
using State = ButtonControl::VisualState;

namespace {

constexpr std::uint32_t kBackground = 0x404040;
constexpr std::uint32_t kUp = 0x2050A0;
constexpr std::uint32_t kRollover = 0x3070E0;
constexpr std::uint32_t kDown = 0x183C78;
constexpr std::uint32_t kDisabled = 0x707070;
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kWhite = 0xFFFFFF;

constexpr int kWidth = 120;
constexpr int kHeight = 32;
constexpr int kCorner = 3;
constexpr int kLeftEdge = 260;

// Three buttons of 120 by 32 over a grey background: their pictures are solid, with magenta
// corners keyed out, and the mask leaves the same corners out. "One" writes its caption in a
// bitmap font of 6 by 8 yellow blocks; "Two" in a white system font, and in the blocks while
// pressed; "Three" has only an up and a disabled picture. Clicking One disables Three,
// clicking Two hides One.
std::string ScreenSections()
{
    std::string glyphs;
    for (int code = 'A'; code <= 'z'; ++code)
        glyphs += "Char = " + std::to_string(code) + ", 0, 0, 6, 8, 7\r\n";
    std::string const states = "UpBitmap = Up.bmp, TransparentColor(255, 0, 255)\r\n"
                               "RolloverBitmap = Rollover.bmp, TransparentColor(255, 0, 255)\r\n"
                               "DownBitmap = Down.bmp, TransparentColor(255, 0, 255), Offset(2, 2)\r\n"
                               "DisabledBitmap = Disabled.bmp, TransparentColor(255, 0, 255)\r\n"
                               "SelectionMask = Mask.bmp\r\n";
    auto const place = [](int index) {
        return "Position = " + std::to_string(kLeftEdge) + ", " + std::to_string(150 + 60 * index) + "\r\n";
    };
    return "[Blocks]\r\nClass = BitmapFont\r\nBitmap = Glyphs.bmp\r\n" + glyphs + "\r\n"
        + "[Sans]\r\nClass = SystemFont\r\nName = Arial\r\nSize = 18\r\nColor = 255, 255, 255\r\n\r\n"
        + "[Back]\r\nClass = ImageControl\r\nBitmap = Back.bmp\r\nSize = 640, 480\r\n\r\n"
        + "[One]\r\nClass = ButtonControl\r\n" + place(0) + states + "Font = Blocks\r\nText = One\r\n\r\n"
        + "[Two]\r\nClass = ButtonControl\r\n" + place(1) + states + "Font = Sans\r\nDownFont = Blocks\r\nText = Two\r\n\r\n"
        + "[Three]\r\nClass = ButtonControl\r\n" + place(2)
        + "UpBitmap = Up.bmp, TransparentColor(255, 0, 255)\r\nDisabledBitmap = Disabled.bmp, TransparentColor(255, 0, 255)\r\n"
          "SelectionMask = Mask.bmp\r\nFont = Blocks\r\nText = Three\r\n\r\n";
}

constexpr char kStartLines[] = "Control = Back\r\nControl = One\r\nControl = Two\r\nControl = Three\r\n"
                               "OnMessage = Clicked(One), Message(Three(Enable(false)))\r\n"
                               "OnMessage = Clicked(Two), Message(One(Visible(false)))\r\n";

bool InCorner(int x, int y)
{
    bool const left = x < kCorner, right = x >= kWidth - kCorner;
    bool const top = y < kCorner, bottom = y >= kHeight - kCorner;
    return (left || right) && (top || bottom);
}

std::vector<std::vector<std::uint32_t>> Rows(int width, int height, std::function<std::uint32_t(int, int)> const& pixel)
{
    std::vector<std::vector<std::uint32_t>> rows(std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), 0));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rows[std::size_t(y)][std::size_t(x)] = pixel(x, y);
    return rows;
}

// A screen of three buttons of one size in a column on the real viewport, over a background,
// and the pixels of the painted back graphic inside them.
GraphicalControl* Find(GraphicalControl* parent, char const* name)
{
    for (GraphicalControl* child = parent->GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        if (child->GetName() == name)
            return child;
        if (GraphicalControl* const nested = Find(child, name))
            return nested;
    }
    return nullptr;
}

class ButtonScreen : public ScreenTest {
protected:
    ButtonScreen(int left, std::array<int, 3> tops, int width, int height)
        : m_left(left)
        , m_tops(tops)
        , m_width(width)
        , m_height(height)
    {
        WriteGameFile("Back.bmp", Ravo::Omk::BmpFile::Stored(24, Rows(2, 2, [](int, int) { return kBackground; })).Bytes());
    }

    // The button of that name, among the viewport's controls and the ones nested in them.
    ButtonControl& Button(char const* name)
    {
        if (auto* const button = dynamic_cast<ButtonControl*>(Find(Viewport().GetRootControl(), name)))
            return *button;
        ADD_FAILURE() << name;
        throw std::runtime_error(name);
    }

    // The display's pixel value of the colour 0xRRGGBB.
    std::uint32_t Display(std::uint32_t rgb)
    {
        Colour const colour = Colour::FromRGB(std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb));
        return Viewport().GetBackGraphic().MapColour(&colour);
    }

    // The back graphic's pixel inside the button (of index 0 to 2), as the display has it.
    std::uint32_t At(int button, int x, int y) { return BackPixel(m_left + x, m_tops[std::size_t(button)] + y); }

    // The box around the button's pixels of the colour, and their number.
    Rect Ink(int button, std::uint32_t rgb, int* count = nullptr)
    {
        std::uint32_t const pixel = Display(rgb);
        Rect box(m_width, m_height, 0, 0);
        int found = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (At(button, x, y) == pixel) {
                    ++found;
                    box = Rect(std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                        std::max(box.bottom, y + 1));
                }
        if (count != nullptr)
            *count = found;
        return box;
    }

    void MoveTo(int button, int x, int y)
    {
        plat::test::MouseMove(Window(), m_left + x, m_tops[std::size_t(button)] + y);
        Pass();
    }

    void Press(bool down)
    {
        plat::test::MouseButton(Window(), kLeft, down);
        Pass();
    }

    int m_left;
    std::array<int, 3> m_tops;
    int m_width;
    int m_height;
};

class ButtonScreenTest : public ButtonScreen {
protected:
    ButtonScreenTest()
        : ButtonScreen(kLeftEdge, {150, 210, 270}, kWidth, kHeight)
    {
        auto const picture = [](std::uint32_t colour) {
            return Ravo::Omk::BmpFile::Stored(24,
                Rows(kWidth, kHeight, [colour](int x, int y) { return InCorner(x, y) ? kMagenta : colour; }))
                .Bytes();
        };
        WriteGameFile("Up.bmp", picture(kUp));
        WriteGameFile("Rollover.bmp", picture(kRollover));
        WriteGameFile("Down.bmp", picture(kDown));
        WriteGameFile("Disabled.bmp", picture(kDisabled));
        WriteGameFile("Mask.bmp", Ravo::Omk::BmpFile::Stored(8,
            Rows(kWidth, kHeight, [](int x, int y) { return InCorner(x, y) ? 0u : 1u; }), {0x000000, 0xFFFFFF})
                .Bytes());
        WriteGameFile("Glyphs.bmp", Ravo::Omk::BmpFile::Stored(24, Rows(8, 8, [](int, int) { return kYellow; })).Bytes());
    }

    std::vector<State> States()
    {
        return {Button("One").GetVisualState(), Button("Two").GetVisualState(), Button("Three").GetVisualState()};
    }
};

TEST_F(ButtonScreenTest, ThreeButtonsGoThroughTheirStatesOnTheViewport)
{
    ASSERT_TRUE(StartScreen(kStartLines, ScreenSections()));
    Pass();
    plat::test::MouseMove(Window(), 10, 10);
    Pass();

    // Up: the corners keyed out, the blocks at the top-left (a bitmap font keeps no
    // alignment), the system font's caption centred, as a button without alignment keys is.
    EXPECT_EQ(States(), (std::vector<State>{State::Up, State::Up, State::Up}));
    for (int button = 0; button < 3; ++button) {
        EXPECT_EQ(At(button, kWidth - 1, kHeight - 1), Display(kBackground)) << button;
        EXPECT_EQ(At(button, kWidth - 1 - kCorner, kHeight - 1), Display(kUp)) << button;
        EXPECT_EQ(At(button, 60, 28), Display(kUp)) << button;
    }
    EXPECT_EQ(Button("Two").GetHorizontalAlignment(), Font::HorizontalAlignment::Center);
    EXPECT_EQ(Button("Two").GetVerticalAlignment(), Font::VerticalAlignment::Center);
    EXPECT_EQ(Ink(0, kYellow), Rect(0, 0, 20, 8));
    EXPECT_EQ(At(0, 6, 4), Display(kUp));
    Rect const caption = Ink(1, kWhite);
    ASSERT_TRUE(caption.HasArea());
    EXPECT_NEAR(caption.left + caption.right, kWidth, 4);
    EXPECT_NEAR(caption.top + caption.bottom, kHeight, 6);

    // A masked corner is not the button; inside it, the rollover picture.
    MoveTo(0, kWidth - 2, kHeight - 2);
    EXPECT_EQ(Button("One").GetVisualState(), State::Up);
    MoveTo(0, 60, 16);
    EXPECT_EQ(States(), (std::vector<State>{State::Rollover, State::Up, State::Up}));
    EXPECT_EQ(At(0, 60, 28), Display(kRollover));
    EXPECT_EQ(Ink(0, kYellow), Rect(0, 0, 20, 8));

    // Clicking One disables Three; the pointer stays over One.
    Press(true);
    EXPECT_EQ(At(0, 60, 28), Display(kDown));
    Press(false);
    EXPECT_EQ(States(), (std::vector<State>{State::Rollover, State::Up, State::Disabled}));
    EXPECT_EQ(At(2, 60, 28), Display(kDisabled));
    EXPECT_EQ(At(2, kWidth - 1, 0), Display(kBackground));

    // Held down on Two: its pressed picture two pixels down and right, its caption in the
    // pressed state's font; One is up again.
    MoveTo(1, 60, 16);
    Press(true);
    EXPECT_EQ(States(), (std::vector<State>{State::Up, State::Pressed, State::Disabled}));
    EXPECT_EQ(At(0, 60, 28), Display(kUp));
    EXPECT_EQ(At(1, 60, 28), Display(kDown));
    EXPECT_EQ(At(1, 1, 30), Display(kBackground));
    EXPECT_EQ(At(1, 2 + kCorner, 30), Display(kDown));
    EXPECT_EQ(Ink(1, kYellow), Rect(0, 0, 20, 8));
    EXPECT_FALSE(Ink(1, kWhite).HasArea());
    EXPECT_TRUE(plat::test::CaptureWindow(Window(), "button-screen.png"));

    // Released over Two, the click hides One: the background shows where it was.
    Press(false);
    EXPECT_EQ(States(), (std::vector<State>{State::Hidden, State::Rollover, State::Disabled}));
    EXPECT_EQ(At(0, 60, 28), Display(kBackground));
    EXPECT_EQ(Ink(0, kYellow), Rect(kWidth, kHeight, 0, 0));
    EXPECT_EQ(At(1, 60, 28), Display(kRollover));
    EXPECT_EQ(Ink(1, kWhite), caption);
    EXPECT_TRUE(Stop());
}

}

namespace {

// The menu's buttons as demo/make-media makes them: the four state pictures of 220 by 48 on
// magenta, the mask whose plate is pixel 1, and the glyph sheet with its font section.
constexpr std::uint32_t kUpRim = 0xC8D8F0;
constexpr std::uint32_t kRolloverRim = 0xFFFFFF;
constexpr std::uint32_t kDownRim = 0x8098C0;
constexpr std::uint32_t kDisabledRim = 0xA0A0A0;
constexpr std::uint32_t kGold = 0xFFD24A;
constexpr int kMenuLeft = 210;

class MenuButtonsTest : public ButtonScreen {
protected:
    MenuButtonsTest()
        : ButtonScreen(kMenuLeft, {150, 210, 270}, 220, 48)
    {
        for (char const* name : {"MenuButtonUp.bmp", "MenuButtonRollover.bmp", "MenuButtonDown.bmp",
                 "MenuButtonDisabled.bmp", "MenuButtonMask.bmp", "FontSmall.bmp", "FontSmall.ini"})
            std::filesystem::copy_file(std::filesystem::path(VORLUND_DEMO_MEDIA) / name, m_game / name);
    }

    // The buttons in a panel (a sliding container, standing still) as the demo's menu has them;
    // Quit disabled until Help is clicked.
    static std::string Sections()
    {
        auto const button = [](char const* name, int index, char const* font, char const* text) {
            return std::string("[") + name + "]\r\nClass = ButtonControl\r\nPosition = 0, " + std::to_string(60 * index)
                + "\r\nUpBitmap = MenuButtonUp.bmp, TransparentColor(255, 0, 255)\r\n"
                  "RolloverBitmap = MenuButtonRollover.bmp, TransparentColor(255, 0, 255)\r\n"
                  "DownBitmap = MenuButtonDown.bmp, TransparentColor(255, 0, 255), Offset(1, 1)\r\n"
                  "DisabledBitmap = MenuButtonDisabled.bmp, TransparentColor(255, 0, 255)\r\n"
                  "SelectionMask = MenuButtonMask.bmp\r\nFont = "
                + font + "\r\nText = \"" + text + "\"\r\n";
        };
        return "[Small]\r\nDefined = FontSmall.ini\r\n\r\n"
               "[Label]\r\nClass = SystemFont\r\nName = Arial\r\nSize = 20\r\nBold = true\r\nColor = 255, 255, 255\r\n\r\n"
               "[Back]\r\nClass = ImageControl\r\nBitmap = Back.bmp\r\nSize = 640, 480\r\n\r\n"
               "[ButtonPanel]\r\nClass = SlidingControl\r\nPosition = "
            + std::to_string(kMenuLeft) + ", 150\r\nSize = 220, 168\r\n"
            + "Control = StartButton\r\nControl = HelpButton\r\nControl = QuitButton\r\n\r\n"
            + button("StartButton", 0, "Small", "  Start") + "\r\n" + button("HelpButton", 1, "Label", "Help") + "\r\n"
            + button("QuitButton", 2, "Label", "Quit") + "Enable = false\r\n";
    }
};

TEST_F(MenuButtonsTest, TheGeneratedButtonsShowTheirStatesMaskAndCaptionsInBothFonts)
{
    ASSERT_TRUE(StartScreen("Control = Back\r\nControl = ButtonPanel\r\n"
                            "OnMessage = Clicked(HelpButton), Message(QuitButton(Enable(true)))\r\n",
        Sections()));
    Pass();
    plat::test::MouseMove(Window(), 10, 10);
    Pass();
    EXPECT_TRUE(Boxes().empty());

    // Up, the plate's corners keyed out; the bitmap font's caption in gold from the top-left,
    // after two blank cells, on the middle rows; the system font's centred.
    for (int button = 0; button < 3; ++button)
        EXPECT_EQ(At(button, 0, 0), Display(kBackground)) << button;
    EXPECT_EQ(At(0, 1, 24), Display(kUpRim));
    EXPECT_EQ(At(1, 1, 24), Display(kUpRim));
    EXPECT_EQ(At(2, 1, 24), Display(kDisabledRim));
    int count = 0;
    Rect const gold = Ink(0, kGold, &count);
    EXPECT_GT(count, 100);
    EXPECT_GE(gold.left, 24);
    EXPECT_LE(gold.right, 24 + 5 * 12);
    EXPECT_GE(gold.top, 12);
    EXPECT_LE(gold.bottom, 36);
    Rect const box = Ink(1, kWhite, &count);
    EXPECT_GT(count, 20);
    EXPECT_NEAR(box.left + box.right, 220, 6);
    EXPECT_NEAR(box.top + box.bottom, 48, 8);

    // The mask: over a keyed corner the button is not entered; on the plate it rolls over.
    MoveTo(0, 1, 1);
    EXPECT_EQ(Button("StartButton").GetVisualState(), State::Up);
    MoveTo(0, 110, 24);
    EXPECT_EQ(Button("StartButton").GetVisualState(), State::Rollover);
    EXPECT_EQ(At(0, 1, 24), Display(kRolloverRim));
    EXPECT_EQ(Ink(0, kGold), gold);

    // Pressed: the darker plate one pixel down and right.
    Press(true);
    EXPECT_EQ(Button("StartButton").GetVisualState(), State::Pressed);
    EXPECT_EQ(At(0, 2, 25), Display(kDownRim));
    EXPECT_TRUE(plat::test::CaptureWindow(Window(), "menu-buttons.png"));
    Press(false);

    // The disabled button takes no rollover; a click on Help reaches the screen through the
    // panel, and the screen's message enables Quit.
    MoveTo(2, 110, 24);
    EXPECT_EQ(Button("QuitButton").GetVisualState(), State::Disabled);
    EXPECT_EQ(At(2, 1, 24), Display(kDisabledRim));
    MoveTo(1, 110, 24);
    Press(true);
    Press(false);
    EXPECT_EQ(Button("QuitButton").GetVisualState(), State::Up);
    EXPECT_EQ(At(2, 1, 24), Display(kUpRim));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Stop());
}

}
