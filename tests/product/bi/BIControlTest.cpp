#include "product/bi/BIControl.h"

#include "controls/ImageControl.h"
#include "controls/MovieControl.h"
#include "engine/ClassRegistrar.h"
#include "product/FloaterControl.h"
#include "tests/product/ProductScreenFixture.h"
#include "tests/support/FrameCountingMovieDisplay.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Ravo::Omk::Point;
using Ravo::Omk::String;

namespace {

// The movies of the players made next, as frame counts.
std::vector<std::pair<std::string, std::uint32_t>>& NextMovies()
{
    static std::vector<std::pair<std::string, std::uint32_t>> movies;
    return movies;
}

// A player whose instruction plays on a movie display of frame counts, "FakeMovieBIControl".
class FakeMovieBIControl : public BIControl {
public:
    using BIControl::BIControl;

    FrameCountingMovieDisplay* movies = nullptr;

protected:
    std::unique_ptr<StepMovieDisplay> CreateStepDisplay(MovieControl&) override
    {
        auto display = std::make_unique<FrameCountingMovieDisplay>();
        for (auto const& [name, frames] : NextMovies())
            display->AddMovie(name, frames);
        movies = display.get();
        return display;
    }
};

Messenger* CreateFakeMovieBIControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<FakeMovieBIControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}

ClassRegistrar const s_fake(String("FakeMovieBIControl"), &CreateFakeMovieBIControl);

constexpr char kIdent[] = "0001-0002-0003-0004";

// Players of 320 by 240 on the instruction of three steps in the shared folder's "BI": step
// movies of 50, 20 and 30 frames, an element picture for the first two steps.
constexpr char kPlayers[] = "[Player]\r\nClass = FakeMovieBIControl\r\nPosition = 10, 10\r\nSize = 320, 240\r\n"
                            "SharedPath = BI\r\nLoadScript = 0001-0002-0003-0004\r\n\r\n"
                            "[Second]\r\nClass = FakeMovieBIControl\r\nPosition = 10, 10\r\nSize = 320, 240\r\n"
                            "SharedPath = BI\r\nLoadScript = 0001-0002-0003-0004\r\n\r\n"
                            "[Empty]\r\nClass = FakeMovieBIControl\r\nSize = 320, 240\r\nSharedPath = BI\r\n"
                            "ElementDisplayControlName = Label\r\n\r\n"
                            "[Label]\r\nClass = TextControl\r\nText = Parts\r\n\r\n"
                            "[Missing]\r\nClass = FakeMovieBIControl\r\nSize = 320, 240\r\nSharedPath = BI\r\n"
                            "LoadScript = 0009-0009-0009-0009\r\n\r\n";

class BIControlTest : public ProductScreenTest {
protected:
    BIControlTest()
    {
        NextMovies() = { { "one.mov", 50 }, { "two.mov", 20 }, { "three.mov", 30 } };
        WritePicture("parts1.bmp", 40, 30, 0x00A000);
        WritePicture("parts2.bmp", 40, 30, 0x00A0A0);
        std::filesystem::create_directories(m_c / "Shared" / "BI");
        std::ofstream(m_c / "Shared" / "BI" / kIdent)
            << "RavoModule 1001 0103 \"Three\" [\"steps\"] {\n"
               "\"parts1.bmp\" \"one.mov\" \"\" \"\",\n\"parts2.bmp\" \"two.mov\" \"\" \"\",\n"
               "\"\" \"three.mov\" \"\" \"\"}\n";
    }

    // The player of the section, started and made, with what it sent so far forgotten.
    FakeMovieBIControl* Player(char const* section = "Player")
    {
        auto* const player = Make<FakeMovieBIControl>(section);
        m_screen.Clear();
        return player;
    }

    void SetVariable(char const* key, char const* value)
    {
        ASSERT_TRUE(m_screen.SetVar(String("BIConfig"), String(key), String(value)));
    }
};

