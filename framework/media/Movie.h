#pragma once

#include "framework/core/Point.h"
#include "framework/core/Resource.h"

#include <cstdint>

namespace Ravo::Omk {

class File;
class MovieController;
class MovieHandle;
class MovieSearchCriterion;
class Path;

// A movie: opened or created through the movie system, it shares its movie handle with
// the other Movies on the same file and flags. It is played through the MovieController it
// is attached to; the operations here query and edit it. The destructor lets its
// controller go, then releases the handle; the engine closes the movie after its last Movie.
class Movie : public Resource {
public:
    Movie();
    ~Movie() override;

    // Keeps the handle and its view as a movie handle (null when it is not one).
    void Attach(ResourceHandle* handle) override;

    // The open and create forms answer true once a handle is attached. They report
    // ResourceSystemError::kAlreadyOpen when one is attached already (it stays), kNoSystem
    // without a movie system, kOpenFailed when the system gives no handle; false then. engineId picks the engine;
    // the family's id 0x2020000 means any.
    virtual bool Open(Path const& path, bool keepFileOpen, bool stream, std::uint32_t engineId);
    virtual bool Open(File const& file, bool keepFileOpen, bool stream, std::uint32_t engineId);
    // A new empty movie.
    virtual bool Create(std::uint32_t engineId);
    // A new movie file.
    virtual bool Create(Path const& path, std::uint32_t engineId);
    virtual bool Create(File const& file, std::uint32_t engineId);

    // The operations below answer what the handle answers. Without a handle (of this Movie
    // or of the source) they report ResourceSystemError::kNoHandle "Movie" and answer false,
    // 0, 0.0 or a zero point.
    virtual void Idle();
    virtual Point GetBox();
    virtual std::int32_t ReservedValue1();
    virtual std::int32_t ReservedValue2();
    virtual std::int32_t ReservedValue3();
    virtual bool Balance(float balance);
    virtual float Balance();
    virtual std::int32_t GetFrameCount();
    virtual std::int32_t GetDuration(std::int32_t unit);
    virtual bool Volume(std::uint8_t volume);
    virtual std::uint8_t Volume();
    virtual bool InsertSegment(Movie& source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit);
    virtual bool InsertVisualSegment(Movie& source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit);
    virtual bool InsertAudioSegment(Movie& source, std::int32_t destinationTime, std::int32_t sourceStart,
        std::int32_t sourceDuration, std::int32_t unit);
    virtual bool AppendSegment(Movie& source);
    virtual bool AppendVisualSegment(Movie& source);
    virtual bool AppendAudioSegment(Movie& source);
    virtual bool IsStreaming();
    virtual bool IsFileOpen();
    virtual bool GetPath(Path& path);

    // The controller this movie is attached to, or null.
    MovieController* GetController() const { return m_controller; }
    // The attached handle as a movie handle, or null.
    MovieHandle* GetMovieHandle() const { return m_movieHandle; }

private:
    friend class MovieController;

    bool OpenFor(MovieSearchCriterion& criterion, std::uint32_t engineId);
    // The handle, or null after reporting that there is none.
    MovieHandle* Forward() const;

    MovieHandle* m_movieHandle = nullptr;
    MovieController* m_controller = nullptr;
};

}
