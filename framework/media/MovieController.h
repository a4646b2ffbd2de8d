#pragma once

#include "framework/core/Point.h"
#include "framework/core/Rect.h"
#include "framework/core/Resource.h"

#include <cstdint>

namespace Ravo::Omk {

class Movie;
class MovieControllerHandle;
class MovieHandle;
class MovieSearchCriterion;
class Viewport;

// Shows one Movie at a time in a graphic, off-screen or on a viewport, and drives its
// playback. The controller's handle is its own; the destructor lets the movie go, then
// releases the handle.
class MovieController : public Resource {
public:
    MovieController();
    ~MovieController() override;

    // Keeps the handle and its view as a controller handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;

    // The playback operations answer what the attached movie's handle answers. Without an
    // attached open movie they report MovieSystemError::kNoOpenMovie and answer false, 0
    // or 0.0; Idle then does nothing, silently.
    virtual bool Play(bool forward);
    virtual bool Pause();
    virtual bool Stop(bool rewind);
    virtual bool Resume();
    virtual bool StepForward();
    virtual bool StepBackward();
    virtual bool Rewind();
    virtual bool GoToEnd();
    virtual bool Position(std::int32_t time, std::int32_t unit);
    virtual std::int32_t Position(std::int32_t unit);
    virtual std::int32_t NextFrameTime(std::int32_t time, std::int32_t unit);
    virtual std::int32_t PreviousFrameTime(std::int32_t time, std::int32_t unit);
    virtual bool IsAtStart();
    virtual bool IsAtEnd();
    virtual bool IsPlaying();
    virtual void Idle();
    virtual bool Preroll(bool forward, std::int32_t time);
    virtual bool SetLooping(bool loop, bool option2, bool option3, bool option4);
    virtual bool IsLooping();
    virtual bool SetActive(bool active);
    virtual bool IsActive();
    virtual bool Balance(float balance);
    virtual float Balance();
    virtual bool Volume(std::uint8_t volume);
    virtual std::uint8_t Volume();
    // The area the movie is drawn in. ResourceSystemError::kNoHandle "Movie" without a
    // handle,
    // MovieSystemError::kNoOpenMovie without an attached open movie; empty or false then.
    virtual Rect Bounds();
    virtual bool Bounds(Rect const& bounds);

    // A controller drawing into a new off-screen graphic of the size and pixel-format id,
    // or on the back graphic of an open viewport. ResourceSystemError::kAlreadyOpen when a
    // handle is attached already (it stays), kNoSystem without a movie system, kOpenFailed
    // when the system gives no handle; false then. engineId picks the engine; 0x2020000 means any.
    bool Open(Point const& size, std::int32_t formatId, std::int32_t memoryKind, std::int32_t graphicFlag,
        std::uint32_t engineId);
    bool Open(Viewport* viewport, std::uint32_t engineId);
    // Shows the movie, letting the one shown before go; with preroll, prepares it to play
    // from the start; the bounds become the movie's box. MovieSystemError::kNoMovie,
    // kMovieHasController, kControllerRefusedMovie or kMovieRefusedController when the movie
    // is not attached (nothing changed), kPrerollFailed or kBoundsFailed when the preroll or
    // the bounds fail (the movie stays attached); false then.
    bool AttachMovie(Movie* movie, bool preroll);
    // Lets the movie go; true without one. MovieSystemError::kNoOpenMovie when the movie has
    // no handle, kBrokenLink when it does not point back, kMovieDetachRefused or
    // kControllerDetachRefused when a handle refuses (the links are cleared all the same);
    // false then.
    bool DetachMovie();

    Movie* GetMovie() const { return m_movie; }
    // The attached handle as a controller handle, or null.
    MovieControllerHandle* GetControllerHandle() const { return m_controllerHandle; }

private:
    bool OpenFor(MovieSearchCriterion& criterion, std::uint32_t engineId);
    // The attached movie's handle, or null after reporting that there is none.
    MovieHandle* Forward() const;
    // The same without the report.
    MovieHandle* AttachedMovieHandle() const;
    // The attached controller handle, or null after reporting that there is none.
    MovieControllerHandle* RequireControllerHandle() const;

    MovieControllerHandle* m_controllerHandle = nullptr;
    Movie* m_movie = nullptr;
};

}
