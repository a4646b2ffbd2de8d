// Tracks and their edit lists: finding tracks, step times, inserting and scaling
// segments, and sound media built from samples in memory.

#include "qt/Atoms.h"
#include "qt/Model.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace plat::qt {

namespace {

// Largest media built in memory.
constexpr std::size_t kMaxMemoryMedia = std::size_t(64) << 20;
// The part of a sound description that AddMediaSample requires and copies; the last field it
// checks ends at byte 28.
constexpr std::size_t kSoundDescriptionSize = 36;

// With movieTrackCharacteristic set, type names a characteristic, and one other than visual or
// audio matches nothing; without it, type is compared with the media's type. A track that has no
// media yet does not match.
bool Matches(QT::TrackRecord const& track, QT::OSType type, long flags)
{
    if ((flags & QT::movieTrackEnabledOnly) && !track.enabled)
        return false;
    if (!track.media)
        return false;
    if (flags & QT::movieTrackCharacteristic) {
        if (type == QT::VisualMediaCharacteristic)
            return track.IsVisual();
        if (type == QT::AudioMediaCharacteristic)
            return track.IsAudible();
        return false;
    }
    return track.media->type == type;
}

// The movie time of a media time inside a non-empty edit, rounded up so that it
// maps back to a media time at or after the one given.
std::int64_t MovieTimeIn(Edit const& edit, std::int64_t editStart, std::int64_t mediaTime)
{
    if (edit.mediaDuration <= 0)
        return editStart;
    // The product is taken in 128 bits so that long times in fine scales do not overflow. Adding
    // the divisor less one rounds up, which holds for media times from mediaStart on: with 3 media
    // units over 10 movie units, media time 1 gives (10 + 2) / 3 = 4.
    Int128 const product = static_cast<Int128>(mediaTime - edit.mediaStart) * edit.movieDuration;
    return editStart + static_cast<std::int64_t>((product + edit.mediaDuration - 1) / edit.mediaDuration);
}

// The media time that a time into a non-empty edit maps to, rounded down: the inverse
// of MovieTimeIn, so that the movie time of a sample s is after the time exactly when
// s is after this.
std::int64_t MediaFloor(Edit const& edit, std::int64_t intoEdit)
{
    if (edit.movieDuration <= 0)
        return edit.mediaStart;
    // With the same 3 media units over 10 movie units, 3 into the edit gives 9 / 10 = 0 and 4
    // gives 12 / 10 = 1, so media time 1 begins exactly at the 4 that MovieTimeIn returns.
    return edit.mediaStart
        + static_cast<std::int64_t>(static_cast<Int128>(intoEdit) * edit.mediaDuration / edit.movieDuration);
}

// Splits the edit list so that an edit begins at a time (inside the track); returns
// the index of that edit (the list's size when the time is the end).
std::size_t SplitAt(std::vector<Edit>& edits, std::int64_t time)
{
    std::int64_t start = 0;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        auto const end = start + edits[i].movieDuration;
        // A time already on a boundary needs no split, so asking twice for the same time adds no
        // edit.
        if (time == start)
            return i;
        if (time < end) {
            Edit first = edits[i];
            Edit second = edits[i];
            first.movieDuration = time - start;
            second.movieDuration = end - time;
            if (!first.IsEmpty()) {
                // The second half gets the remainder of the media instead of a rounding of its
                // own, so no media is lost or repeated. Splitting 10 movie units over 5 media
                // units at 4 gives 4 over 2 and 6 over 3. An empty edit has no media to share out,
                // so only its movie duration is split.
                auto const mediaSplit = Rescale(first.movieDuration, first.mediaDuration, edits[i].movieDuration);
                first.mediaDuration = mediaSplit;
                second.mediaStart = edits[i].mediaStart + mediaSplit;
                second.mediaDuration = edits[i].mediaDuration - mediaSplit;
            }
            edits[i] = first;
            edits.insert(edits.begin() + static_cast<std::ptrdiff_t>(i) + 1, second);
            return i + 1;
        }
        start = end;
    }
    return edits.size();
}

