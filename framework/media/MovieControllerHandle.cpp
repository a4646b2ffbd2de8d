/*
 * Pairs a movie handle with the graphic it is drawn into. AttachMovie checks the engine, offers
 * the movie to the graphic and records it last; DetachMovie goes through the graphic too.
 */
#include "framework/media/MovieControllerHandle.h"

#include "framework/core/Error.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieErrors.h"
#include "framework/media/MovieHandle.h"

namespace Ravo::Omk {

MovieControllerHandle::MovieControllerHandle(ResourceEngine* engine, std::unique_ptr<MovieControllerGraphic> graphic)
    : ResourceHandle(engine)
    , m_graphic(std::move(graphic))
{
}

MovieControllerHandle::~MovieControllerHandle()
{
    m_graphic.reset();
}

bool MovieControllerHandle::AttachMovie(MovieHandle* movie)
{
    if (!movie || movie->Engine() != Engine())
        return ReportFailure(MovieSystemError::kOtherEngine);
    if (!m_graphic || !m_graphic->AttachMovie(movie))
        return ReportFailure(MovieSystemError::kGraphicRefusedMovie);
    // Set only after the graphic agreed, so a refusal leaves m_movie as it was.
    m_movie = movie;
    return true;
}

bool MovieControllerHandle::DetachMovie()
{
    // A missing graphic counts as released. The movie is forgotten below even if the graphic
    // refuses.
    bool const released = !m_graphic || m_graphic->DetachMovie();
    m_movie = nullptr;
    return released;
}

Rect MovieControllerHandle::Bounds()
{
    return Rect();
}

bool MovieControllerHandle::Bounds(Rect const&)
{
    return false;
}

MovieHandle* MovieControllerHandle::GetMovie()
{
    return m_movie;
}

}
