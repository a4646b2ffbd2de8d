/*
 * Gives callers one movie object whose work is done by a MovieHandle. Open and Create describe the
 * wanted movie in a search criterion and pass it through OpenFor to the current movie system;
 * Attach then keeps a typed pointer to the handle. The playback and editing calls fetch that
 * pointer through Forward, which reports a missing handle, and answer false, zero or an empty
 * value without one.
 */
#include "framework/media/Movie.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/String.h"
#include "framework/media/MovieController.h"
#include "framework/media/MovieHandle.h"
#include "framework/media/MovieSearchCriterion.h"
#include "framework/media/MovieSystem.h"

namespace Ravo::Omk {

Movie::Movie() = default;

Movie::~Movie()
{
    // The controller is told first, while this movie still has its handle.
    if (m_controller)
        m_controller->DetachMovie();
    // Closed here rather than by the base, so that the typed view is cleared with the handle.
    ReleaseHandle();
}

void Movie::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // The cast gives null for a null handle and for one that is not a MovieHandle. In both cases
    // Forward reports that there is no handle, even if the base holds one.
    m_movieHandle = dynamic_cast<MovieHandle*>(handle);
}

// The filter gets the address of the by-value parameter, which lives until OpenThrough has
// returned. The criterion must therefore not be used again after this call.
bool Movie::OpenFor(MovieSearchCriterion& criterion, std::uint32_t engineId)
{
    // The family's own id stands for any movie engine.
    if (engineId != MovieSystem::kId)
        criterion.SetEngineFilter(&engineId);
    return OpenThrough(ApplicationServices::CurrentMovieSystem(), criterion);
}

bool Movie::Open(Path const& path, bool keepFileOpen, bool stream, std::uint32_t engineId)
{
    // The criterion takes addresses, not values, so this flag is a named local that outlasts
    // OpenFor, just as the parameters do.
    bool const create = false;
    MovieSearchCriterion criterion(MovieSearchCriterion::kMovie);
    criterion.path = &path;
    criterion.create = &create;
    criterion.keepFileOpen = &keepFileOpen;
    criterion.stream = &stream;
    return OpenFor(criterion, engineId);
}

bool Movie::Open(File const& file, bool keepFileOpen, bool stream, std::uint32_t engineId)
{
    bool const create = false;
    MovieSearchCriterion criterion(MovieSearchCriterion::kMovie);
    criterion.file = &file;
    criterion.create = &create;
    criterion.keepFileOpen = &keepFileOpen;
    criterion.stream = &stream;
    return OpenFor(criterion, engineId);
}

namespace {

// A creation asks for every flag set, so that no movie opened from a file matches it.
constexpr bool kCreateFlag = true;

void AskToCreate(MovieSearchCriterion& criterion)
{
    // These addresses are still used after this function returns, so they point at a namespace
    // constant; a local flag here would be gone by the time OpenFor runs.
    criterion.create = &kCreateFlag;
    criterion.keepFileOpen = &kCreateFlag;
    criterion.stream = &kCreateFlag;
}

}

bool Movie::Create(std::uint32_t engineId)
{
    // Neither path nor file is set, so the criterion asks for a new movie without naming a place
    // for it.
    MovieSearchCriterion criterion(MovieSearchCriterion::kMovie);
    AskToCreate(criterion);
    return OpenFor(criterion, engineId);
}

bool Movie::Create(Path const& path, std::uint32_t engineId)
{
    MovieSearchCriterion criterion(MovieSearchCriterion::kMovie);
    criterion.path = &path;
    AskToCreate(criterion);
    return OpenFor(criterion, engineId);
}

bool Movie::Create(File const& file, std::uint32_t engineId)
{
    MovieSearchCriterion criterion(MovieSearchCriterion::kMovie);
    criterion.file = &file;
    AskToCreate(criterion);
    return OpenFor(criterion, engineId);
}

// Reports on each call made without a handle, then returns null, so callers need only choose their
// fallback value and must not report again.
MovieHandle* Movie::Forward() const
{
    if (!m_movieHandle) {
        String const context("Movie");
        ReportNoHandle(&context);
    }
    return m_movieHandle;
}

void Movie::Idle()
{
    if (MovieHandle* handle = Forward())
        handle->Idle();
}

