#pragma once

#include "framework/graphics/Graphic.h"

namespace Ravo::Omk {

class MovieHandle;

// The graphic a movie controller draws its movie into. The base only remembers the movie;
// an engine's graphic also points the movie's drawing at its pixels.
class MovieControllerGraphic : public Graphic {
public:
    MovieControllerGraphic();
    ~MovieControllerGraphic() override;

    // Lets a movie shown before go (DetachMovie), keeps this one; true.
    virtual bool AttachMovie(MovieHandle* movie);
    // Forgets the movie; true.
    virtual bool DetachMovie();
    virtual MovieHandle* GetMovie();

protected:
    // The movie drawn here; not owned.
    MovieHandle* m_movie = nullptr;
};

}
