#pragma once

#include "framework/core/Rect.h"
#include "framework/core/ResourceHandle.h"

#include <memory>

namespace Ravo::Omk {

class MovieControllerGraphic;
class MovieHandle;

// The engine side of a movie controller: it shows one movie at a time in the graphic it
// owns. It is never shared between MovieControllers.
class MovieControllerHandle : public ResourceHandle {
public:
    // A handle of the engine (not owned) that takes the graphic over.
    MovieControllerHandle(ResourceEngine* engine, std::unique_ptr<MovieControllerGraphic> graphic);
    // Deletes the graphic before the handle's own parts.
    ~MovieControllerHandle() override;

    // Keeps the movie once it is of this handle's engine (else MovieSystemError::kOtherEngine)
    // and the graphic takes it (else kGraphicRefusedMovie); false then, nothing kept.
    virtual bool AttachMovie(MovieHandle* movie);
    // Tells the graphic to let the movie go, then forgets it; the graphic's answer.
    virtual bool DetachMovie();
    // The area the movie is drawn in; the base's is empty.
    virtual Rect Bounds();
    // The base cannot move it; false.
    virtual bool Bounds(Rect const& bounds);
    virtual MovieHandle* GetMovie();

    MovieControllerGraphic* Graphic() const { return m_graphic.get(); }

protected:
    // The movie shown; not owned.
    MovieHandle* m_movie = nullptr;

private:
    std::unique_ptr<MovieControllerGraphic> m_graphic;
};

}
