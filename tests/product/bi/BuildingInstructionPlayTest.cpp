/*
 * Drives a loaded instruction with commands and checks its step, play state, attached movie and
 * frame. A command acts at once, but a transition needs time: the command only attaches the
 * transition's movie, and the step that follows is loaded by a poll after that movie has ended.
 * The tests therefore look twice, right after the command and again after PlayOut, which advances
 * frames and polls. The display's log is shared by setup and checks, so it is emptied before the
 * part under test. Later tests cover the button states, steps that fail to load and the element
 * display.
 */
#include "engine/MessengerError.h"
#include "tests/product/bi/BuildingInstructionFixture.h"

#include <functional>
#include <string>
#include <vector>

using State = BuildingInstruction::PlayState;

namespace {

// Where the instruction stands: the step, the play state, the movie in the display and its
// frame.
struct Standing {
    std::uint32_t step;
    State state;
    // During a transition this is the transition's movie, not the movie of the step.
    std::string movie;
    std::uint32_t frame;
};

// Adds a standard instruction of five steps and two checks to the shared fixture: one for where
// the instruction stands and one for which movies it asked for.
class BuildingInstructionPlayTest : public BuildingInstructionTest {
protected:
    // Five steps of 10 frames, step 3 with a transition of 4 frames.
    void LoadFive()
    {
        LoadSteps({ { "p1.bmp", "m1.mov" }, { "p2.bmp", "m2.mov" }, { "p3.bmp", "m3.mov", 10, "t3.mov" },
            { "p4.bmp", "m4.mov" }, { "p5.bmp", "m5.mov" } });
    }

    void ExpectStanding(Standing const& expected)
    {
        EXPECT_EQ(m_instruction->GetPosition(), expected.step);
        EXPECT_EQ(m_instruction->GetPlayState(), expected.state);
        EXPECT_EQ(m_movies.Attached(), expected.movie);
        // The frame counts in the attached movie, so during a transition it is the transition's
        // frame: going backward through t3.mov starts at 4, its end.
        EXPECT_EQ(m_instruction->GetStepPosition(), expected.frame);
    }

