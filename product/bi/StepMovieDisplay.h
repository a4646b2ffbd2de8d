#pragma once

#include "framework/core/Point.h"

#include <cstdint>

class FragmentStream;

// What a building instruction needs of the control that shows its step and transition
// movies: a controller of the player's size, the movie change (clear, set, attach), playback
// and stepping, and the movie's length and position counted in frames. MovieControlStepDisplay
// gives it over the player's movie control; tests give one of their own. Operations that
// fail have reported why.
class StepMovieDisplay {
public:
    virtual ~StepMovieDisplay();

    // Makes the controller that shows the movies at the size; false when it cannot.
    virtual bool CreateController(Ravo::Omk::Point const& size) = 0;
    // The three parts of a movie change: the movie let go; the movie that the description
    // names (a file name in the message syntax, then its audio files) made current; the
    // current movie attached to the controller. Each false when it fails.
    virtual bool ClearMovie() = 0;
    virtual bool SetMovie(FragmentStream const& description) = 0;
    virtual bool AttachMovie() = 0;

    // Plays forward or backward, from the frame shown or else from the beginning (forward)
    // or the end (backward); false when it cannot.
    virtual bool Play(bool forward, bool fromCurrent) = 0;
    // Stops playing where the movie is.
    virtual bool Pause() = 0;
    // Stops playing, going back to the beginning when rewind is set.
    virtual bool Stop(bool rewind) = 0;
    // One frame on or back, the first frame, the end.
    virtual bool StepForward() = 0;
    virtual bool StepBackward() = 0;
    virtual bool ToBeginning() = 0;
    virtual bool ToEnd() = 0;
    // Shows the frame of that number (0 the first; the frame count or more the end).
    virtual bool ShowFrame(std::uint32_t frame) = 0;

    // Whether the attached movie stands at its beginning or its end; false without one.
    virtual bool IsAtBeginning() = 0;
    virtual bool IsAtEnd() = 0;
    // The attached movie's number of frames; 0 without one.
    virtual std::uint32_t GetFrameCount() = 0;
    // The number of the frame shown (0 the first), the frame count at the end; 0 without a
    // movie.
    virtual std::uint32_t GetFrame() = 0;
    // Repaints the display when it is shown.
    virtual void Refresh() = 0;
};
