#pragma once

#include "framework/core/Point.h"
#include "framework/core/ResourceSearchCriterion.h"

#include <cstdint>

namespace Ravo::Omk {

class File;
class Path;
class Viewport;

// Something that gives a controller's graphic its defaults where the criterion gives none.
class MovieControllerSource {
public:
    virtual ~MovieControllerSource() = default;
    virtual Point Size() const = 0;
    // 0 for none.
    virtual std::int32_t DepthCode() const = 0;
    virtual std::int32_t FormatId() const = 0;
    virtual std::int32_t GraphicFlag() const = 0;
};

// What a Movie or a MovieController asks the movie system for. Every pointer is not
// owned and null when not given.
class MovieSearchCriterion : public ResourceSearchCriterion {
public:
    enum Kind : std::uint32_t {
        kMovie = 1,
        kController = 2,
    };

    // A criterion for the movie system in plain search mode; nothing given.
    explicit MovieSearchCriterion(Kind wanted);

    Kind kind;
    // A movie: the file is used before the path.
    File const* file = nullptr;
    Path const* path = nullptr;
    // A new movie rather than an existing one.
    bool const* create = nullptr;
    // The movie keeps its file open while it lives (null means false).
    bool const* keepFileOpen = nullptr;
    // The movie plays from its file rather than from memory (null means true).
    bool const* stream = nullptr;
    // A controller: on a viewport, or drawing off-screen at a size with a depth code or a
    // pixel-format id.
    MovieControllerSource const* source = nullptr;
    Point const* size = nullptr;
    std::int32_t const* depthCode = nullptr;
    std::int32_t const* formatId = nullptr;
    // Null means 0.
    std::int32_t const* memoryKind = nullptr;
    std::int32_t const* graphicFlag = nullptr;
    Viewport* viewport = nullptr;
};

}
