#pragma once

#include "framework/core/ErrorFacilities.h"

// The codes of the movie family: the movie system and its front objects (kind 1) and the
// movie engines' base (kind 2), both under the family's member 0x2020000. None has a
// context.
namespace Ravo::Omk {

namespace MovieSystemError {
// Defined for the family's table; nothing reports it.
inline constexpr ErrorId kReserved1 = MakeErrorId(kMovieSystemFacility, 1);
// A controller criterion that gives neither a viewport, a source nor a size.
inline constexpr ErrorId kNoControllerTarget = MakeErrorId(kMovieSystemFacility, 2);
// A movie criterion without one of the create, keep-file-open and stream flags.
inline constexpr ErrorId kMissingFlag = MakeErrorId(kMovieSystemFacility, 3);
// An open that names neither a file nor a path.
inline constexpr ErrorId kNoFileOrPath = MakeErrorId(kMovieSystemFacility, 4);
// The controller's graphic refused the movie.
inline constexpr ErrorId kGraphicRefusedMovie = MakeErrorId(kMovieSystemFacility, 5);
// The movie and the controller belong to different engines.
inline constexpr ErrorId kOtherEngine = MakeErrorId(kMovieSystemFacility, 6);
// No movie was given, or it is not open.
inline constexpr ErrorId kNoMovie = MakeErrorId(kMovieSystemFacility, 7);
// The movie is attached to another controller.
inline constexpr ErrorId kMovieHasController = MakeErrorId(kMovieSystemFacility, 8);
// The controller handle refused the movie.
inline constexpr ErrorId kControllerRefusedMovie = MakeErrorId(kMovieSystemFacility, 9);
// The movie handle refused the controller.
inline constexpr ErrorId kMovieRefusedController = MakeErrorId(kMovieSystemFacility, 10);
// The attached movie does not point back to its controller.
inline constexpr ErrorId kBrokenLink = MakeErrorId(kMovieSystemFacility, 11);
// The movie handle refused to let its controller go.
inline constexpr ErrorId kMovieDetachRefused = MakeErrorId(kMovieSystemFacility, 12);
// The controller handle refused to let its movie go.
inline constexpr ErrorId kControllerDetachRefused = MakeErrorId(kMovieSystemFacility, 13);
// The preroll after attaching failed.
inline constexpr ErrorId kPrerollFailed = MakeErrorId(kMovieSystemFacility, 14);
// Setting the controller's bounds to the movie's box failed.
inline constexpr ErrorId kBoundsFailed = MakeErrorId(kMovieSystemFacility, 15);
// No open movie is attached to the controller.
inline constexpr ErrorId kNoOpenMovie = MakeErrorId(kMovieSystemFacility, 16);
}

namespace MovieEngineError {
// A controller operation gave no handle.
inline constexpr ErrorId kControllerFailed = MakeErrorId(kMovieEngineFacility, 1);
// OpenMovie gave no handle.
inline constexpr ErrorId kOpenFailed = MakeErrorId(kMovieEngineFacility, 2);
// CreateMovie gave no handle.
inline constexpr ErrorId kCreateFailed = MakeErrorId(kMovieEngineFacility, 3);
// CloseMovie failed.
inline constexpr ErrorId kCloseMovieFailed = MakeErrorId(kMovieEngineFacility, 4);
// CloseController failed.
inline constexpr ErrorId kCloseControllerFailed = MakeErrorId(kMovieEngineFacility, 5);
// The off-screen graphic of a controller could not be made.
inline constexpr ErrorId kOffscreenGraphicFailed = MakeErrorId(kMovieEngineFacility, 6);
// The graphic of a controller on a viewport could not be opened.
inline constexpr ErrorId kViewportGraphicFailed = MakeErrorId(kMovieEngineFacility, 7);
}

}
