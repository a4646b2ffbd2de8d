// Movie controllers. They are never visible: a controller holds the looping state
// and the actions that the callers send, and draws by servicing its movie.

#include "qt/Model.h"

#include <algorithm>
#include <cstdint>

namespace plat::qt {

namespace {

// Looks the pointer up among the live controllers without dereferencing it, so a disposed handle
// can be refused instead of read.
bool IsController(QT::MovieController controller)
{
    auto const& controllers = Controllers();
    return controller && std::find(controllers.begin(), controllers.end(), controller) != controllers.end();
}

// Values passed in the pointer itself.
std::intptr_t ValueOf(void* params)
{
    return reinterpret_cast<std::intptr_t>(params);
}

}

}

namespace QT {

using plat::qt::Injected;
using plat::qt::IsController;
using plat::qt::IsMovie;
using plat::qt::SetError;

// Creates a controller and makes it the movie's only one. The record is owned by the caller's
// handle until DisposeMovieController deletes it; the list of controllers holds just the pointer.
MovieController NewMovieController(Movie movie, Rect const* box, long flags)
{
    if (Injected("NewMovieController"))
        return nullptr;
    if (!IsMovie(movie) || !box) {
        SetError(paramErr);
        return nullptr;
    }
    auto* controller = new ControllerRecord;
    controller->movie = movie;
    controller->box = *box;
    controller->flags = flags;
    controller->port = movie->world;
    // The earlier controller stays in the list but loses its movie: calls that need one then
    // report paramErr, and it must still be disposed of.
    if (movie->controller)
        movie->controller->movie = nullptr;
    movie->controller = controller;
    if (flags & mcTopLeftMovie) {
        // Moves the movie to the rectangle's corner; a box scaled earlier keeps its size.
        auto& movieBox = movie->box;
        // The size is taken before the corner moves: a box from (10, 10) to (330, 250) sent to (0,
        // 0) becomes 320 by 240 there.
        short const width = static_cast<short>(movieBox.right - movieBox.left);
        short const height = static_cast<short>(movieBox.bottom - movieBox.top);
        movieBox = { box->top, box->left, static_cast<short>(box->top + height), static_cast<short>(box->left + width) };
        movie->redraw = true;
    }
    plat::qt::Controllers().push_back(controller);
    SetError(noErr);
    return controller;
}

void DisposeMovieController(MovieController controller)
{
    if (Injected("DisposeMovieController"))
        return;
    if (!IsController(controller)) {
        SetError(paramErr);
        return;
    }
    // The movie outlives its controller, so its pointer back is cleared before the record is
    // deleted. A controller replaced by a newer one has no movie and leaves the newer one alone.
    if (controller->movie) {
        controller->movie->controller = nullptr;
        controller->movie->looping = false;
    }
    auto& controllers = plat::qt::Controllers();
    // IsController has shown that the entry exists, so find cannot return end(), which erase does
    // not accept.
    controllers.erase(std::find(controllers.begin(), controllers.end(), controller));
    delete controller;
    SetError(noErr);
}

ComponentResult MCSetControllerPort(MovieController controller, CGrafPtr port)
{
    if (!IsController(controller))
        return SetError(paramErr);
    controller->port = port;
    // A controller that lost its movie still accepts a port and only remembers it.
    if (controller->movie)
        SetMovieGWorld(controller->movie, port, nullptr);
    return SetError(noErr);
}

ComponentResult MCGetControllerBoundsRect(MovieController controller, Rect* bounds)
{
    if (!IsController(controller) || !controller->movie || !bounds)
        return SetError(paramErr);
    *bounds = controller->movie->box;
    return SetError(noErr);
}

ComponentResult MCMovieChanged(MovieController controller, Movie movie)
{
    // The movie must be the one this controller holds and still be live; two null pointers match
    // each other but are not expected to pass IsMovie.
    if (!IsController(controller) || controller->movie != movie || !IsMovie(movie))
        return SetError(paramErr);
    movie->redraw = true;
    return SetError(noErr);
}

TimeValue MCGetCurrentTime(MovieController controller, TimeScale* scale)
{
    if (!IsController(controller) || !controller->movie) {
        SetError(paramErr);
        return 0;
    }
    if (scale)
        *scale = controller->movie->scale;
    return GetMovieTime(controller->movie, nullptr);
}

// Runs one action on the controller or its movie. What params means depends on the action: play,
// looping, keys and flags carry the value in the pointer itself, while time and volume point to
// it. A movie is required even for actions that touch only the controller.
ComponentResult MCDoAction(MovieController controller, short action, void* params)
{
    if (Injected("MCDoAction"))
        return GetMoviesError();
    if (!IsController(controller) || !controller->movie)
        return SetError(paramErr);
    Movie const movie = controller->movie;
    switch (action) {
    case mcActionDraw:
        plat::qt::ServiceMovie(movie);
        break;
    case mcActionActivate:
        controller->active = true;
        break;
    case mcActionDeactivate:
        controller->active = false;
        break;
    case mcActionPlay:
        // Anchoring at the present time changes the rate without a jump; the rate is 16.16, so
        // 0x10000 is normal speed.
        movie->Anchor(movie->Now(), static_cast<Fixed>(plat::qt::ValueOf(params)));
        break;
    case mcActionGoToTime: {
        auto const* time = static_cast<TimeRecord const*>(params);
        if (!time || time->scale <= 0)
            return SetError(paramErr);
        // Time 3 in a scale of 2 becomes 900 in a movie whose scale is 600; the rate stays as it
        // was.
        movie->Anchor(plat::qt::Rescale(time->value, movie->scale, time->scale), movie->rate);
        break;
    }
    case mcActionSetVolume:
        if (!params)
            return SetError(paramErr);
        movie->volume = *static_cast<short const*>(params);
        break;
    case mcActionGetVolume:
        if (!params)
            return SetError(paramErr);
        *static_cast<short*>(params) = movie->volume;
        break;
    case mcActionSetLooping: {
        // The time keeps its place when looping changes.
        auto const now = movie->Now();
        movie->looping = plat::qt::ValueOf(params) != 0;
        movie->Anchor(now, movie->rate);
        break;
    }
    case mcActionSetKeysEnabled:
        controller->keysEnabled = plat::qt::ValueOf(params) != 0;
        break;
    case mcActionSetFlags:
        controller->controllerFlags = static_cast<long>(plat::qt::ValueOf(params));
        break;
    default:
        return SetError(paramErr);
    }
    return SetError(noErr);
}

}
