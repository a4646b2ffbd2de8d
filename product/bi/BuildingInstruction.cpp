/*
 * Turns the player's commands into calls on the movie display and keeps the element display in
 * line with the current step. Commands such as Play and Next first pass Ready; they then move
 * frames, start a transition movie, or change the step number and call LoadStep. A running
 * transition holds a play state of its own, in which Ready is false, until Poll sees the movie run
 * out and loads the step it led to. LoadStep is where the state becomes ready, and m_pendingLoad
 * remembers a load that failed.
 */
#include "product/bi/BuildingInstruction.h"

#include "controls/ImageControl.h"
#include "engine/FragmentParser.h"
#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "product/bi/StepMovieDisplay.h"

#include <algorithm>

using Ravo::Omk::Point;
using Ravo::Omk::String;

BuildingInstruction::BuildingInstruction(String const& identifier, StepMovieDisplay* display,
                                         ImageControl* elementDisplay, ElementDisplayState* elementDisplayState)
    : m_identifierText(identifier)
    , m_display(display)
    , m_elementDisplay(elementDisplay)
    , m_elementDisplayState(elementDisplayState)
{
}

BuildingInstruction::~BuildingInstruction() = default;

bool BuildingInstruction::Ready()
{
    // The result is not needed here: a load that fails again leaves m_pendingLoad set, which the
    // return below tests.
    if (m_pendingLoad)
        LoadStep(*m_pendingLoad);
    // A failed load does not change m_playState, which may still read kReady from the step before,
    // so the pending load has to be tested as well.
    return m_playState == kReady && !m_pendingLoad;
}

void BuildingInstruction::Play()
{
    if (!Ready())
        return;
    Refresh();
    m_display->Play(true, !m_display->IsAtEnd());
}

void BuildingInstruction::PlayBack()
{
    if (!Ready())
        return;
    Refresh();
    m_display->Play(false, !m_display->IsAtBeginning());
}

void BuildingInstruction::Stop()
{
    // A transition cannot be paused, since Ready is false while one runs.
    if (Ready())
        m_display->Pause();
}

void BuildingInstruction::Fwd()
{
    if (!Ready())
        return;
    // Pausing comes before the end test, so a playing movie halts even when no frame is left to
    // step to.
    m_display->Pause();
    if (!m_display->IsAtEnd())
        m_display->StepForward();
}

void BuildingInstruction::Rwd()
{
    if (!Ready())
        return;
    m_display->Pause();
    if (!m_display->IsAtBeginning())
        m_display->StepBackward();
}

void BuildingInstruction::FwdFast(std::uint32_t count)
{
    if (!Ready())
        return;
    // The frames left over at the end of the step are not carried on.
    for (std::uint32_t stepped = 0; stepped < count; ++stepped) {
        // The end is tested before each step. With two frames left, a count of 2 stops on the last
        // frame, and a count of 3 finds the end on its third pass and moves on.
        if (m_display->IsAtEnd())
            return MoveForward(kFwdFastTransition);
        if (!m_display->StepForward())
            return;
    }
}

void BuildingInstruction::RwdFast(std::uint32_t count)
{
    if (!Ready())
        return;
    for (std::uint32_t stepped = 0; stepped < count; ++stepped) {
        if (m_display->IsAtBeginning()) {
            // The transition is stored in the step it leads away from, so that step has to be
            // current before its name is read. Poll therefore does not change the step number when
            // a backward transition ends.
            if (!StepBack())
                return;
            BuildingStep const& step = CurrentStep();
            if (!step.transition.IsEmpty() && StartTransition(step.transition, false, kRwdFastTransition))
                return;
            LoadStep(false);
            return;
        }
        if (!m_display->StepBackward())
            return;
    }
}

void BuildingInstruction::Next()
{
    if (!Ready())
        return;
    // Without a transition, LoadStep sets the element display itself; this call only covers the
    // time the transition runs.
    if (!CurrentStep().transition.IsEmpty())
        PrepareElementDisplayForMove(true);
    MoveForward(kNextTransition);
}

void BuildingInstruction::MoveForward(PlayState transitionState)
{
    String const& transition = CurrentStep().transition;
    bool const hasTransition = !transition.IsEmpty();
    // The step number stays as it is while the transition plays; Poll moves it on at the movie's
    // end.
    if (hasTransition && StartTransition(transition, true, transitionState))
        return;
    if (StepForward())
        LoadStep(true);
    else if (hasTransition)
        // The transition that did not start may have taken the step's movie away.
        LoadStep(false);
}