    // The movies that the display was given since the log was last taken.
    std::vector<std::string> MoviesSet()
    {
        std::vector<std::string> set;
        for (std::string const& entry : m_movies.TakeLog()) {
            // Cuts off the four characters of "Set(" and the closing bracket: "Set(m2.mov)" has 11
            // characters, and 6 from index 4 give "m2.mov". Taking the log empties it, so entries
            // of other kinds are gone afterwards too.
            if (entry.rfind("Set(", 0) == 0)
                set.push_back(entry.substr(4, entry.size() - 5));
        }
        return set;
    }
};

// One run of commands from a step of the five and where it ends.
struct CommandRun {
    char const* name;
    std::uint32_t fromStep;
    std::uint32_t fromFrame;
    std::function<void(BuildingInstruction&)> commands;
    std::vector<std::string> moviesSet;
    // Checked right after the commands, before a frame is advanced or a poll is made; "after" is
    // checked once the movie has played out.
    Standing during;
    Standing after;
};

TEST_F(BuildingInstructionPlayTest, CommandsMoveThroughStepsAndTransitions)
{
    // Prev and RwdFast differ in where they land: after t3.mov has played backward, Prev leaves
    // step 3 at frame 0 and RwdFast at its end, frame 10. Frames left over at a step's border are
    // dropped: RwdFast(25) from step 2, frame 0, stops at frame 10 of step 1. kReady means that no
    // transition is under way, not that the movie stands still, so the two Play rows are kReady
    // while they run.
    std::vector<CommandRun> const runs = {
        { "Next without a transition", 1, 0, [](BuildingInstruction& bi) { bi.Next(); }, { "m2.mov" },
            { 2, State::kReady, "m2.mov", 0 }, { 2, State::kReady, "m2.mov", 0 } },
        { "Next with a transition", 3, 5, [](BuildingInstruction& bi) { bi.Next(); }, { "t3.mov", "m4.mov" },
            { 3, State::kNextTransition, "t3.mov", 0 }, { 4, State::kReady, "m4.mov", 0 } },
        { "Prev in a step's middle", 2, 5, [](BuildingInstruction& bi) { bi.Prev(); }, {},
            { 2, State::kReady, "m2.mov", 0 }, { 2, State::kReady, "m2.mov", 0 } },
        { "Prev at a step's beginning", 2, 0, [](BuildingInstruction& bi) { bi.Prev(); }, { "m1.mov" },
            { 1, State::kReady, "m1.mov", 0 }, { 1, State::kReady, "m1.mov", 0 } },
        { "Prev into a transition", 4, 0, [](BuildingInstruction& bi) { bi.Prev(); }, { "t3.mov", "m3.mov" },
            { 3, State::kPrevTransition, "t3.mov", 4 }, { 3, State::kReady, "m3.mov", 0 } },
        { "FwdFast within the step", 1, 2, [](BuildingInstruction& bi) { bi.FwdFast(5); }, {},
            { 1, State::kReady, "m1.mov", 7 }, { 1, State::kReady, "m1.mov", 7 } },
        // The six frames left over are not stepped in the next step.
        { "FwdFast past the end", 1, 6, [](BuildingInstruction& bi) { bi.FwdFast(10); }, { "m2.mov" },
            { 2, State::kReady, "m2.mov", 0 }, { 2, State::kReady, "m2.mov", 0 } },
        { "FwdFast into a transition", 3, 8, [](BuildingInstruction& bi) { bi.FwdFast(3); }, { "t3.mov", "m4.mov" },
            { 3, State::kFwdFastTransition, "t3.mov", 0 }, { 4, State::kReady, "m4.mov", 0 } },
        { "RwdFast at step 2", 2, 0, [](BuildingInstruction& bi) { bi.RwdFast(25); }, { "m1.mov" },
            { 1, State::kReady, "m1.mov", 10 }, { 1, State::kReady, "m1.mov", 10 } },
        { "RwdFast into a transition", 4, 1, [](BuildingInstruction& bi) { bi.RwdFast(5); }, { "t3.mov", "m3.mov" },
            { 3, State::kRwdFastTransition, "t3.mov", 4 }, { 3, State::kReady, "m3.mov", 10 } },
        { "RwdFast 0", 2, 0, [](BuildingInstruction& bi) { bi.RwdFast(0); }, {},
            { 2, State::kReady, "m2.mov", 0 }, { 2, State::kReady, "m2.mov", 0 } },
        { "RwdFast on the first step", 1, 3, [](BuildingInstruction& bi) { bi.RwdFast(5); }, {},
            { 1, State::kReady, "m1.mov", 0 }, { 1, State::kReady, "m1.mov", 0 } },
        { "GotoStep 0", 4, 0, [](BuildingInstruction& bi) { bi.GotoStep(0); }, { "m1.mov" },
            { 1, State::kReady, "m1.mov", 0 }, { 1, State::kReady, "m1.mov", 0 } },
        // Only the last step's movie is loaded on the way.
        { "GotoStep 99", 1, 0, [](BuildingInstruction& bi) { bi.GotoStep(99); }, { "m5.mov" },
            { 5, State::kReady, "m5.mov", 0 }, { 5, State::kReady, "m5.mov", 0 } },
        { "GotoStep the current one", 3, 4, [](BuildingInstruction& bi) { bi.GotoStep(3); }, {},
            { 3, State::kReady, "m3.mov", 4 }, { 3, State::kReady, "m3.mov", 4 } },
        { "NextFast 0 reloads the step", 2, 4, [](BuildingInstruction& bi) { bi.NextFast(0); }, { "m2.mov" },
            { 2, State::kReady, "m2.mov", 0 }, { 2, State::kReady, "m2.mov", 0 } },
        { "PrevFast skips transitions", 5, 0, [](BuildingInstruction& bi) { bi.PrevFast(3); }, { "m2.mov" },
            { 2, State::kReady, "m2.mov", 0 }, { 2, State::kReady, "m2.mov", 0 } },
        { "Fwd and Rwd", 2, 3, [](BuildingInstruction& bi) { bi.Fwd(); bi.Fwd(); bi.Rwd(); }, {},
            { 2, State::kReady, "m2.mov", 4 }, { 2, State::kReady, "m2.mov", 4 } },
        { "Play from the end plays from the beginning", 2, 10, [](BuildingInstruction& bi) { bi.Play(); }, {},
            { 2, State::kReady, "m2.mov", 0 }, { 2, State::kReady, "m2.mov", 10 } },
        { "PlayBack from the beginning plays from the end", 2, 0, [](BuildingInstruction& bi) { bi.PlayBack(); }, {},
            { 2, State::kReady, "m2.mov", 10 }, { 2, State::kReady, "m2.mov", 0 } },
    };
    for (CommandRun const& run : runs) {
        SCOPED_TRACE(run.name);
        // A fresh instruction for each run keeps a state left by one run out of the next.
        LoadFive();
        // GotoStep comes first because it loads a step at frame 0, which would undo the frame set
        // by PositionStep. The log is then emptied so that the movies of this setup are not
        // counted as the command's.
        m_instruction->GotoStep(run.fromStep);
        m_instruction->PositionStep(run.fromFrame);
        m_movies.TakeLog();
        run.commands(*m_instruction);
        {
            SCOPED_TRACE("during");
            ExpectStanding(run.during);
        }
        PlayOut();
        {
            SCOPED_TRACE("after");
            ExpectStanding(run.after);
        }
        // Checked only now because the movie that follows a transition is set while PlayOut polls:
        // "Next with a transition" has set just t3.mov before that and m4.mov after it.
        EXPECT_EQ(MoviesSet(), run.moviesSet);
        EXPECT_TRUE(m_services.TakeReports({}));
    }
}

TEST_F(BuildingInstructionPlayTest, TheLastStepsTransitionEndsOnTheLastStepReady)
{
    LoadSteps({ { "p1.bmp", "m1.mov" }, { "p2.bmp", "m2.mov", 10, "outro.mov", 6 } });
    // The "+" turns each lambda into a plain function pointer; without it the two have different
    // types and cannot share a list.
    for (auto command : { +[](BuildingInstruction& bi) { bi.Next(); }, +[](BuildingInstruction& bi) { bi.FwdFast(30); } }) {
        // In the second round step 2 is already current and the Prev below has left it at frame 0,
        // so FwdFast(30) starts from the beginning and runs past the end of 10.
        m_instruction->GotoStep(2);
        m_movies.TakeLog();
        command(*m_instruction);
        EXPECT_EQ(m_movies.Attached(), "outro.mov");
        // The two commands lead to different transition states, so the check only asks that it is
        // not kReady.
        EXPECT_NE(m_instruction->GetPlayState(), State::kReady);
        PlayOut();
        // With no step 3 to go to, the transition returns to step 2 and loads m2.mov again at its
        // end, frame 10, whereas elsewhere a forward transition ends at the next step's frame 0.
        ExpectStanding({ 2, State::kReady, "m2.mov", 10 });
        // Commands act again.
        m_instruction->Prev();
        ExpectStanding({ 2, State::kReady, "m2.mov", 0 });
        // Prev only moved m2.mov back to its beginning, so it adds no third movie.
        EXPECT_EQ(MoviesSet(), (std::vector<std::string> { "outro.mov", "m2.mov" }));
    }
}

TEST_F(BuildingInstructionPlayTest, CommandsWaitWhileATransitionPlaysButPositionStep)
{
    LoadFive();
    m_instruction->GotoStep(3);
    m_instruction->Next();
    m_movies.TakeLog();
    // Nothing is polled or advanced in this loop, so every command meets the same transition at
    // frame 0.
    for (auto command : std::vector<std::function<void(BuildingInstruction&)>> {
             [](BuildingInstruction& bi) { bi.Play(); }, [](BuildingInstruction& bi) { bi.PlayBack(); },
             [](BuildingInstruction& bi) { bi.Stop(); }, [](BuildingInstruction& bi) { bi.Fwd(); },
             [](BuildingInstruction& bi) { bi.Rwd(); }, [](BuildingInstruction& bi) { bi.FwdFast(3); },
             [](BuildingInstruction& bi) { bi.RwdFast(3); }, [](BuildingInstruction& bi) { bi.Next(); },
             [](BuildingInstruction& bi) { bi.Prev(); }, [](BuildingInstruction& bi) { bi.NextFast(1); },
             [](BuildingInstruction& bi) { bi.PrevFast(1); }, [](BuildingInstruction& bi) { bi.GotoStep(1); } })
        command(*m_instruction);
    EXPECT_EQ(m_movies.TakeLog(), std::vector<std::string> {});
    ExpectStanding({ 3, State::kNextTransition, "t3.mov", 0 });
    // PositionStep works on the attached movie, whichever that is, and so moves the transition to
    // its frame 2.
    m_instruction->PositionStep(2);
    ExpectStanding({ 3, State::kNextTransition, "t3.mov", 2 });
}

TEST_F(BuildingInstructionPlayTest, TheButtonStatesFollowTheStepAndTheFrame)
{
    struct Case {
        char const* name;
        std::uint32_t step;
        std::uint32_t frame;
        BuildingInstruction::ButtonStates states;
    };
    LoadSteps({ { "", "m1.mov" }, { "", "m2.mov" }, { "", "one.mov", 1 } });
    for (Case const& c : {
             Case { "first step's beginning", 1, 0, { 1, 1, 0, 1, 0 } },
             Case { "first step's middle", 1, 4, { 1, 1, 1, 1, 1 } },
             Case { "second step's beginning", 2, 0, { 1, 1, 1, 1, 1 } },
             // A movie of one frame is short: nothing to play or step in it.
             Case { "a short last step", 3, 0, { 0, 0, 1, 0, 1 } },
         }) {
        SCOPED_TRACE(c.name);
        // Going to the current step changes nothing, so in the second row, again on step 1, it is
        // PositionStep that sets the frame.
        m_instruction->GotoStep(c.step);
        m_instruction->PositionStep(c.frame);
        BuildingInstruction::ButtonStates const states = m_instruction->GetButtonStates();
        EXPECT_EQ(states.play, c.states.play);
        EXPECT_EQ(states.fwd, c.states.fwd);
        EXPECT_EQ(states.rwd, c.states.rwd);
        EXPECT_EQ(states.next, c.states.next);
        EXPECT_EQ(states.prev, c.states.prev);
    }
    // The loop ended on step 3, whose movie was given one frame.
    EXPECT_EQ(m_instruction->GetStepLength(), 1U);

    // One step only: Next does nothing, Prev returns to the beginning, and at the beginning
    // neither can act.
    LoadSteps({ { "", "m1.mov" } });
    m_instruction->PositionStep(5);
    m_instruction->Next();
    // LoadSteps emptied the log, so an empty list here means that Next asked for no movie.
    EXPECT_EQ(MoviesSet(), std::vector<std::string> {});
    m_instruction->Prev();
    ExpectStanding({ 1, State::kReady, "m1.mov", 0 });
    EXPECT_EQ(m_instruction->GetButtonStates().next, 0);
    EXPECT_EQ(m_instruction->GetButtonStates().prev, 0);
    EXPECT_EQ(m_instruction->GetButtonStates().fwd, 1);
    // The movie has 10 frames by default, so frame 10 is its end and there is nothing left to step
    // forward into.
    m_instruction->PositionStep(10);
    EXPECT_EQ(m_instruction->GetButtonStates().fwd, 0);
}

TEST_F(BuildingInstructionPlayTest, AStepThatDoesNotLoadIsReportedOnceAndTriedAgainAtTheNextCommand)
{
    // The second step has no movie; the display does not know the third step's yet.
    m_movies.AddMovie("m1.mov", 10);
    m_movies.AddMovie("t1.mov", 4);
    // Written by hand because StepsFile makes every movie it names known to the display, and
    // m3.mov must stay unknown for now.
    WriteFile(std::string(kOpening) + "{\"p1.bmp\" \"m1.mov\" \"t1.mov\" \"\", \"p2.bmp\" \"\" \"\" \"\","
              " \"p3.bmp\" \"m3.mov\" \"\" \"\"}");
    ASSERT_TRUE(Load());
    // Step 1's transition plays first; step 2 is tried only when t1.mov has ended. PlayOut polls
    // once more after that, and still there is a single report.
    m_instruction->Next();
    PlayOut();
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure }));
    // The transition stays at its end, and the ticks do not try the step again.
    for (int tick = 0; tick < 20; ++tick)
        m_instruction->Poll();
    EXPECT_TRUE(m_services.TakeReports({}));
    // The position has already moved on to step 2, although the display still holds the
    // transition.
    EXPECT_EQ(m_instruction->GetPosition(), 2U);
    EXPECT_EQ(m_instruction->GetPlayState(), State::kNextTransition);
    // The name is checked before the element display changes.
    EXPECT_EQ(Picture(), "p1.bmp");

    m_movies.TakeLog();
    // A command tries the step again, which gives one new report. The empty movie name is refused
    // before the display is asked, so the log stays empty.
    m_instruction->Play();
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure }));
    EXPECT_EQ(m_movies.TakeLog(), std::vector<std::string> {});

    // The display's report and the step's.
    m_instruction->NextFast(1);
    // NextFast moves on from step 2 although that step never loaded. Step 3 has a movie name, so
    // the attempt reaches the display, which refuses the unknown movie.
    EXPECT_TRUE(m_services.TakeReports({ MessengerError::kGeneralFailure, MessengerError::kGeneralFailure }));
    EXPECT_EQ(m_instruction->GetPosition(), 3U);
    // The picture changes before the movie is set, so it is already step 3's although its movie
    // failed.
    EXPECT_EQ(Picture(), "p3.bmp");

    m_movies.AddMovie("m3.mov", 7);
    m_movies.TakeLog();
    // Now that the movie is known, the same command loads the step and also starts it.
    m_instruction->Play();
    EXPECT_EQ(MoviesSet(), std::vector<std::string> { "m3.mov" });
    EXPECT_EQ(m_instruction->GetPlayState(), State::kReady);
    EXPECT_TRUE(m_movies.IsPlaying());
    EXPECT_TRUE(m_services.TakeReports({}));

    // Goes from 3 straight to 1. Step 2, which has no movie, is passed without being loaded, so
    // nothing is reported.
    m_instruction->PrevFast(2);
    ExpectStanding({ 1, State::kReady, "m1.mov", 0 });
    EXPECT_TRUE(m_services.TakeReports({}));
}


