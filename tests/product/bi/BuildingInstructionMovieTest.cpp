#include "controls/ImageControl.h"
#include "controls/MovieControl.h"
#include "framework/graphics/Graphic.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieControllerHandle.h"
#include "product/bi/BuildingInstruction.h"
#include "product/bi/MovieControlStepDisplay.h"
#include "tests/product/bi/GeneratedStepsScreenTest.h"

#include <plat/test.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

// Four generated steps of 8 frames at 40 movie units a frame (step S red 60 * S, frame N green
// 16 * N), steps 1 and 3 with transitions of 4 frames (blue 200), played in a movie control
// of the application's screen from the instruction file in the shared folder's
// "Instructions".
class BuildingInstructionMovieTest : public GeneratedStepsScreenTest {
protected:
    ~BuildingInstructionMovieTest() override
    {
        m_instruction.reset();
        m_display.reset();
        m_movie.reset();
        m_elementDisplay.reset();
    }

    void Load()
    {
        Start("[BuildDisplay]\r\n\r\n[ElementDisplay]\r\n");
        m_movie = std::make_unique<MovieControl>(String("BuildDisplay"), &m_screen, Sections());
        ASSERT_TRUE(m_movie->Init());
        ASSERT_TRUE(m_movie->Attach(Viewport().GetRootControl(), nullptr));
        m_movie->SetSize(Point(64, 48));
        m_elementDisplay = std::make_unique<ImageControl>(String("ElementDisplay"), &m_screen, Sections());
        ASSERT_TRUE(m_elementDisplay->Init());
        ASSERT_TRUE(m_elementDisplay->Attach(Viewport().GetRootControl(), nullptr));
        m_display = std::make_unique<MovieControlStepDisplay>(*m_movie);
        m_instruction = std::make_unique<BuildingInstruction>(
            String(kIdent), m_display.get(), m_elementDisplay.get(), &m_elementState);
        ASSERT_TRUE(m_instruction->Load(String("Instructions"), String(), String(), Point(64, 48)));
    }

    // The frame loop's ticks until the instruction is ready again.
    void PlayOut()
    {
        for (int tick = 0; tick < 200 && m_instruction->GetPlayState() != BuildingInstruction::kReady; ++tick) {
            plat::test::AdvanceClock(20ms);
            m_movie->GetController()->Idle();
            m_movie->Tick();
            m_instruction->Poll();
        }
        ASSERT_EQ(m_instruction->GetPlayState(), BuildingInstruction::kReady);
    }

    // The step, the frame and the colour of the frame shown: red 60 * step, green 16 * frame.
    void ExpectShown(std::uint32_t step, std::uint32_t frame)
    {
        EXPECT_EQ(m_instruction->GetPosition(), step);
        EXPECT_EQ(m_instruction->GetStepLength(), 8U);
        EXPECT_EQ(m_instruction->GetStepPosition(), frame);
        Ravo::Omk::Graphic* const graphic = m_movie->GetController()->GetControllerHandle()->Graphic();
        Point const at(2, 2);
        Ravo::Omk::Colour const colour = graphic->MapPixel(graphic->Pixel(&at));
        EXPECT_EQ(colour.Red(), int(60 * step));
        EXPECT_EQ(colour.Green(), int(16 * std::min(frame, 7U)));
        EXPECT_EQ(colour.Blue(), 0);
    }

    ElementDisplayState m_elementState;
    std::unique_ptr<MovieControl> m_movie;
    std::unique_ptr<ImageControl> m_elementDisplay;
    std::unique_ptr<MovieControlStepDisplay> m_display;
    std::unique_ptr<BuildingInstruction> m_instruction;
};

TEST_F(BuildingInstructionMovieTest, StepsAndTransitionsPlayThroughNextPrevFwdFastAndRwdFast)
{
    Load();
    ExpectShown(1, 0);
    // Frames, not movie units (40 a frame).
    m_instruction->FwdFast(3);
    ExpectShown(1, 3);
    EXPECT_EQ(m_movie->GetPosition(1), 120U);
    m_instruction->PositionStep(5);
    ExpectShown(1, 5);

    // Through step 1's transition to step 2, whose movie follows at once.
    m_instruction->Next();
    EXPECT_EQ(m_instruction->GetPlayState(), BuildingInstruction::kNextTransition);
    EXPECT_EQ(m_instruction->GetStepLength(), 4U);
    PlayOut();
    ExpectShown(2, 0);
    m_instruction->Next();
    ExpectShown(3, 0);
    m_instruction->FwdFast(20);
    EXPECT_EQ(m_instruction->GetPlayState(), BuildingInstruction::kFwdFastTransition);
    PlayOut();
    ExpectShown(4, 0);

    // Back through step 3's transition, played backward into step 3's beginning.
    m_instruction->Prev();
    EXPECT_EQ(m_instruction->GetPlayState(), BuildingInstruction::kPrevTransition);
    EXPECT_EQ(m_instruction->GetPosition(), 3U);
    PlayOut();
    ExpectShown(3, 0);
    // Step 2 has no transition: it is loaded at its end.
    m_instruction->RwdFast(2);
    ExpectShown(2, 8);
    // Eight frames back, then step 1's transition backward, then step 1 at its end.
    m_instruction->RwdFast(25);
    EXPECT_EQ(m_instruction->GetPlayState(), BuildingInstruction::kRwdFastTransition);
    PlayOut();
    ExpectShown(1, 8);
    m_instruction->Rwd();
    ExpectShown(1, 7);
    m_instruction->GotoStep(4);
    ExpectShown(4, 0);
    EXPECT_EQ(m_instruction->GetButtonStates().next, 0);
    // Played to its end.
    m_instruction->Play();
    for (int tick = 0; tick < 100; ++tick) {
        plat::test::AdvanceClock(20ms);
        m_movie->GetController()->Idle();
        m_movie->Tick();
        m_instruction->Poll();
    }
    ExpectShown(4, 8);
    EXPECT_EQ(m_instruction->GetButtonStates().fwd, 0);
}

}