// Puts edits into a track at a time, shifting what follows; an empty edit fills a gap
// after the track's end.
void InsertEdits(QT::TrackRecord& track, std::int64_t at, std::vector<Edit> const& inserted)
{
    // Taken before the gap is added. With the end at 100 and at = 130, an empty edit of 30 is
    // appended, SplitAt then finds 130 to be the new end, and the edits go after the gap.
    auto const end = track.Duration();
    if (at > end)
        track.edits.push_back({ at - end, -1, 0 });
    auto const index = SplitAt(track.edits, at);
    track.edits.insert(track.edits.begin() + static_cast<std::ptrdiff_t>(index), inserted.begin(), inserted.end());
}

// Scales the edits between two times so that they last newDuration; the rest moves.
void ScaleEdits(QT::TrackRecord& track, std::int64_t start, std::int64_t oldDuration, std::int64_t newDuration)
{
    auto const end = track.Duration();
    if (start >= end)
        return;
    // When 40 of 100 units lie inside the track and the new duration is 50, the target below is 40
    // * 50 / 100 = 20.
    auto const stop = std::min(start + oldDuration, end);
    // Clipped to the track's end, the range keeps its share of the new duration.
    auto const target = Rescale(stop - start, newDuration, oldDuration);
    // The start is split first: a split adds an edit and moves the indices after it, so splitting
    // at stop first could leave last one too low.
    auto const first = SplitAt(track.edits, start);
    auto const last = SplitAt(track.edits, stop);
    std::int64_t covered = 0;
    std::int64_t placed = 0;
    std::vector<Edit> scaled;
    for (std::size_t i = first; i < last; ++i) {
        covered += track.edits[i].movieDuration;
        // Each edit gets the distance between two rounded running totals, so rounding errors do
        // not add up. Three edits of 1 scaled to 10 last 10 together, whichever way the thirds
        // round, because the last boundary is the target itself.
        auto const boundary = Rescale(covered, target, stop - start);
        Edit edit = track.edits[i];
        edit.movieDuration = boundary - placed;
        placed = boundary;
        // An edit squeezed to nothing is dropped; its neighbours already cover the whole target.
        if (edit.movieDuration > 0)
            scaled.push_back(edit);
    }
    track.edits.erase(track.edits.begin() + static_cast<std::ptrdiff_t>(first),
        track.edits.begin() + static_cast<std::ptrdiff_t>(last));
    track.edits.insert(track.edits.begin() + static_cast<std::ptrdiff_t>(first), scaled.begin(), scaled.end());
}

}

// Sets the natural box to the smallest rectangle from (0, 0) that holds the visual tracks with
// edits, so a visual track counts only once something is inserted. The display box follows as long
// as it still equals the natural one; a box that was moved or scaled stays put.
void UpdateNaturalBox(QT::MovieRecord& movie)
{
    QT::Rect natural {};
    for (auto const& track : movie.tracks) {
        if (!track->IsVisual() || track->edits.empty())
            continue;
        natural.right = static_cast<short>(std::max<int>(natural.right, track->width));
        natural.bottom = static_cast<short>(std::max<int>(natural.bottom, track->height));
    }
    auto const& old = movie.naturalBox;
    // old refers to naturalBox itself, so the comparison has to come before the assignment below.
    bool const wasNatural = movie.box.top == old.top && movie.box.left == old.left && movie.box.bottom == old.bottom
        && movie.box.right == old.right;
    movie.naturalBox = natural;
    if (wasNatural)
        movie.box = natural;
}