// What the first tick after a load sends on step 1 of 3 at frame 0; without the key
// "ElementDisplayActivationLevelType" the element display is active.
std::vector<std::string> const kFirstTick = { "DisablePlay", "DisableFwd", "DisableRwd", "DisableNext", "DisablePrev",
    "DisableElementDisplayForCurrentStep", "EnablePlay", "EnableFwd", "EnableNext", "BIPosition",
    "EnableElementDisplayForCurrentStep", "ActivateElementDisplayForCurrentStep", "StepPosition" };

TEST_F(BIControlTest, ALoadIsToldAtOnceAndItsStateAtTheNextTickOnlyWhereItChanged)
{
    ASSERT_TRUE(StartWith(kPlayers));
    FakeMovieBIControl* const player = Make<FakeMovieBIControl>("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(m_screen.Took({ "BIInitialized" }));
    EXPECT_TRUE(player->IsVisible());
    EXPECT_EQ(player->GetSharedKey(), String("BI"));
    ASSERT_NE(player->GetInstruction(), nullptr);
    // The movie display at the player's size, the element display in front of it, hidden.
    ASSERT_NE(player->GetMovieDisplay(), nullptr);
    EXPECT_EQ(player->GetMovieDisplay()->GetName(), String("BuildDisplay"));
    EXPECT_EQ(player->GetMovieDisplay()->GetSize(), Point(320, 240));
    EXPECT_EQ(player->GetFirstChild(), player->GetMovieDisplay());
    EXPECT_EQ(player->GetLastChild(), player->GetElementDisplay());
    EXPECT_NE(dynamic_cast<FloaterControl*>(player->GetElementDisplay()), nullptr);

    player->Tick();
    EXPECT_TRUE(m_screen.Took(kFirstTick));
    EXPECT_EQ(Variable("BIConfig", "BIPosition"), "1");
    EXPECT_EQ(Variable("BIConfig", "StepPosition"), "0");
    player->Tick();
    EXPECT_TRUE(m_screen.Took({}));

    // Playing: the frame shown at each tick; at the end "AtStepEnd" at every tick.
    ASSERT_TRUE(Send(*player, "Play"));
    player->movies->Advance(10);
    player->Tick();
    EXPECT_TRUE(m_screen.Took({ "EnableRwd", "EnablePrev", "StepPosition" }));
    EXPECT_EQ(Variable("BIConfig", "StepPosition"), "10");
    player->movies->Advance(40);
    player->Tick();
    EXPECT_TRUE(m_screen.Took({ "StepPosition", "AtStepEnd" }));
    player->Tick();
    EXPECT_TRUE(m_screen.Took({ "AtStepEnd" }));

    // A new step: its number with the element display's events.
    ASSERT_TRUE(Send(*player, "Next"));
    player->Tick();
    EXPECT_TRUE(m_screen.Took({ "BIPosition", "EnableElementDisplayForCurrentStep",
        "ActivateElementDisplayForCurrentStep", "StepPosition" }));
    EXPECT_EQ(Variable("BIConfig", "BIPosition"), "2");

    // A load in place of the instruction: removed, loaded, and everything told afresh.
    ASSERT_TRUE(Send(*player, "LoadScript(0001-0002-0003-0004)"));
    EXPECT_TRUE(m_screen.Took({ "BIRemoved", "BIInitialized" }));
    player->Tick();
    EXPECT_TRUE(m_screen.Took(kFirstTick));
    EXPECT_TRUE(Finish());
}

TEST_F(BIControlTest, EachPlayerTellsItsOwnScreenOfItsOwnChanges)
{
    ASSERT_TRUE(StartWith(kPlayers));
    FakeMovieBIControl* const first = Player("Player");
    FakeMovieBIControl* const second = Player("Second");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->Tick();
    second->Tick();
    EXPECT_TRUE(m_screen.TookFrom("Player", kFirstTick));
    EXPECT_TRUE(m_screen.TookFrom("Second", kFirstTick));
    first->Tick();
    second->Tick();
    EXPECT_TRUE(m_screen.Took({}));
    // One player's change is told by it alone, once; the other's state did not change.
    ASSERT_TRUE(Send(*first, "Next"));
    for (int tick = 0; tick < 2; ++tick) {
        first->Tick();
        second->Tick();
    }
    EXPECT_TRUE(m_screen.TookFrom("Player", { "EnableRwd", "EnablePrev", "BIPosition",
        "EnableElementDisplayForCurrentStep", "ActivateElementDisplayForCurrentStep" }));
    EXPECT_TRUE(m_screen.Took({}));
    EXPECT_TRUE(Finish());
}

TEST_F(BIControlTest, MissingNumbersAreTakenOnceFromTheVariables)
{
    ASSERT_TRUE(StartWith(kPlayers));
    FakeMovieBIControl* const player = Player();
    ASSERT_NE(player, nullptr);
    BuildingInstruction& instruction = *player->GetInstruction();
    struct Step {
        char const* message;
        char const* gotoStep; // "BIConfig"/"GotoStep" set before the message; null: left as it is
        std::uint32_t step;
        char const* left; // the variable afterwards
    };
    Step const steps[] = {
        { "GotoStep", nullptr, 1, "" },
        { "GotoStep", "3", 3, "" },
        // Taken once: the repeat does nothing.
        { "GotoStep", nullptr, 3, "" },
        { "GotoStep(2)", "1", 2, "1" },
        { "GotoStep", "", 2, "" },
        { "InitializeWithStep", "1", 1, "" },
        // The last step stands for the first.
        { "InitializeWithStep(3)", nullptr, 1, "" },
        { "InitializeWithStep", "2", 2, "" },
        { "InitializeWithStep", "3", 1, "" },
    };
    for (Step const& step : steps) {
        SCOPED_TRACE(std::string(step.message) + " with " + (step.gotoStep ? step.gotoStep : "nothing"));
        if (step.gotoStep != nullptr)
            SetVariable("GotoStep", step.gotoStep);
        EXPECT_TRUE(Send(*player, step.message));
        EXPECT_EQ(instruction.GetPosition(), step.step);
        EXPECT_EQ(Variable("BIConfig", "GotoStep"), step.left);
    }
    // The frame from "PositionStep", the fast steps from theirs.
    SetVariable("PositionStep", "7");
    EXPECT_TRUE(Send(*player, "PositionStep"));
    EXPECT_EQ(instruction.GetStepPosition(), 7u);
    SetVariable("NextFast", "2");
    EXPECT_TRUE(Send(*player, "NextFast"));
    EXPECT_EQ(instruction.GetPosition(), 3u);
    EXPECT_EQ(Variable("BIConfig", "NextFast"), "");

    // The requests publish their numbers.
    struct Request {
        char const* message;
        char const* variable;
        char const* value;
    };
    for (Request const& request : { Request { "RequestBILength", "BILength", "3" },
             Request { "RequestStepLength", "StepLength", "30" }, Request { "RequestBIPosition", "BIPosition", "3" } }) {
        SCOPED_TRACE(request.message);
        m_screen.Clear();
        EXPECT_TRUE(Send(*player, request.message));
        EXPECT_EQ(Variable("BIConfig", request.variable), request.value);
        EXPECT_TRUE(m_screen.Took({ request.variable }));
    }
    EXPECT_TRUE(Finish());
}

TEST_F(BIControlTest, WithoutAnInstructionCommandsDoNothingAndQuitOnlyEnds)
{
    ASSERT_TRUE(StartWith(kPlayers));
    FakeMovieBIControl* const player = Player("Empty");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetInstruction(), nullptr);
    // The element display named is a text control, not an image: the player makes its own.
    EXPECT_EQ(player->GetElementDisplay()->GetName(), String("ElementDisplay"));
    EXPECT_EQ(player->FindMessenger(String("Label")), nullptr);
    EXPECT_FALSE(player->GetElementDisplay()->IsVisible());

    for (char const* message : { "Play", "Next", "GotoStep(2)", "FwdFast(3)", "Refresh", "Stop" })
        EXPECT_TRUE(Send(*player, message)) << message;
    EXPECT_TRUE(Send(*player, "Quit"));
    EXPECT_TRUE(m_screen.Took({ "OnEnd" }));
    EXPECT_FALSE(Send(*player, "ShowElementDisplay"));
    EXPECT_FALSE(Send(*player, "HideElementDisplay"));
    EXPECT_TRUE(Send(*player, "RequestBILength"));
    EXPECT_EQ(Variable("BIConfig", "BILength"), "0");
    // "LoadScript" needs an identifier, from the message or the variable.
    EXPECT_FALSE(Send(*player, "LoadScript"));
    SetVariable("LoadScript", kIdent);
    EXPECT_TRUE(Send(*player, "LoadScript"));
    EXPECT_EQ(Variable("BIConfig", "LoadScript"), "");
    EXPECT_NE(player->GetInstruction(), nullptr);
    EXPECT_TRUE(m_screen.Took({ "BILength", "BIInitialized" }));
    // Quit removes it, and the next tick disables everything once.
    EXPECT_TRUE(Send(*player, "Quit"));
    EXPECT_TRUE(m_screen.Took({ "BIRemoved", "OnEnd" }));
    player->Tick();
    player->Tick();
    EXPECT_TRUE(m_screen.Took({ "DisablePlay", "DisableFwd", "DisableRwd", "DisableNext", "DisablePrev",
        "DisableElementDisplayForCurrentStep" }));
    EXPECT_TRUE(Finish());
}

