#include "product/bi/BIControl.h"
#include "product/bi/BISliderControl.h"
#include "product/bi/BITextControl.h"
#include "tests/product/bi/GeneratedStepsScreenTest.h"
#include "tests/support/BmpWriter.h"

#include <plat/test.h>

#include <stdexcept>
#include <string>
#include <vector>

using Ravo::Omk::String;

namespace {

// A building screen: over a grey background, the player of 64 by 48 at the top left on four
// generated steps (step S red 60 * S, its frame N green 16 * N; steps 1 and 3 with a
// transition), its step text below it in a font whose digit d is d pixels wide, the slider
// below that, and a Next button that the player enables. The screen's rules join them as a
// title's script does.
constexpr char kScreenLines[] = "Control = Back\r\nControl = Player\r\nControl = StepText\r\nControl = Slider\r\n"
                                "Control = NextButton\r\n"
                                "OpenAction = Message(Player(RequestBILength))\r\n"
                                "OnMessage = BIInitialized(Player), Message(Player(RequestBILength))\r\n"
                                "OnMessage = BILength(Player), Message(StepText(TotalNumberOfSteps), Slider(MaxValue))\r\n"
                                "OnMessage = BIPosition(Player), Message(StepText(Text), Slider(Value))\r\n"
                                "OnMessage = EnableNext(Player), Message(NextButton(Enable(1)))\r\n"
                                "OnMessage = DisableNext(Player), Message(NextButton(Enable(0)))\r\n"
                                "OnMessage = Clicked(NextButton), Message(Player(Next))\r\n"
                                "OnMessage = Value(Slider), Message(Player(GotoStep))\r\n";

constexpr char kSections[] = "[Back]\r\nClass = ImageControl\r\nSize = 640, 480\r\nBitmap = grey.bmp\r\n\r\n"
                             "[Player]\r\nClass = BIControl\r\nSize = 64, 48\r\nSharedPath = Instructions\r\n"
                             "LoadScript = 0001-0000-0000-0042\r\n\r\n"
                             "[StepText]\r\nClass = BITextControl\r\nPosition = 0, 60\r\nSize = 60, 10\r\nFont = Digits\r\n\r\n"
                             "[Slider]\r\nClass = BIHorizontalSliderControl\r\nPosition = 0, 80\r\nSize = 200, 10\r\n"
                             "Bitmap = thumb.bmp\r\n\r\n"
                             "[NextButton]\r\nClass = ButtonControl\r\nPosition = 300, 60\r\nSize = 40, 20\r\nEnable = 0\r\n"
                             "UpBitmap = up.bmp\r\nDownBitmap = up.bmp\r\nRolloverBitmap = up.bmp\r\nDisabledBitmap = up.bmp\r\n\r\n"
                             "[Digits]\r\nClass = BitmapFont\r\nBitmap = ink.bmp\r\nChar = 35, 0, 0, 3, 4, 5\r\n"
                             "Char = 32, 0, 0, 1, 1, 3\r\nChar = 47, 0, 0, 1, 4, 3\r\nChar = 49, 0, 0, 1, 4, 5\r\n"
                             "Char = 50, 0, 0, 2, 4, 5\r\nChar = 51, 0, 0, 3, 4, 5\r\nChar = 52, 0, 0, 4, 4, 5\r\n\r\n";

constexpr std::uint32_t kGrey = 0x808080;
constexpr std::uint32_t kInk = 0xFFFF00;
constexpr std::uint32_t kThumb = 0xC00000;

class BuildingScreenTest : public GeneratedStepsScreenTest {
protected:
    BuildingScreenTest()
    {
        Picture("grey.bmp", 2, 2, kGrey);
        Picture("ink.bmp", 8, 8, kInk);
        Picture("thumb.bmp", 20, 10, kThumb);
        Picture("up.bmp", 40, 20, 0x2020C0);
    }

    void Picture(char const* name, int width, int height, std::uint32_t rgb) const
    {
        std::vector<std::vector<std::uint32_t>> const rows(
            std::size_t(height), std::vector<std::uint32_t>(std::size_t(width), rgb));
        WriteGameFile(name, Ravo::Omk::BmpFile::Stored(24, rows).Bytes());
    }

    // The colour 0xRRGGBB of the window's last presented frame at the point.
    std::uint32_t Shown(int x, int y)
    {
        plat::test::PresentedFrame const frame = plat::test::Frame(Window());
        return frame.pixels[std::size_t(y * frame.width + x)] & 0xFFFFFF;
    }

    BIControl& Player()
    {
        for (GraphicalControl* child = Viewport().GetRootControl()->GetFirstChild(); child != nullptr;
             child = child->GetNextSibling()) {
            if (auto* const player = dynamic_cast<BIControl*>(child))
                return *player;
        }
        throw std::runtime_error("no player");
    }

    // Passes of the frame loop until the player shows the step at its beginning, at most 200.
    void PassUntilStep(std::uint32_t step)
    {
        for (int pass = 0; pass < 200; ++pass) {
            Pass();
            BuildingInstruction const& instruction = *Player().GetInstruction();
            if (instruction.GetPlayState() == BuildingInstruction::kReady && instruction.GetPosition() == step)
                break;
        }
        Pass();
        Pass();
    }

    // What the screen shows of the step: the movie's colour, the step text's digit (d
    // pixels wide after "#" at 5), and the slider's thumb at (200 - 20) * step / 4.
    void ExpectStepShown(std::uint32_t step)
    {
        EXPECT_EQ(Shown(10, 10), (60 * step) << 16);
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(Shown(5 + column, 61), column < int(step) ? kInk : kGrey) << "digit column " << column;
        int const thumb = int(180 * step / 4);
        EXPECT_EQ(Shown(thumb, 85), kThumb);
        EXPECT_EQ(Shown(thumb + 19, 85), kThumb);
        EXPECT_EQ(Shown(thumb + 20, 85), kGrey);
        if (thumb > 0) {
            EXPECT_EQ(Shown(thumb - 1, 85), kGrey);
        }
    }
};

TEST_F(BuildingScreenTest, TheButtonsTheStepTextAndTheSliderFollowThePlayer)
{
    Start(kSections, kScreenLines);
    PassUntilStep(1);
    EXPECT_EQ(Player().GetInstruction()->GetLength(), 4u);
    ExpectStepShown(1);

    // Next through step 1's transition.
    plat::test::MouseMove(Window(), 320, 70);
    plat::test::MouseButton(Window(), kLeft, true);
    plat::test::MouseButton(Window(), kLeft, false);
    PassUntilStep(2);
    ExpectStepShown(2);

    // The slider dragged to its end goes to the last step, whose Next is disabled.
    plat::test::MouseMove(Window(), 100, 85);
    plat::test::MouseButton(Window(), kLeft, true);
    plat::test::MouseMove(Window(), 195, 85);
    plat::test::MouseButton(Window(), kLeft, false);
    PassUntilStep(4);
    ExpectStepShown(4);
    EXPECT_EQ(Player().GetInstruction()->GetButtonStates().next, 0);
}

}