// Maps a movie time to the media time shown there by walking the edits and adding up their
// durations. Each edit covers its start but not its end, except that the last one includes its
// end. Returns false, with mediaTime untouched, in an empty edit, before the start and past the
// end.
bool MediaTimeAt(QT::TrackRecord const& track, std::int64_t time, std::int64_t& mediaTime)
{
    std::int64_t editStart = 0;
    for (std::size_t i = 0; i < track.edits.size(); ++i) {
        auto const& edit = track.edits[i];
        auto const editEnd = editStart + edit.movieDuration;
        bool const last = i + 1 == track.edits.size();
        if (time < editEnd || (last && time == editEnd)) {
            if (edit.IsEmpty() || time < editStart)
                return false;
            // The end itself shows the last media unit: an edit with 44100 media units over 600
            // maps 300 to 22050 and 600 to 44099.
            if (time == editEnd) {
                mediaTime = edit.mediaStart + std::max<std::int64_t>(edit.mediaDuration - 1, 0);
                return true;
            }
            mediaTime = edit.mediaStart
                + static_cast<std::int64_t>(static_cast<Int128>(time - editStart) * edit.mediaDuration
                    / std::max<std::int64_t>(edit.movieDuration, 1));
            return true;
        }
        editStart = editEnd;
    }
    return false;
}

// Finds the nearest step strictly after or before a movie time, or -1 when there is none. Steps
// are the starts of non-empty edits and the frames inside them, mapped through the edit. The
// binary searches need frameTimes in ascending order.
std::int64_t NextStep(QT::Track track, std::int64_t time, bool forward)
{
    if (!track->IsVisual())
        return -1;
    auto const& times = track->media->frameTimes;
    std::int64_t best = -1;
    std::int64_t editStart = 0;
    for (auto const& edit : track->edits) {
        auto const editEnd = editStart + edit.movieDuration;
        if (!edit.IsEmpty() && edit.movieDuration > 0) {
            // A later step is at least time + 1 and has to lie before the edit's end, so edits
            // that end sooner are passed over.
            if (forward && editEnd > time + 1) {
                std::int64_t candidate = -1;
                if (editStart > time) {
                    candidate = editStart;
                } else {
                    // The first frame inside the edit whose movie time is after the time: the
                    // movie time of s is after it exactly when s is after this media time.
                    auto first = std::upper_bound(times.begin(), times.end(), edit.mediaStart);
                    // The range leaves out a frame exactly at mediaStart, which belongs to the
                    // edit's own start, and frames from the end of the edit's media on.
                    auto last = std::lower_bound(first, times.end(), edit.mediaStart + edit.mediaDuration);
                    // With frames at 0, 10 and 20 and 30 media units over 60 movie units, time 25
                    // maps down to 12; the next frame is 20, which lies at movie time 40.
                    auto found = std::upper_bound(first, last, MediaFloor(edit, time - editStart));
                    if (found != last && edit.mediaDuration > 0)
                        candidate = MovieTimeIn(edit, editStart, *found);
                }
                // Rounding up can put a frame on the edit's end, where the next edit already
                // shows, so such a candidate is dropped.
                if (candidate > time && candidate < editEnd && (best < 0 || candidate < best))
                    best = candidate;
            } else if (!forward && editStart < time) {
                // An edit's start is a step even when no frame begins there, because the picture
                // can change at the cut.
                std::int64_t candidate = editStart;
                // The last frame whose movie time is before the time.
                auto first = std::upper_bound(times.begin(), times.end(), edit.mediaStart);
                auto last = std::lower_bound(first, times.end(), edit.mediaStart + edit.mediaDuration);
                // One unit is taken off because the frame must be strictly before the time. With
                // the frames above, 25 finds media time 10 at movie time 20, and from 20 the
                // search falls back to the edit's start. For a time past the edit, the range's end
                // limits the search to its last frame.
                auto found = std::upper_bound(first, last, MediaFloor(edit, time - editStart - 1));
                if (found != first && edit.mediaDuration > 0)
                    candidate = std::max(candidate, MovieTimeIn(edit, editStart, *(found - 1)));
                best = std::max(best, candidate);
            }
        }
        editStart = editEnd;
    }
    return best;
}

}