TEST_F(BIControlTest, AnInstructionThatDoesNotLoadFailsThePlayersCreation)
{
    ASSERT_TRUE(StartWith(kPlayers));
    Script* const script = m_application->GetScript(Fragment(String("config.ini")), false);
    std::unique_ptr<Messenger> made(MessengerFactory::CreateFromScript(String("Missing"), &m_screen, script));
    auto* const player = dynamic_cast<BIControl*>(made.get());
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->Attach(Viewport().GetRootControl(), nullptr));
    EXPECT_EQ(player->GetInstruction(), nullptr);
    made.reset();
    EXPECT_TRUE(m_screen.Took({}));
    EXPECT_TRUE(Finish());
}

TEST_F(BIControlTest, TheElementDisplayOpensAndClosesOnRequest)
{
    ASSERT_TRUE(StartWith(kPlayers));
    FakeMovieBIControl* const player = Player();
    ASSERT_NE(player, nullptr);
    player->Tick();
    m_screen.Clear();
    EXPECT_TRUE(Send(*player, "ShowElementDisplay"));
    EXPECT_TRUE(player->GetElementDisplay()->IsVisible());
    EXPECT_TRUE(Send(*player, "RequestElementDisplayAvailibilityForCurrentStep"));
    EXPECT_TRUE(m_screen.Took({ "EnableElementDisplayForCurrentStep", "ActivateElementDisplayForCurrentStep" }));
    EXPECT_TRUE(Send(*player, "HideElementDisplay"));
    EXPECT_FALSE(player->GetElementDisplay()->IsVisible());
    EXPECT_TRUE(Send(*player, "RequestElementDisplayAvailibilityForCurrentStep"));
    EXPECT_TRUE(m_screen.Took({ "EnableElementDisplayForCurrentStep", "DeactivateElementDisplayForCurrentStep" }));
    // On the third step, which has no picture, the display is unavailable.
    EXPECT_TRUE(Send(*player, "GotoStep(3)"));
    player->Tick();
    EXPECT_TRUE(m_screen.Took({ "EnableRwd", "DisableNext", "EnablePrev", "BIPosition",
        "DisableElementDisplayForCurrentStep", "DeactivateElementDisplayForCurrentStep" }));
    EXPECT_TRUE(Finish());
}

}