void BuildingInstruction::Prev()
{
    if (!Ready())
        return;
    // A movie of fewer than two frames has no beginning to return to, so Prev goes straight to the
    // previous step.
    if (!m_display->IsAtBeginning() && GetStepLength() >= 2) {
        m_display->Stop(false);
        m_display->ToBeginning();
        return;
    }
    if (!StepBack())
        return;
    BuildingStep const& step = CurrentStep();
    if (!step.transition.IsEmpty()) {
        PrepareElementDisplayForMove(false);
        if (StartTransition(step.transition, false, kPrevTransition)) {
            // The step is current already, so its picture need not wait for Poll to load the step.
            ApplyElementDisplay(step);
            return;
        }
    }
    LoadStep(true);
}

void BuildingInstruction::NextFast(std::uint32_t count)
{
    // MayLoad is used instead of Ready because Ready would first load the waiting step again, only
    // for it to be left. If step 5 failed to load, NextFast(1) goes directly to step 6.
    if (!MayLoad())
        return;
    // The condition does the moving and ends at the last step: from step 8 of 10, a count of 5
    // stops at 10.
    for (std::uint32_t stepped = 0; stepped < count && StepForward(); ++stepped) {
    }
    LoadStep(true);
}

void BuildingInstruction::PrevFast(std::uint32_t count)
{
    if (!MayLoad())
        return;
    for (std::uint32_t stepped = 0; stepped < count && StepBack(); ++stepped) {
    }
    LoadStep(true);
}

void BuildingInstruction::GotoStep(std::uint32_t step)
{
    // With 10 steps, 0 becomes 1 and 15 becomes 10. With no steps the target is 0, which equals
    // the position, so nothing is called.
    std::uint32_t const target = std::min(std::max(step, 1U), GetLength());
    std::uint32_t const position = GetPosition();
    if (target < position)
        PrevFast(position - target);
    else if (target > position)
        NextFast(target - position);
}

void BuildingInstruction::PositionStep(std::uint32_t frame)
{
    m_display->ShowFrame(frame);
}

void BuildingInstruction::Refresh()
{
    m_display->Refresh();
}

std::uint32_t BuildingInstruction::GetLength() const
{
    return static_cast<std::uint32_t>(m_steps.size());
}

std::uint32_t BuildingInstruction::GetPosition() const
{
    return m_stepNumber;
}

std::uint32_t BuildingInstruction::GetStepLength() const
{
    return m_display->GetFrameCount();
}

std::uint32_t BuildingInstruction::GetStepPosition() const
{
    return m_display->GetFrame();
}

BuildingInstruction::ButtonStates BuildingInstruction::GetButtonStates() const
{
    bool const isShort = GetStepLength() < 2;
    ButtonStates states;
    states.play = !isShort;
    // Going back is possible from any step after the first, or within a first step that has at
    // least two frames and is not at its beginning.
    states.rwd = states.prev = m_stepNumber > 1 || (!m_display->IsAtBeginning() && !isShort);
    if (m_stepNumber < GetLength()) {
        states.fwd = states.next = 1;
    } else {
        states.next = 0;
        // On the last step only frames remain: halfway through its movie fwd is 1 while next is 0.
        states.fwd = !m_display->IsAtEnd() && !isShort;
    }
    return states;
}

ElementDisplayState BuildingInstruction::GetElementDisplayState() const
{
    return *m_elementDisplayState;
}

bool BuildingInstruction::ShowElementDisplay(bool open, int inactive)
{
    ElementDisplayState& state = *m_elementDisplayState;
    // The state reads as closed until Open has returned. The inactive argument counts only when
    // closing, as opening sets the flag to 0.
    state.hidden = 1;
    state.inactive = inactive;
    if (open) {
        state.GetEffect().Open(*m_elementDisplay);
        state.hidden = 0;
        state.inactive = 0;
    } else {
        state.GetEffect().Close(*m_elementDisplay);
    }
    return true;
}

void BuildingInstruction::Poll()
{
    // A step that failed to load waits for the next command rather than failing at every
    // tick.
    if (!m_pendingLoad) {
        // After a failed load the play state can still be a transition's. Without the
        // m_pendingLoad test, a forward one would then step on again at every tick.
        switch (m_playState) {
        case kPrevTransition:
            if (m_display->IsAtBeginning())
                LoadStep(true);
            break;
        case kRwdFastTransition:
            // At the step's end, so that rewinding can go on into the step's movie.
            if (m_display->IsAtBeginning())
                LoadStep(false);
            break;
        case kNextTransition:
        case kFwdFastTransition:
            // The step it leads to at its beginning; after the last step's transition, the
            // last step ready again at its end.
            if (m_display->IsAtEnd())
                LoadStep(StepForward());
            break;
        case kNotLoaded:
        case kReady:
            break;
        }
    }
    m_elementDisplayState->GetEffect().Tick(*m_elementDisplay);
}

