#pragma once

#include "framework/core/BasicVector.h"
#include "framework/core/Point.h"
#include "framework/core/String.h"
#include "product/bi/BuildingStep.h"
#include "product/bi/ElementDisplayState.h"
#include "product/bi/RavoSharedBuildingInstructionIdent.h"

#include <cstdint>
#include <optional>
#include <vector>

class ImageControl;
class StepMovieDisplay;

namespace Ravo::Omk {
class Path;
}

// One loaded building instruction: the steps of its file, the current step, and the play
// state that runs the current step's movie and the transition movies between steps in the
// player's movie display, forward, backward, frame by frame and in fast runs, while the
// step's element picture is shown in the element display. A step's transition movie leads
// from it to the next step: forward it plays after the step's movie, backward the step
// becomes current first and its transition plays back into the step's own movie.
//
// The instruction file is the formatted identifier, in the folder that the shared key names
// inside the shared folder: 8-bit text of the magic "RavoModule" and the marks "1001" and
// "0103" (white space allowed before each character), a quoted name, "[" quoted texts
// separated by "," "]", and "{" step records separated by "," "}"; a step record is four
// quoted texts (picture, movie, transition, a fourth text that, when not empty, four
// integers follow). Nothing after "}" is read. The file is read through the storage system
// and is refused above 1 MiB, as are quoted texts above 4 KiB and more than 10,000 steps.
//
// The play commands act only in the ready state. A step whose movie does not load is
// reported once and loaded again by the next play command.
class BuildingInstruction {
public:
    enum PlayState : std::uint32_t {
        kNotLoaded = 0,
        // The current step's movie is in the movie display.
        kReady = 1,
        // The previous step's transition plays backward (Prev, RwdFast) or the current
        // step's forward (Next, FwdFast).
        kPrevTransition = 2,
        kNextTransition = 3,
        kRwdFastTransition = 4,
        kFwdFastTransition = 5,
    };

    // Whether each of the player's buttons can act: 1 yes, 0 no.
    struct ButtonStates {
        std::uint8_t play = 0;
        std::uint8_t fwd = 0;
        std::uint8_t rwd = 0;
        std::uint8_t next = 0;
        std::uint8_t prev = 0;
    };

    static constexpr std::uint64_t kMaxFileSize = 1024 * 1024;
    static constexpr std::uint32_t kMaxTextLength = 4096;
    static constexpr std::uint32_t kMaxSteps = 10000;

    // The instruction of the identifier text, not loaded, driving the player's movie display,
    // element display and element display state (none owned; they outlive the instruction).
    BuildingInstruction(Ravo::Omk::String const& identifier, StepMovieDisplay* display, ImageControl* elementDisplay,
                        ElementDisplayState* elementDisplayState);
    virtual ~BuildingInstruction();

    // Reads the instruction's file from the application's shared folder and loads its first
    // step: the identifier parsed, the display's controller made at the size, the file read,
    // the step names joined to the game key (JoinGamePath). Runs once per instruction. False
    // after one report (MessengerError::kGeneralFailure) when any of that fails; the steps
    // read stay.
    bool Load(Ravo::Omk::String const& sharedKey, Ravo::Omk::String const& gameKey, Ravo::Omk::String const& dataKey,
              Ravo::Omk::Point const& size);
    // The same with the given folder as the shared one.
    bool Load(Ravo::Omk::Path const& sharedFolder, Ravo::Omk::String const& sharedKey, Ravo::Omk::String const& gameKey,
              Ravo::Omk::String const& dataKey, Ravo::Omk::Point const& size);

    // Plays the step forward from the frame shown (from the beginning when at the end), or
    // backward (from the end when at the beginning).
    virtual void Play();
    virtual void PlayBack();
    // Pauses where the movie is.
    virtual void Stop();
    // Pauses and shows the next or the previous frame.
    virtual void Fwd();
    virtual void Rwd();
    // Steps up to count frames on; at the end of the step the transition plays, or else the
    // next step is loaded at its beginning.
    virtual void FwdFast(std::uint32_t count);
    // Steps up to count frames back; at the beginning the previous step's transition plays
    // backward, or else the previous step is loaded at its end.
    virtual void RwdFast(std::uint32_t count);
    // The transition to the next step, or the next step at once when there is none; on the
    // last step a transition plays and the step is ready again at its end.
    virtual void Next();
    // Back to the beginning of the step when it is not there, else to the previous step
    // (through its transition played backward).
    virtual void Prev();
    // Up to count steps on or back without transitions, then the step loaded at its
    // beginning (also for 0 steps).
    virtual void NextFast(std::uint32_t count);
    virtual void PrevFast(std::uint32_t count);
    // The step of that number (0 the first, above the last the last) through NextFast or
    // PrevFast; nothing for the current one.
    virtual void GotoStep(std::uint32_t step);
    // Shows the frame of that number of the movie shown, in every state.
    virtual void PositionStep(std::uint32_t frame);
    // Repaints the movie display when it is shown.
    virtual void Refresh();