namespace QT {

using plat::qt::CheckMovie;
using plat::qt::Edit;
using plat::qt::Injected;
using plat::qt::IsMovie;
using plat::qt::IsTrack;
using plat::qt::Rescale;
using plat::qt::SetError;

long GetMovieTrackCount(Movie movie)
{
    return CheckMovie(movie) ? static_cast<long>(movie->tracks.size()) : 0;
}

// Tracks are numbered from 1. A bad index gives invalidTrack and a bad movie invalidMovie, both
// with a null result.
Track GetMovieIndTrack(Movie movie, long index)
{
    if (Injected("GetMovieIndTrack"))
        return nullptr;
    if (!IsMovie(movie) || index < 1 || static_cast<std::size_t>(index) > movie->tracks.size()) {
        SetError(IsMovie(movie) ? invalidTrack : invalidMovie);
        return nullptr;
    }
    SetError(noErr);
    return movie->tracks[static_cast<std::size_t>(index - 1)].get();
}

Track GetMovieIndTrackType(Movie movie, long index, OSType typeOrCharacteristic, long flags)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return nullptr;
    }
    long found = 0;
    for (auto const& track : movie->tracks) {
        // found goes up only on a match, so index counts the matching tracks from 1, not the
        // positions in the movie.
        if (plat::qt::Matches(*track, typeOrCharacteristic, flags) && ++found == index) {
            SetError(noErr);
            return track.get();
        }
    }
    SetError(invalidTrack);
    return nullptr;
}

// Adds a track that takes the source's settings and shares its media, so no samples are copied. It
// starts without edits and shows nothing until InsertTrackSegment gives it some. The two unnamed
// parameters are ignored.
OSErr AddEmptyTrackToMovie(Track source, Movie destination, Handle, OSType, Track* added)
{
    if (!added)
        return SetError(paramErr);
    *added = nullptr;
    if (Injected("AddEmptyTrackToMovie"))
        return GetMoviesError();
    if (!IsTrack(source) || !source->media)
        return SetError(invalidTrack);
    if (!IsMovie(destination))
        return SetError(invalidMovie);
    auto track = std::make_unique<TrackRecord>();
    track->movie = destination;
    track->media = source->media;
    track->enabled = source->enabled;
    track->volume = source->volume;
    track->width = source->width;
    track->height = source->height;
    *added = track.get();
    // Moving the unique_ptr leaves the record where it is, so the handle given out stays valid
    // when the vector grows.
    destination->tracks.push_back(std::move(track));
    return SetError(noErr);
}

// Copies a range of the source's edit list into the destination; the media data itself is not
// touched. The source range is in the source movie's time scale, destinationIn in the
// destination's. The work is done on a copy of the edits, so splitting leaves the source as it
// was, and a track can be inserted into itself.
OSErr InsertTrackSegment(Track source, Track destination, TimeValue sourceIn, TimeValue sourceDuration,
    TimeValue destinationIn)
{
    if (Injected("InsertTrackSegment"))
        return GetMoviesError();
    if (!IsTrack(source) || !IsTrack(destination))
        return SetError(invalidTrack);
    if (sourceDuration <= 0 || sourceIn < 0 || destinationIn < 0)
        return SetError(paramErr);
    // The source's edits in the range, clipped to its end.
    auto edits = source->edits;
    // The sum is made in 64 bits, since two large TimeValues could overflow. A range that runs
    // past the source is shortened, and one that starts at or after its end is refused below.
    auto const end = std::min<std::int64_t>(std::int64_t(sourceIn) + sourceDuration, source->Duration());
    if (end <= sourceIn)
        return SetError(paramErr);
    // The tail is cut off before the start is split, so neither index is used after a later split
    // could have moved it.
    auto const last = plat::qt::SplitAt(edits, end);
    edits.erase(edits.begin() + static_cast<std::ptrdiff_t>(last), edits.end());
    auto const first = plat::qt::SplitAt(edits, sourceIn);
    edits.erase(edits.begin(), edits.begin() + static_cast<std::ptrdiff_t>(first));
    // Into the destination's time scale, with the rounding spread so that the total is exact.
    auto const fromScale = source->movie->scale;
    // Only movie durations are converted: media times count in the media's own scale. Edits of 300
    // and 300 at scale 600 reach boundaries 500 and 1000 at scale 1000.
    auto const toScale = destination->movie->scale;
    std::int64_t covered = 0;
    std::int64_t placed = 0;
    std::vector<Edit> inserted;
    for (auto edit : edits) {
        covered += edit.movieDuration;
        auto const boundary = Rescale(covered, toScale, fromScale);
        edit.movieDuration = boundary - placed;
        placed = boundary;
        if (edit.movieDuration > 0)
            inserted.push_back(edit);
    }
    // This has to come before UpdateNaturalBox, which skips tracks without edits; the first
    // insertion is what makes a visual track count.
    plat::qt::InsertEdits(*destination, destinationIn, inserted);
    plat::qt::ReleasePlayer(destination);
    plat::qt::UpdateNaturalBox(*destination->movie);
    return SetError(noErr);
}