bool BuildingInstruction::LoadStep(bool atBeginning)
{
    // CurrentStep indexes with m_stepNumber - 1, which would wrap round for 0. A refusal here
    // records no pending load.
    if (m_stepNumber == 0 || m_stepNumber > m_steps.size())
        return MessengerError::Fail();
    // Recorded before anything below can fail and cleared only on success, so each later failure
    // return leaves the load to be repeated with the same end.
    m_pendingLoad = atBeginning;
    BuildingStep const& step = CurrentStep();
    // The name is checked before the element display changes for the step.
    if (step.movie.IsEmpty())
        return MessengerError::Fail();
    ApplyElementDisplay(step);
    if (!ChangeMovie(step.movie))
        return MessengerError::Fail();
    m_display->Stop(false);
    // A movie just attached shows its first frame already.
    if (!atBeginning)
        m_display->ToEnd();
    else if (!m_display->IsAtBeginning())
        m_display->ToBeginning();
    m_pendingLoad.reset();
    m_playState = kReady;
    return true;
}

bool BuildingInstruction::StepBack()
{
    if (m_stepNumber <= 1)
        return false;
    --m_stepNumber;
    return true;
}

bool BuildingInstruction::StepForward()
{
    if (m_stepNumber >= m_steps.size())
        return false;
    ++m_stepNumber;
    return true;
}

bool BuildingInstruction::ChangeMovie(String const& name)
{
    // The old movie is cleared before the new name is parsed, so a failure can leave the display
    // without one. Callers whose transition does not start go on to LoadStep for that reason.
    if (!m_display->ClearMovie())
        return false;
    Ravo::Omk::BasicVector<Fragment> description;
    if (!ParseFragments(name, description))
        return false;
    return m_display->SetMovie(FragmentStream(description)) && m_display->AttachMovie();
}

bool BuildingInstruction::StartTransition(String const& name, bool forward, PlayState state)
{
    if (!ChangeMovie(name) || !m_display->Play(forward, false))
        return false;
    // Set only once the movie plays, so a failed start leaves the earlier state in place.
    m_playState = state;
    return true;
}

void BuildingInstruction::ApplyElementDisplay(BuildingStep const& step)
{
    ElementDisplayState& state = *m_elementDisplayState;
    // The picture is loaded first because the choice below depends on unavailable. With
    // stayIfActive 1 and inactive 0, a step without a picture closes the display but keeps
    // inactive at 0, so the next step with a picture opens it again.
    state.unavailable = LoadElementDisplayImage(step.picture) ? 0 : 1;
    if (state.stayIfActive == 0)
        ShowElementDisplay(false, 1);
    else if (state.unavailable == 0 && state.inactive == 0)
        ShowElementDisplay(true, 0);
    else
        ShowElementDisplay(false, state.inactive);
}

bool BuildingInstruction::LoadElementDisplayImage(String const& picture)
{
    // Without a picture the display keeps the one it shows.
    if (picture.IsEmpty())
        return false;
    String text(picture);
    // The colour becomes a second, comma-separated part of the text: "a/b.bmp" turns into
    // "a/b.bmp," followed by the colour.
    if (m_elementDisplayState->transparentColour) {
        text += ',';
        text += *m_elementDisplayState->transparentColour;
    }
    Ravo::Omk::BasicVector<Fragment> description;
    std::optional<Point> const& size = m_elementDisplayState->size;
    if (!ParseFragments(text, description)
        || !m_elementDisplay->SetBitmap(FragmentStream(description), nullptr, size ? &*size : nullptr)) {
        // A picture that fails to load shrinks the control to nothing, unlike an empty name, which
        // returned earlier.
        m_elementDisplay->SetSize(Point(0, 0));
        return false;
    }
    return true;
}

void BuildingInstruction::PrepareElementDisplayForMove(bool forward)
{
    ElementDisplayState const& state = *m_elementDisplayState;
    if (state.stayIfActive == 0) {
        ShowElementDisplay(false, 1);
        return;
    }
    // Backward, the step the transition leads to is current already.
    bool const keepOpen = forward ? NeighbourWithPicture(true) != nullptr : !CurrentStep().picture.IsEmpty();
    if (!keepOpen)
        ShowElementDisplay(false, state.inactive);
}

BuildingStep const* BuildingInstruction::NeighbourWithPicture(bool forward) const
{
    // Needs a current step, as step numbers start at 1. On step 3 of 3 the index is 2, and 2 + 1
    // >= 3 gives null.
    std::uint32_t const index = m_stepNumber - 1;
    if (forward ? index + 1 >= m_steps.size() : index == 0)
        return nullptr;
    BuildingStep const& neighbour = m_steps[forward ? index + 1 : index - 1];
    return neighbour.picture.IsEmpty() ? nullptr : &neighbour;
}