    // The number of steps; the current step's number (1 the first, 0 before a load).
    virtual std::uint32_t GetLength() const;
    virtual std::uint32_t GetPosition() const;
    // The movie shown: its number of frames, and the number of the frame shown (its frame
    // count at its end).
    virtual std::uint32_t GetStepLength() const;
    virtual std::uint32_t GetStepPosition() const;
    virtual ButtonStates GetButtonStates() const;
    // A copy of the element display's state.
    virtual ElementDisplayState GetElementDisplayState() const;
    // Opens the element display (recording it shown and active) or closes it (recording it
    // hidden and the inactive flag given). True.
    virtual bool ShowElementDisplay(bool open, int inactive);
    // Once per frame: ends a transition whose movie has run out by loading the step it led
    // to, and moves the element display's effect on.
    virtual void Poll();

    // The play state, kNotLoaded until the first step is loaded.
    PlayState GetPlayState() const { return m_playState; }
    // What the file held: the instruction's name, its list of texts, its steps.
    Ravo::Omk::String const& GetName() const { return m_name; }
    Ravo::Omk::BasicVector<Ravo::Omk::String> const& GetStrings() const { return m_strings; }
    std::vector<BuildingStep> const& GetSteps() const { return m_steps; }
    RavoSharedBuildingInstructionIdent const& GetIdent() const { return m_ident; }

private:
    // Reads the file's steps, name and texts; false after the report.
    bool ReadFile(Ravo::Omk::Path const& file);
    // The current step's element picture and movie, stopped at its beginning or end; the
    // state becomes ready. False after one report, the load then waiting for the next play
    // command.
    bool LoadStep(bool atBeginning);
    // True in the ready state, after loading a step that waits for it.
    bool Ready();
    // Whether a command that loads a step itself may act.
    bool MayLoad() const { return m_playState == kReady || m_pendingLoad.has_value(); }
    // The previous or next step becomes current; false at the first or last.
    bool StepBack();
    bool StepForward();
    // Next and FwdFast: the current step's transition in the state given, or the next step.
    void MoveForward(PlayState transitionState);
    // The movie of that name in the display; false when a part of the change fails.
    bool ChangeMovie(Ravo::Omk::String const& name);
    // The transition movie played forward from its beginning or backward from its end, in
    // the state given; false when it does not start.
    bool StartTransition(Ravo::Omk::String const& name, bool forward, PlayState state);
    BuildingStep const& CurrentStep() const { return m_steps[m_stepNumber - 1]; }

    // The element display for a step: its picture loaded, then opened or closed as the
    // state's settings say.
    void ApplyElementDisplay(BuildingStep const& step);
    bool LoadElementDisplayImage(Ravo::Omk::String const& picture);
    // Before a transition: closes the display unless the step it leads to has a picture.
    void PrepareElementDisplayForMove(bool forward);
    // The step after or before the current one when it has a picture, else null.
    BuildingStep const* NeighbourWithPicture(bool forward) const;

    Ravo::Omk::String m_identifierText;
    RavoSharedBuildingInstructionIdent m_ident;
    StepMovieDisplay* m_display;
    ImageControl* m_elementDisplay;
    ElementDisplayState* m_elementDisplayState;
    bool m_loadTried = false;
    Ravo::Omk::Point m_size;
    PlayState m_playState = kNotLoaded;
    std::uint32_t m_stepNumber = 0;
    // Whether the current step waits to be loaded again, at its beginning or its end.
    std::optional<bool> m_pendingLoad;
    Ravo::Omk::String m_sharedKey;
    Ravo::Omk::String m_gameKey;
    Ravo::Omk::String m_dataKey;
    Ravo::Omk::String m_name;
    Ravo::Omk::BasicVector<Ravo::Omk::String> m_strings;
    std::vector<BuildingStep> m_steps;
};