Point Movie::GetBox()
{
    MovieHandle* handle = Forward();
    // The fallback is a default Point, so the result alone does not tell a missing handle from a
    // box of that same value.
    return handle ? handle->GetBox() : Point();
}

std::int32_t Movie::ReservedValue1()
{
    MovieHandle* handle = Forward();
    return handle ? handle->ReservedValue1() : 0;
}

std::int32_t Movie::ReservedValue2()
{
    MovieHandle* handle = Forward();
    return handle ? handle->ReservedValue2() : 0;
}

std::int32_t Movie::ReservedValue3()
{
    MovieHandle* handle = Forward();
    return handle ? handle->ReservedValue3() : 0;
}

bool Movie::Balance(float balance)
{
    MovieHandle* handle = Forward();
    // The value goes on unchecked, and false means either no handle or a refusal by the handle.
    return handle && handle->Balance(balance);
}

float Movie::Balance()
{
    MovieHandle* handle = Forward();
    // 0.0 is also what a handle may answer for its balance, so only the report from Forward marks
    // the missing handle.
    return handle ? handle->Balance() : 0.0F;
}

std::int32_t Movie::GetFrameCount()
{
    MovieHandle* handle = Forward();
    return handle ? handle->GetFrameCount() : 0;
}

std::int32_t Movie::GetDuration(std::int32_t unit)
{
    MovieHandle* handle = Forward();
    return handle ? handle->GetDuration(unit) : 0;
}

bool Movie::Volume(std::uint8_t volume)
{
    MovieHandle* handle = Forward();
    return handle && handle->Volume(volume);
}

std::uint8_t Movie::Volume()
{
    MovieHandle* handle = Forward();
    return handle ? handle->Volume() : 0;
}

bool Movie::InsertSegment(Movie& source, std::int32_t destinationTime, std::int32_t sourceStart,
    std::int32_t sourceDuration, std::int32_t unit)
{
    MovieHandle* handle = Forward();
    // The source is asked only once this movie has a handle, so a call reports at most one missing
    // handle. A non-null from thus proves handle non-null too, and the return line tests from
    // alone.
    MovieHandle* from = handle ? source.Forward() : nullptr;
    return from && handle->InsertSegment(from, destinationTime, sourceStart, sourceDuration, unit);
}

bool Movie::InsertVisualSegment(Movie& source, std::int32_t destinationTime, std::int32_t sourceStart,
    std::int32_t sourceDuration, std::int32_t unit)
{
    MovieHandle* handle = Forward();
    MovieHandle* from = handle ? source.Forward() : nullptr;
    return from && handle->InsertVisualSegment(from, destinationTime, sourceStart, sourceDuration, unit);
}

bool Movie::InsertAudioSegment(Movie& source, std::int32_t destinationTime, std::int32_t sourceStart,
    std::int32_t sourceDuration, std::int32_t unit)
{
    MovieHandle* handle = Forward();
    MovieHandle* from = handle ? source.Forward() : nullptr;
    return from && handle->InsertAudioSegment(from, destinationTime, sourceStart, sourceDuration, unit);
}

bool Movie::AppendSegment(Movie& source)
{
    MovieHandle* handle = Forward();
    // Same order as in InsertSegment: this movie first, then the source, with nothing appended
    // unless both have handles.
    MovieHandle* from = handle ? source.Forward() : nullptr;
    return from && handle->AppendSegment(from);
}

bool Movie::AppendVisualSegment(Movie& source)
{
    MovieHandle* handle = Forward();
    MovieHandle* from = handle ? source.Forward() : nullptr;
    return from && handle->AppendVisualSegment(from);
}

bool Movie::AppendAudioSegment(Movie& source)
{
    MovieHandle* handle = Forward();
    MovieHandle* from = handle ? source.Forward() : nullptr;
    return from && handle->AppendAudioSegment(from);
}

bool Movie::IsStreaming()
{
    MovieHandle* handle = Forward();
    // False covers both a movie that does not stream and one without a handle.
    return handle && handle->IsStreaming();
}

bool Movie::IsFileOpen()
{
    MovieHandle* handle = Forward();
    return handle && handle->IsFileOpen();
}

bool Movie::GetPath(Path& path)
{
    MovieHandle* handle = Forward();
    // Without a handle the caller's path is left untouched, so it is to be read only after true.
    return handle && handle->GetPath(path);
}

}
