// Fuzz target of building-instruction files. Every input is the file of one identifier in a
// shared folder on the memory drive of FuzzStorage; it is loaded into an instruction that
// plays on a movie display whose movies are frame counts (the names "a.mov", "b.mov" and
// "c.mov" are known to it), and then driven by a run of commands with extreme counts. It
// checks that every command returns, that the step number stays among the steps, and that
// what the instruction keeps is bounded by the file: no more text than the file holds and no
// more steps than its bytes allow, 10,000 at most.

#include "controls/ImageControl.h"
#include "framework/storage/Path.h"
#include "product/bi/BuildingInstruction.h"
#include "tests/fuzz/FuzzStorage.h"
#include "tests/support/FrameCountingMovieDisplay.h"
#include "tests/support/TestSystems.h"

#include <cstddef>
#include <cstdint>
#include <limits>

using namespace Ravo::Omk;

namespace {

constexpr char kTarget[] = "BuildingInstruction";
constexpr char kIdent[] = "0001-0002-0003-0004";

// The storage system alone, without an error system: reports go nowhere.
class InstructionFuzzServices : public TestSystems {
public:
    InstructionFuzzServices()
        : storage(FuzzStorage::Get(kTarget))
    {
        SetStorageSystem(storage.system);
    }

    FuzzStorage& storage;
};

void CheckBounds(BuildingInstruction const& instruction, std::size_t size)
{
    std::uint64_t text = instruction.GetName().Length();
    for (String const& entry : instruction.GetStrings())
        text += entry.Length();
    for (BuildingStep const& step : instruction.GetSteps())
        text += step.picture.Length() + step.movie.Length() + step.transition.Length();
    if (text > size)
        FuzzFault(kTarget, "the instruction keeps more text than its file holds");
    std::size_t const steps = instruction.GetSteps().size();
    if (steps > BuildingInstruction::kMaxSteps || steps > size)
        FuzzFault(kTarget, "the instruction keeps more steps than its file allows");
}

void CheckStanding(BuildingInstruction const& instruction)
{
    if (instruction.GetPlayState() > BuildingInstruction::kFwdFastTransition)
        FuzzFault(kTarget, "an unknown play state");
    if (instruction.GetPlayState() != BuildingInstruction::kNotLoaded
        && (instruction.GetPosition() == 0 || instruction.GetPosition() > instruction.GetLength()))
        FuzzFault(kTarget, "the step number lies outside the steps");
}

// Plays the movie on to its end or back to its beginning, polling after each frame.
void PlayOut(BuildingInstruction& instruction, FrameCountingMovieDisplay& movies)
{
    for (int frame = 0; frame < 100 && movies.IsPlaying(); ++frame) {
        movies.Advance();
        instruction.Poll();
    }
    instruction.Poll();
    CheckStanding(instruction);
}

}

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    // Made once and kept to the end: the systems outlive every input.
    static InstructionFuzzServices& services = *new InstructionFuzzServices;
    services.storage.PutInput(kIdent, data, size);
    Path folder;
    if (!folder.Parse(String("HD0:/Data")))
        FuzzFault(kTarget, "the shared folder does not parse");

    FrameCountingMovieDisplay movies;
    movies.AddMovie("a.mov", 3);
    movies.AddMovie("b.mov", 1);
    movies.AddMovie("c.mov", 12);
    ImageControl elementDisplay(String("ElementDisplay"), nullptr, nullptr);
    ElementDisplayState state;
    BuildingInstruction instruction(String(kIdent), &movies, &elementDisplay, &state);
    bool const loaded = instruction.Load(folder, String(), String(), String(), Point(64, 48));
    CheckBounds(instruction, size);
    if (!loaded)
        return 0;
    CheckStanding(instruction);

    std::uint32_t const most = std::numeric_limits<std::uint32_t>::max();
    instruction.Play();
    PlayOut(instruction, movies);
    instruction.FwdFast(most);
    PlayOut(instruction, movies);
    instruction.Next();
    PlayOut(instruction, movies);
    instruction.GotoStep(most);
    instruction.Next();
    PlayOut(instruction, movies);
    instruction.RwdFast(most);
    PlayOut(instruction, movies);
    instruction.Prev();
    PlayOut(instruction, movies);
    instruction.PrevFast(most);
    instruction.NextFast(2);
    instruction.PositionStep(most);
    instruction.Fwd();
    instruction.Rwd();
    instruction.PlayBack();
    PlayOut(instruction, movies);
    instruction.GotoStep(0);
    instruction.GetButtonStates();
    CheckStanding(instruction);
    return 0;
}
