/*
 * Turns a search criterion into a movie or controller handle and deletes that handle once it has
 * no users. NewHandle picks between controller, create and open, then calls a virtual operation
 * that a derived engine can override. PostOpen adds movie handles to m_openMovies and PreClose
 * takes them out at a reference count of zero. That must happen before DeleteHandle frees them,
 * because the list holds plain pointers. Controllers are not put in that list.
 */
#include "framework/media/MovieEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/graphics/GraphicSystem.h"
#include "framework/graphics/PixelFormat.h"
#include "framework/graphics/Viewport.h"
#include "framework/media/HandleList.h"
#include "framework/media/MovieControllerGraphic.h"
#include "framework/media/MovieControllerHandle.h"
#include "framework/media/MovieErrors.h"
#include "framework/media/MovieHandle.h"
#include "framework/media/MovieSearchCriterion.h"
#include "framework/media/MovieSystem.h"
#include "framework/storage/Path.h"

#include <memory>

namespace Ravo::Omk {

namespace {

// The colour model of the controllers' graphics: RGB.
constexpr std::uint32_t kRgbModel = 1;

Path PathOfFile(File const& file)
{
    Path path;
    path.AssignFile(file);
    return path;
}

// Null means not given; a pointer to 0 counts as given and wins over the fallback.
std::int32_t ValueOr(std::int32_t const* value, std::int32_t otherwise)
{
    return value ? *value : otherwise;
}

// A controller on the graphic once it was made, else the engine code after deleting it.
MovieControllerHandle* ControllerOn(ResourceEngine* engine, std::unique_ptr<MovieControllerGraphic> graphic,
    bool made, ErrorId failure)
{
    if (!made)
        return ReportFailureNull(failure);
    return new MovieControllerHandle(engine, std::move(graphic));
}

}

MovieEngine::MovieEngine(std::uint32_t id, String const& name)
    : ResourceEngine(id, name)
{
}

MovieEngine::~MovieEngine()
{
    m_openMovies.clear();
}

ResourceHandle* MovieEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource*)
{
    // Another type of criterion is refused with the same code as an open that names nothing.
    auto const* movie = dynamic_cast<MovieSearchCriterion const*>(&criterion);
    if (!movie)
        return ReportFailureNull(MovieSystemError::kNoFileOrPath);
    if (movie->kind == MovieSearchCriterion::kController) {
        MovieControllerHandle* controller = nullptr;
        // A viewport wins over size, depth and format, which are then ignored.
        if (movie->viewport) {
            controller = OpenControllerOnViewport(movie->viewport);
        } else {
            MovieControllerSource const* source = movie->source;
            // Values missing from the criterion come from the source, then default to zero; the
            // memory kind skips the source.
            Point const size = movie->size ? *movie->size : source ? source->Size() : Point();
            std::int32_t const depth = ValueOr(movie->depthCode, source ? source->DepthCode() : 0);
            std::int32_t const format = ValueOr(movie->formatId, source ? source->FormatId() : 0);
            std::int32_t const flag = ValueOr(movie->graphicFlag, source ? source->GraphicFlag() : 0);
            std::int32_t const memory = ValueOr(movie->memoryKind, 0);
            // Depth wins over format. With formatId 3, no depthCode and no source, depth is 0 and
            // the format form runs; a source with depth 16 selects the depth form even though
            // formatId is set. A depthCode that points at 0 also selects the depth form.
            bool const byDepth = movie->depthCode || depth != 0;
            controller = byDepth ? OpenControllerForDepth(size, depth, memory, flag)
                                 : OpenControllerForFormat(size, format, memory, flag);
        }
        return controller ? controller : ReportFailureNull(MovieEngineError::kControllerFailed);
    }
    // A create that names neither file nor path is valid and makes an empty movie, so this comes
    // before the test for a missing name.
    if (movie->create && *movie->create) {
        MovieHandle* handle = movie->file ? CreateMovie(*movie->file)
            : movie->path                 ? CreateMovie(*movie->path)
                                          : CreateMovie();
        return handle ? handle : ReportFailureNull(MovieEngineError::kCreateFailed);
    }
    if (!movie->file && !movie->path)
        return ReportFailureNull(MovieSystemError::kNoFileOrPath);
    // An open that leaves these unset streams and does not keep the file open.
    bool const keepFileOpen = movie->keepFileOpen ? *movie->keepFileOpen : false;
    bool const stream = movie->stream ? *movie->stream : true;
    MovieHandle* handle = movie->file ? OpenMovie(*movie->file, keepFileOpen, stream)
                                      : OpenMovie(*movie->path, keepFileOpen, stream);
    return handle ? handle : ReportFailureNull(MovieEngineError::kOpenFailed);
}

