#pragma once

#include "product/bi/StepMovieDisplay.h"

class MovieControl;

// A building instruction's movie display on the player's movie control ("BuildDisplay"):
// each operation is the control's own, and the frames are counted through the controller's
// frame times, so that a movie of any time scale gives its frame count and the number of the
// frame shown.
class MovieControlStepDisplay : public StepMovieDisplay {
public:
    // The display on the control (not owned; it outlives the display).
    explicit MovieControlStepDisplay(MovieControl& control);
    ~MovieControlStepDisplay() override;

    // The controller at the size (the movie's natural size for 0 by 0).
    bool CreateController(Ravo::Omk::Point const& size) override;
    // The control's own operations.
    bool ClearMovie() override;
    bool SetMovie(FragmentStream const& description) override;
    bool AttachMovie() override;
    bool Play(bool forward, bool fromCurrent) override;
    bool Pause() override;
    bool Stop(bool rewind) override;
    bool StepForward() override;
    bool StepBackward() override;
    bool ToBeginning() override;
    bool ToEnd() override;
    // The time at which the frame begins; the end from the frame count on.
    bool ShowFrame(std::uint32_t frame) override;
    bool IsAtBeginning() override;
    bool IsAtEnd() override;
    // The frames of the attached movie, and the frames begun before the time shown.
    std::uint32_t GetFrameCount() override;
    std::uint32_t GetFrame() override;
    // Repaints the control when it is shown.
    void Refresh() override;

    // The movie control.
    MovieControl& GetControl() const { return m_control; }

private:
    MovieControl& m_control;
};