// Adds up the empty edits at the front of the track, such as the gap InsertEdits makes when the
// first segment goes in at 30, for an offset of 30. A track with nothing but empty edits gives its
// whole duration.
TimeValue GetTrackOffset(Track track)
{
    if (!IsTrack(track)) {
        SetError(invalidTrack);
        return 0;
    }
    std::int64_t offset = 0;
    for (auto const& edit : track->edits) {
        if (!edit.IsEmpty())
            break;
        offset += edit.movieDuration;
    }
    SetError(noErr);
    return static_cast<TimeValue>(offset);
}

TimeValue GetTrackDuration(Track track)
{
    SetError(IsTrack(track) ? noErr : invalidTrack);
    return IsTrack(track) ? static_cast<TimeValue>(track->Duration()) : 0;
}

// Looks for the next step of one track; the sign of rate picks the direction, with 0 counting as
// forward. The flags are ignored and duration is always reported as 0. No step gives -1 with
// noErr, so callers have to check the value as well as the error.
void GetTrackNextInterestingTime(Track track, short, TimeValue time, Fixed rate, TimeValue* next, TimeValue* duration)
{
    if (duration)
        *duration = 0;
    if (!IsTrack(track) || !next) {
        if (next)
            *next = -1;
        SetError(IsTrack(track) ? paramErr : invalidTrack);
        return;
    }
    *next = static_cast<TimeValue>(plat::qt::NextStep(track, time, rate >= 0));
    SetError(noErr);
}

// Takes the nearest step over the enabled tracks; the flags and the list of media types are
// ignored, and tracks that are not visual contribute nothing.
void GetMovieNextInterestingTime(Movie movie, short, short, OSType const*, TimeValue time, Fixed rate,
    TimeValue* next, TimeValue* duration)
{
    if (duration)
        *duration = 0;
    if (!IsMovie(movie) || !next) {
        if (next)
            *next = -1;
        SetError(IsMovie(movie) ? paramErr : invalidMovie);
        return;
    }
    bool const forward = rate >= 0;
    std::int64_t best = -1;
    for (auto const& track : movie->tracks) {
        if (!track->enabled)
            continue;
        auto const step = plat::qt::NextStep(track.get(), time, forward);
        // NextStep returns -1 for none, which must not win the comparison. Forward, steps at 30
        // and 40 give 30; backward, 10 and 20 give 20.
        if (step >= 0 && (best < 0 || (forward ? step < best : step > best)))
            best = step;
    }
    *next = static_cast<TimeValue>(best);
    SetError(noErr);
}

OSErr ScaleTrackSegment(Track track, TimeValue start, TimeValue oldDuration, TimeValue newDuration)
{
    if (Injected("ScaleTrackSegment"))
        return GetMoviesError();
    if (!IsTrack(track))
        return SetError(invalidTrack);
    if (start < 0 || oldDuration <= 0 || newDuration <= 0)
        return SetError(paramErr);
    plat::qt::ScaleEdits(*track, start, oldDuration, newDuration);
    plat::qt::ReleasePlayer(track);
    return SetError(noErr);
}

