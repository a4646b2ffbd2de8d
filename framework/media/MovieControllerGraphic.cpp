/*
 * Remembers which movie handle a controller's graphic shows, without owning it.
 */
#include "framework/media/MovieControllerGraphic.h"

namespace Ravo::Omk {

MovieControllerGraphic::MovieControllerGraphic() = default;

MovieControllerGraphic::~MovieControllerGraphic() = default;

bool MovieControllerGraphic::AttachMovie(MovieHandle* movie)
{
    // DetachMovie is virtual, so an engine's override can unhook the old movie before it is
    // replaced.
    if (m_movie)
        DetachMovie();
    m_movie = movie;
    return true;
}

bool MovieControllerGraphic::DetachMovie()
{
    m_movie = nullptr;
    return true;
}

MovieHandle* MovieControllerGraphic::GetMovie()
{
    return m_movie;
}

}