bool MovieEngine::DeleteHandle(ResourceHandle* handle, Resource*)
{
    // A handle still in use is left alone, and that counts as success.
    if (handle->ReferenceCount() != 0)
        return true;
    if (auto* movie = dynamic_cast<MovieHandle*>(handle))
        return CloseMovie(movie) || ReportFailure(MovieEngineError::kCloseMovieFailed);
    // The static_cast relies on the handle being a controller if it is not a movie, so a third
    // kind would need its own test first.
    return CloseController(static_cast<MovieControllerHandle*>(handle))
        || ReportFailure(MovieEngineError::kCloseControllerFailed);
}

bool MovieEngine::PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle)
{
    if (auto* movie = dynamic_cast<MovieHandle*>(handle))
        m_openMovies.push_back(movie);
    return ResourceEngine::PostOpen(criterion, resource, handle);
}

bool MovieEngine::PreClose(ResourceHandle* handle, Resource* resource)
{
    // If the base step refuses, the movie stays in the list.
    if (!ResourceEngine::PreClose(handle, resource))
        return false;
    if (handle->ReferenceCount() == 0 && dynamic_cast<MovieHandle*>(handle))
        RemoveById(m_openMovies, handle);
    return true;
}

MovieHandle* MovieEngine::OpenMovie(File const& file, bool keepFileOpen, bool stream)
{
    // Calls the virtual Path form, so an engine that overrides that one serves files too.
    return OpenMovie(PathOfFile(file), keepFileOpen, stream);
}

MovieHandle* MovieEngine::OpenMovie(Path const& path, bool, bool)
{
    // The base ignores both flags.
    return new MovieHandle(this, path);
}

MovieHandle* MovieEngine::CreateMovie()
{
    return new MovieHandle(this, Path());
}

MovieHandle* MovieEngine::CreateMovie(File const& file)
{
    return CreateMovie(PathOfFile(file));
}

MovieHandle* MovieEngine::CreateMovie(Path const& path)
{
    return new MovieHandle(this, path);
}

MovieControllerHandle* MovieEngine::OpenControllerForFormat(Point const& size, std::int32_t formatId,
    std::int32_t memoryKind, std::int32_t)
{
    PixelFormat format;
    format.SetFormat(static_cast<std::uint32_t>(formatId));
    auto graphic = std::make_unique<MovieControllerGraphic>();
    // The size must not be negative: the conversion to unsigned would turn -1 into 4294967295. The
    // graphic flag is ignored here.
    bool const made = graphic->Create(static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y), &format,
        static_cast<GraphicSystem::Memory>(memoryKind), kRgbModel, GraphicSystem::kId);
    return ControllerOn(this, std::move(graphic), made, MovieEngineError::kOffscreenGraphicFailed);
}

MovieControllerHandle* MovieEngine::OpenControllerForDepth(Point const& size, std::int32_t depthCode,
    std::int32_t memoryKind, std::int32_t)
{
    auto graphic = std::make_unique<MovieControllerGraphic>();
    bool const made = graphic->Create(static_cast<std::uint32_t>(size.x), static_cast<std::uint32_t>(size.y),
        static_cast<std::uint32_t>(depthCode), static_cast<GraphicSystem::Memory>(memoryKind), PixelFormat::AlphaInfo(),
        kRgbModel, GraphicSystem::kId);
    return ControllerOn(this, std::move(graphic), made, MovieEngineError::kOffscreenGraphicFailed);
}

MovieControllerHandle* MovieEngine::OpenControllerOnViewport(Viewport* viewport)
{
    auto graphic = std::make_unique<MovieControllerGraphic>();
    // No size or format is passed, as the graphic is opened on the viewport instead of being
    // created.
    bool const made = graphic->Open(viewport, 1, false);
    return ControllerOn(this, std::move(graphic), made, MovieEngineError::kViewportGraphicFailed);
}

bool MovieEngine::CloseMovie(MovieHandle* handle)
{
    // The base cannot answer false, so kCloseMovieFailed arises only from an override.
    delete handle;
    return true;
}

bool MovieEngine::CloseController(MovieControllerHandle* handle)
{
    delete handle;
    return true;
}

MovieEngine* CreateMovieEngine(MovieEngine* given)
{
    // The id and name passed are the same whether or not an engine is given.
    return CreateOnBase(given, CreateResourceEngine, MovieSystem::kId, String(DefaultResourceName("Movie Engine")));
}

}