// Scales the same range in every track, enabled or not. ScaleEdits clips the range for each track,
// so shorter tracks keep their share and those that end before start are unchanged.
OSErr ScaleMovieSegment(Movie movie, TimeValue start, TimeValue oldDuration, TimeValue newDuration)
{
    if (Injected("ScaleMovieSegment"))
        return GetMoviesError();
    if (!IsMovie(movie))
        return SetError(invalidMovie);
    if (start < 0 || oldDuration <= 0 || newDuration <= 0)
        return SetError(paramErr);
    for (auto const& track : movie->tracks) {
        plat::qt::ScaleEdits(*track, start, oldDuration, newDuration);
        plat::qt::ReleasePlayer(track.get());
    }
    movie->redraw = true;
    return SetError(noErr);
}

// Adds a track with neither media nor edits. To fill it with sound, call NewTrackMedia,
// BeginMediaEdits, AddMediaSample, EndMediaEdits and then InsertMediaIntoTrack. The size is 16.16,
// so 320 << 16 is stored as 320 and a fraction is dropped.
Track NewMovieTrack(Movie movie, Fixed width, Fixed height, short volume)
{
    if (Injected("NewMovieTrack"))
        return nullptr;
    if (!IsMovie(movie) || width < 0 || height < 0) {
        SetError(IsMovie(movie) ? paramErr : invalidMovie);
        return nullptr;
    }
    auto track = std::make_unique<TrackRecord>();
    track->movie = movie;
    track->width = width >> 16;
    track->height = height >> 16;
    track->volume = volume;
    auto* const added = track.get();
    movie->tracks.push_back(std::move(track));
    SetError(noErr);
    return added;
}

// Gives a track its media, once and for sound only. The track owns the record, so the returned
// handle is good only while some track of a live movie still holds it.
Media NewTrackMedia(Track track, OSType mediaType, TimeScale scale, Handle, OSType)
{
    if (Injected("NewTrackMedia"))
        return nullptr;
    if (!IsTrack(track) || track->media || scale <= 0 || mediaType != SoundMediaType) {
        SetError(IsTrack(track) ? paramErr : invalidTrack);
        return nullptr;
    }
    track->media = std::make_shared<MediaRecord>();
    track->media->type = mediaType;
    track->media->scale = scale;
    SetError(noErr);
    return track->media.get();
}

}

namespace plat::qt {

namespace {

// The media of a handle when a track of a live movie holds it.
QT::MediaRecord* FindMedia(QT::Media media)
{
    if (!media)
        return nullptr;
    // The handle is only compared by address until a track is found to hold it, so a stale one is
    // not read.
    for (auto const movie : Movies()) {
        for (auto const& track : movie->tracks) {
            if (track->media.get() == media)
                return media;
        }
    }
    return nullptr;
}

}

}