TEST_F(BuildingInstructionPlayTest, TheElementDisplayShowsEachStepsPictureAsItsSettingsSay)
{
    // Set before loading, because the load already shows the first picture with this size and
    // colour.
    m_elementState.size = Ravo::Omk::Point(64, 48);
    m_elementState.transparentColour = Ravo::Omk::String("TransparentColor(255, 0, 255)");
    // Step 3 has no picture, and the open bracket in step 4's picture name cannot be read as a
    // message.
    LoadSteps({ { "p1.bmp", "m1.mov", 10, "t1.mov" }, { "p2.bmp", "m2.mov", 10, "t2.mov" }, { "", "m3.mov" },
        { "p(4.bmp", "m4.mov" } });
    // The hidden flag must mirror the display's visibility; inactive and unavailable are given
    // separately, because a closed display can still be active.
    auto expectShown = [this](char const* picture, bool visible, int inactive, int unavailable) {
        EXPECT_EQ(Picture(), picture);
        EXPECT_EQ(m_elementDisplay.IsVisible(), visible);
        ElementDisplayState const state = m_instruction->GetElementDisplayState();
        EXPECT_EQ(state.hidden, visible ? 0 : 1);
        EXPECT_EQ(state.inactive, inactive);
        EXPECT_EQ(state.unavailable, unavailable);
    };
    // Loaded closed and inactive; the picture at the state's size, with its colour.
    expectShown("p1.bmp", false, 1, 0);
    EXPECT_EQ(m_elementDisplay.GetSize(), Ravo::Omk::Point(64, 48));
    // The description has two parts, the picture's name and the transparent colour.
    ASSERT_EQ(m_elementDisplay.GetDescription().size(), 2U);
    EXPECT_EQ(std::string(m_elementDisplay.GetDescription()[1].Text().ToString().CStr()), "TransparentColor");

    // Opened by the user, it stays open through a transition to a step with a picture.
    m_instruction->ShowElementDisplay(true, 0);
    expectShown("p1.bmp", true, 0, 0);
    m_instruction->Next();
    EXPECT_TRUE(m_elementDisplay.IsVisible());
    PlayOut();
    expectShown("p2.bmp", true, 0, 0);
    // Before a transition to a step without a picture it closes, still active; the picture
    // of the step before stays in the display.
    m_instruction->Next();
    // Transition t2.mov is still playing here. The display is closed at once, but unavailable
    // turns 1 only when step 3 itself has loaded.
    expectShown("p2.bmp", false, 0, 0);
    PlayOut();
    expectShown("p2.bmp", false, 0, 1);
    // A picture that cannot be described leaves the display empty and closed.
    m_instruction->Next();
    // Step 3 has no transition, so Next has loaded step 4 directly and there is nothing to play
    // out.
    EXPECT_EQ(m_elementDisplay.GetSize(), Ravo::Omk::Point(0, 0));
    EXPECT_EQ(m_instruction->GetElementDisplayState().unavailable, 1);
    EXPECT_FALSE(m_elementDisplay.IsVisible());
    m_services.ClearReports();
    // Back at a step with a picture it opens again.
    m_instruction->GotoStep(2);
    // The display stayed active through the two steps without a usable picture, and that is why it
    // opens again without ShowElementDisplay.
    expectShown("p2.bmp", true, 0, 0);

    // With AlwaysHide every change of step closes it and makes it inactive.
    m_elementState.stayIfActive = 0;
    m_instruction->ShowElementDisplay(true, 0);
    // GotoStep left step 2 at frame 0, so this first Prev starts step 1's transition backward. The
    // second one changes nothing, as commands wait while a transition plays.
    m_instruction->Prev();
    m_instruction->Prev();
    EXPECT_EQ(m_instruction->GetPlayState(), State::kPrevTransition);
    // Going back, step 1's picture is in the display as soon as the transition starts, and the
    // display is already closed and inactive.
    expectShown("p1.bmp", false, 1, 0);
    PlayOut();
    expectShown("p1.bmp", false, 1, 0);
}

}