namespace QT {

// Opens media for AddMediaSample. Media that comes from a file is refused; opening media that is
// already open succeeds and changes nothing.
OSErr BeginMediaEdits(Media media)
{
    if (Injected("BeginMediaEdits"))
        return GetMoviesError();
    auto* found = plat::qt::FindMedia(media);
    if (!found || found->file)
        return SetError(invalidMedia);
    found->editing = true;
    return SetError(noErr);
}

OSErr EndMediaEdits(Media media)
{
    if (Injected("EndMediaEdits"))
        return GetMoviesError();
    auto* found = plat::qt::FindMedia(media);
    if (!found || !found->editing)
        return SetError(invalidMedia);
    found->editing = false;
    return SetError(noErr);
}

// Appends samples to media opened by BeginMediaEdits. The checks all come before the first change,
// so a refused call leaves the media as it was. The samples still need InsertMediaIntoTrack before
// they are part of the track's edits.
OSErr AddMediaSample(Media media, Handle data, long offset, unsigned long size, TimeValue durationPerSample,
    SampleDescriptionHandle description, long sampleCount, short, TimeValue* sampleTime)
{
    if (Injected("AddMediaSample"))
        return GetMoviesError();
    auto* found = plat::qt::FindMedia(media);
    if (!found || !found->editing)
        return SetError(invalidMedia);
    if (!data || !*data || !description || !*description || offset < 0 || durationPerSample <= 0 || sampleCount <= 0)
        return SetError(paramErr);
    auto const dataSize = GetHandleSize(data);
    // The offset is checked first so that the subtraction cannot go below zero, and subtracting
    // avoids the overflow that offset + size could have. With 100 bytes and offset 40, size may be
    // up to 60.
    if (static_cast<unsigned long>(dataSize) < static_cast<unsigned long>(offset)
        || static_cast<unsigned long>(dataSize - offset) < size)
        return SetError(paramErr);
    // Only unsigned 8-bit mono samples are held in memory: one byte each.
    if (static_cast<std::size_t>(GetHandleSize(description)) < plat::qt::kSoundDescriptionSize)
        return SetError(paramErr);
    auto const* desc = reinterpret_cast<std::uint8_t const*>(*description);
    // The format code is at byte 4 of the description, the channel count at 24 and the bits per
    // sample at 26, all big-endian.
    bool const rawMono8 = plat::qt::Big32(desc + 4) == FourCC("raw ") && plat::qt::Big16(desc + 24) == 1
        && plat::qt::Big16(desc + 26) == 8;
    if (!rawMono8)
        return SetError(unsupportedFormat);
    if (size != static_cast<unsigned long>(sampleCount)
        || found->sampleBytes.size() + size > plat::qt::kMaxMemoryMedia)
        return SetError(paramErr);
    // The media keeps a single duration for all its samples, so later calls must use the one set
    // by the first.
    if (found->sampleCount > 0 && found->durationPerSample != durationPerSample)
        return SetError(paramErr);
    // The new samples start where the media ended, so this has to be read before duration grows:
    // after 1000 samples of duration 1, it gives 1000.
    if (sampleTime)
        *sampleTime = static_cast<TimeValue>(found->duration);
    found->sampleBytes.insert(found->sampleBytes.end(), *data + offset, *data + offset + size);
    found->description.assign(desc, desc + plat::qt::kSoundDescriptionSize);
    found->sampleCount += sampleCount;
    found->durationPerSample = durationPerSample;
    // Widened before multiplying, since the product can exceed 32 bits.
    found->duration += std::int64_t(durationPerSample) * sampleCount;
    return SetError(noErr);
}

// Places a range of the track's media on its timeline, shifting what follows. mediaTime and
// mediaDuration are in the media's scale and the range has to lie within the samples added so far;
// trackStart is in the movie's scale.
OSErr InsertMediaIntoTrack(Track track, TimeValue trackStart, TimeValue mediaTime, TimeValue mediaDuration, Fixed rate)
{
    if (Injected("InsertMediaIntoTrack"))
        return GetMoviesError();
    if (!IsTrack(track) || !track->media)
        return SetError(invalidTrack);
    if (mediaTime < 0 || mediaDuration <= 0 || rate <= 0 || mediaTime + std::int64_t(mediaDuration) > track->media->duration)
        return SetError(paramErr);
    // Converts to the movie's scale, then divides by the rate: 44100 units at scale 44100 are 600
    // at movie scale 600, and a rate of 0x20000 halves them to 300.
    auto const movieDuration = Rescale(Rescale(mediaDuration, track->movie->scale, track->media->scale), fixed1, rate);
    // A negative start means the end of the track, so repeated calls append one after another.
    std::int64_t const at = trackStart < 0 ? track->Duration() : trackStart;
    // At least one movie unit is kept, so that a very short sound does not become an edit of no
    // length.
    plat::qt::InsertEdits(*track, at, { Edit { std::max<std::int64_t>(movieDuration, 1), mediaTime, mediaDuration } });
    return SetError(noErr);
}

// The duration is in the media's own scale, not the movie's; media that no live movie holds gives
// 0 and invalidMedia.
TimeValue GetMediaDuration(Media media)
{
    auto* found = plat::qt::FindMedia(media);
    SetError(found ? noErr : invalidMedia);
    return found ? static_cast<TimeValue>(found->duration) : 0;
}

}
