// Movies: reading them from files, their time base, rate, volume, box and world.

#include "qt/Atoms.h"
#include "qt/Model.h"
#include "qt/MovieFiles.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <numeric>

namespace plat::qt {

namespace {

// Builds movie records out of files that FFmpeg can demux, and moves them along a timeline worked
// out from the clock. Opening a file picks a time scale, turns each playable stream into a track
// of edits over media, and puts the record in the list that MoviesTask walks; DisposeMovie takes
// it out and frees it. No position is counted up during play: Now computes it from anchorTime,
// anchorClock and rate, which Anchor sets together. Setters that change the picture only raise
// redraw, and the drawing follows when the movie is next serviced.
constexpr long double kNanosecondsPerSecond = 1e9L;

// Cover art is a video stream with the attached-picture flag. Counting it as video would give a
// music file a picture track and keep ScaleOf from using its sample rate.
bool IsVideo(AVStream const* stream)
{
    return stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO
        && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// The presentation times of a video stream's frames, ascending, from the demuxer's
// index; streams whose frames are reordered, or without an index, are read once. False,
// with why in words, for a stream of too many frames or none with a time.
bool ReadFrameTimes(AVFormatContext* context, AVStream* stream, QT::MediaRecord& media, std::string& why)
{
    // Presentation time in ticks of the stream's time base, and whether it is a key frame.
    std::vector<std::pair<std::int64_t, bool>> frames;
    int const indexed = avformat_index_get_entries_count(stream);
    std::string const tooMany = "the picture has more than " + std::to_string(kMaxFrames) + " frames";
    // Packets of the stream that came without a time.
    std::size_t untimed = 0;
    // Index entries carry decoding times, which match presentation times only when the codec holds
    // no frames back. With a video_delay the packets must be read for their pts.
    if (indexed > 0 && stream->codecpar->video_delay == 0) {
        // Checked on the raw entry count, before anything is reserved, so a huge index costs no
        // memory here.
        if (static_cast<std::size_t>(indexed) > kMaxFrames) {
            why = tooMany;
            return false;
        }
        frames.reserve(static_cast<std::size_t>(indexed));
        for (int i = 0; i < indexed; ++i) {
            auto const* entry = avformat_index_get_entry(stream, i);
            if (entry && !(entry->flags & AVINDEX_DISCARD_FRAME))
                frames.emplace_back(entry->timestamp, (entry->flags & AVINDEX_KEYFRAME) != 0);
        }
    } else {
        // The demuxer can skip the packets of the other streams. The setting is undone after the
        // loop, because the same context serves the streams still to be examined.
        for (unsigned i = 0; i < context->nb_streams; ++i)
            context->streams[i]->discard = context->streams[i] == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        AVPacket* packet = av_packet_alloc();
        if (!packet) {
            why = "no memory for the picture's frames";
            return false;
        }
        while (av_read_frame(context, packet) >= 0) {
            bool const ours = packet->stream_index == stream->index && !(packet->flags & AV_PKT_FLAG_DISCARD);
            if (ours && packet->pts != AV_NOPTS_VALUE)
                frames.emplace_back(packet->pts, (packet->flags & AV_PKT_FLAG_KEY) != 0);
            else if (ours)
                ++untimed;
            av_packet_unref(packet);
            // Stops one frame past the limit, which bounds the memory used. The refusal waits
            // until the packet is freed and the discard settings are restored.
            if (frames.size() > kMaxFrames)
                break;
        }
        av_packet_free(&packet);
        for (unsigned i = 0; i < context->nb_streams; ++i)
            context->streams[i]->discard = AVDISCARD_DEFAULT;
        if (frames.size() > kMaxFrames) {
            why = tooMany;
            return false;
        }
    }
    if (frames.empty()) {
        why = untimed > 0 ? "the picture's frames carry no times (a codec that reorders frames, such as "
                + std::string(avcodec_get_name(stream->codecpar->codec_id)) + ", in a file that gives none, such as AVI)"
                          : "the picture has no frames (the file is damaged or cut short)";
        return false;
    }
    // std::unique drops only neighbours, so the sort must come first. Pairs with equal times sort
    // non-key before key, so a time that occurs twice counts as a key frame only if all its
    // entries were.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end(),
                     [](auto const& a, auto const& b) { return a.first == b.first; }),
        frames.end());
    for (auto const& [time, key] : frames) {
        // Multiplying by the numerator gives units of 1/den second, the media's scale. With a time
        // base of 1001/30000, tick 3 becomes 3003 at scale 30000. VideoPlayer::Seek divides by the
        // same numerator to get back to ticks.
        media.frameTimes.push_back(time * stream->time_base.num);
        media.keyFrames.push_back(key);
    }
    return true;
}

// A track over one stream: an empty edit up to the stream's start, then the stream. Null,
// with why in words, for a stream that is not played.
std::unique_ptr<QT::TrackRecord> TrackOfStream(QT::Movie movie, AVFormatContext* context, AVStream* stream,
    std::shared_ptr<FileSource> const& file, MovieAtoms const& atoms, std::string& why)
{
    auto const* parameters = stream->codecpar;
    bool const video = IsVideo(stream);
    auto const refuse = [&why](std::string text) {
        why = std::move(text);
        return nullptr;
    };
    // Attached pictures end here too, being neither video by IsVideo nor audio.
    if (!video && parameters->codec_type != AVMEDIA_TYPE_AUDIO)
        return refuse("the file holds no picture or sound (or it is damaged or cut short)");
    if (!IsAcceptedCodec(parameters->codec_id))
        return refuse(std::string("no decoder for this codec: ") + avcodec_get_name(parameters->codec_id));
    int const channels = parameters->ch_layout.nb_channels;
    if (!video && (channels < 0 || channels > kMaxChannels))
        return refuse("the sound has " + std::to_string(channels) + " channels; at most " + std::to_string(kMaxChannels));
    if (!video && !IsPlayableSound(parameters->sample_rate, channels))
        return refuse("the sound's rate is " + std::to_string(parameters->sample_rate) + " Hz; at most "
            + std::to_string(kMaxSampleRate));
    // The denominator becomes the media's scale and the numerator multiplies every time, so both
    // must be positive before any time is converted.
    if (stream->time_base.num <= 0 || stream->time_base.den <= 0)
        return refuse("the stream has no time base");
    TrackHeader const* header = nullptr;
    // Headers are matched by track id, and the last match wins. Files that are not QuickTime have
    // no atoms, so header stays null and the record's defaults for enabled and volume remain.
    for (auto const& each : atoms.tracks) {
        if (each.trackId == static_cast<std::uint32_t>(stream->id))
            header = &each;
    }
    // The display size: the track header's, else the coded size with its pixel aspect.
    int width = header ? header->width : 0;
    int height = header ? header->height : 0;
    if (video && (width <= 0 || height <= 0)) {
        // For example, 720x576 with a pixel aspect of 16:15 is shown 768 wide; the height keeps
        // its coded value. One missing header dimension replaces both.
        AVRational const aspect = av_guess_sample_aspect_ratio(context, stream, nullptr);
        width = parameters->width;
        if (aspect.num > 0 && aspect.den > 0)
            width = static_cast<int>(av_rescale(parameters->width, aspect.num, aspect.den));
        height = parameters->height;
    }
    if (video && (width <= 0 || height <= 0))
        return refuse("the picture has no size");
    // Display and coded size are both limited: VideoPlayer::Start turns down a larger coded size
    // and Draw a larger box, so such a track would never show. The message names the larger of the
    // two.
    if (video && (width > kMaxDimension || parameters->width > kMaxDimension))
        return refuse("the movie is " + std::to_string(std::max(width, parameters->width)) + " pixels wide; at most "
            + std::to_string(kMaxDimension));
    if (video && (height > kMaxDimension || parameters->height > kMaxDimension))
        return refuse("the movie is " + std::to_string(std::max(height, parameters->height)) + " pixels high; at most "
            + std::to_string(kMaxDimension));

    // Shared because the track's player holds the media as well. The media in turn keeps the file
    // alive.
    auto media = std::make_shared<QT::MediaRecord>();
    media->type = video ? QT::VideoMediaType : QT::SoundMediaType;
    media->scale = stream->time_base.den;
    media->file = file;
    media->streamIndex = stream->index;
    // Times from here on are in units of the media's scale, like the frame times.
    std::int64_t const start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time * stream->time_base.num;
    std::int64_t length = stream->duration > 0 ? stream->duration * stream->time_base.num : 0;
    // The container's duration is in microseconds: 2500000 at a media scale of 1000 gives 2500.
    if (length <= 0 && context->duration > 0)
        length = av_rescale(context->duration, media->scale, AV_TIME_BASE);
    if (video) {
        if (!ReadFrameTimes(context, stream, *media, why))
            return nullptr;
        // The last frame lasts as long as the one before it when the stream says no more.
        auto const& times = media->frameTimes;
        // Frames at 0, 40 and 80 give a last step of 40 and so a length of at least 120. A single
        // frame has no step to copy and lasts one unit.
        std::int64_t const last = times.size() > 1 ? times.back() - times[times.size() - 2] : 1;
        length = std::max(length, times.back() + last - start);
    }
    if (length <= 0)
        return refuse("the track has no length (the file is damaged or cut short)");
    // The media runs from time zero, so its duration includes the gap before the stream starts,
    // while length does not.
    media->duration = start + length;

    auto track = std::make_unique<QT::TrackRecord>();
    track->movie = movie;
    track->media = media;
    if (video) {
        track->width = width;
        track->height = height;
    }
    if (header) {
        track->enabled = header->enabled;
        track->volume = header->volume;
    }
    // Media time -1 marks an edit that shows nothing. A stream starting at 500 with scale 1000, in
    // a movie of scale 600, is preceded by 300 empty units, which keeps it in step with tracks
    // that start at once.
    if (start > 0)
        track->edits.push_back({ Rescale(start, movie->scale, media->scale), -1, 0 });
    track->edits.push_back({ Rescale(length, movie->scale, media->scale), std::max<std::int64_t>(start, 0), length });
    return track;
}

// The movie's time scale: the movie header's; else the sample rate of a sound file,
// or the frame rate of a constant-rate film; else 600.
QT::TimeScale ScaleOf(AVFormatContext* context, MovieAtoms const& atoms)
{
    if (atoms.movie)
        return atoms.movie->timeScale;
    // Any video, even of uneven rate, rules out the sample rate as the scale.
    bool anyVideo = false;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        auto const* stream = context->streams[i];
        if (IsVideo(stream)) {
            anyVideo = true;
            // Equal whole average and base rates are taken as a constant rate: 25/1 gives a scale
            // of 25, one unit a frame. 30000/1001 has a denominator other than 1 and does not
            // qualify.
            if (stream->avg_frame_rate.den == 1 && stream->avg_frame_rate.num > 0
                && stream->avg_frame_rate.num == stream->r_frame_rate.num && stream->r_frame_rate.den == 1)
                return stream->avg_frame_rate.num;
        }
    }
    for (unsigned i = 0; i < context->nb_streams && !anyVideo; ++i) {
        auto const* stream = context->streams[i];
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO
            && IsPlayableSound(stream->codecpar->sample_rate, stream->codecpar->ch_layout.nb_channels))
            return stream->codecpar->sample_rate;
    }
    return 600;
}

// Ownership passes to the caller as a bare pointer, to be given back through DisposeMovie. The
// unique_ptr lets go only after the list has the movie, so a failing push_back leaks nothing.
QT::Movie Register(std::unique_ptr<QT::MovieRecord> movie)
{
    movie->timeBase.movie = movie.get();
    movie->anchorClock = ClockNow();
    Movies().push_back(movie.get());
    return movie.release();
}

}

}

// The end of the longest track, in movie units; 0 for a movie without tracks.
std::int64_t QT::MovieRecord::Duration() const
{
    std::int64_t duration = 0;
    for (auto const& track : tracks)
        duration = std::max(duration, track->Duration());
    return duration;
}

// The current time, computed afresh at each call and never stored. A movie that reaches either end
// stays there by clamping, though its rate is unchanged.
std::int64_t QT::MovieRecord::Now() const
{
    std::int64_t const duration = Duration();
    std::int64_t time = anchorTime;
    if (rate != 0) {
        long double const elapsed = static_cast<long double>(plat::qt::ClockNow() - anchorClock) / plat::qt::kNanosecondsPerSecond;
        // Rate is 16.16 fixed point, fixed1 being normal speed: two seconds at half speed and
        // scale 600 move 600 units.
        long double const moved = elapsed * rate / fixed1 * scale;
        // The cast truncates towards zero. Subtracting almost one from a negative move makes it
        // round down, as forward moves do: -300.5 becomes -301, while -300 stays.
        time += static_cast<std::int64_t>(moved >= 0 ? moved : moved - 0.999999L);
    }
    // The % operator keeps the sign of a negative time, so the duration is added and the remainder
    // taken again: -50 in a movie of 600 gives 550. A time equal to the duration reads as 0.
    if (looping && duration > 0)
        return ((time % duration) + duration) % duration;
    return std::clamp<std::int64_t>(time, 0, duration);
}

// Starts a new stretch of the timeline at a time and rate. Callers that want to keep the position
// must pass Now(), evaluated while the old rate still holds; changing rate alone would reinterpret
// the time already elapsed. Each call raises redraw and changes generation, even when time and
// rate stay the same.
void QT::MovieRecord::Anchor(std::int64_t time, Fixed newRate)
{
    anchorTime = std::clamp<std::int64_t>(time, 0, Duration());
    anchorClock = plat::qt::ClockNow();
    rate = newRate;
    redraw = true;
    ++generation;
}

// The sum of the edits in movie units, empty ones included. The 64-bit initial value sets the type
// of the running sum.
std::int64_t QT::TrackRecord::Duration() const
{
    return std::accumulate(edits.begin(), edits.end(), std::int64_t(0),
        [](std::int64_t sum, auto const& edit) { return sum + edit.movieDuration; });
}

namespace QT {

using plat::qt::CheckMovie;
using plat::qt::Injected;
using plat::qt::IsMovie;
using plat::qt::SetError;

// Opens the file's demuxer, reads its atoms, fixes the movie's scale, then tries each stream as a
// track. The caller's pointer is set to null first and filled only at the end, so every failure
// past the null check leaves it null.
OSErr NewMovieFromFile(Movie* movie, short fileRef, short*, StringPtr, short flags, Boolean* dataRefChanged)
{
    if (!movie)
        return SetError(paramErr);
    *movie = nullptr;
    plat::qt::ClearRefusal();
    if (Injected("NewMovieFromFile"))
        return GetMoviesError();
    if (dataRefChanged)
        *dataRefChanged = 0;
    auto file = plat::qt::ReadableFile(fileRef);
    if (!file)
        return SetError(paramErr);
    OSErr error = noErr;
    auto demuxer = plat::qt::Demuxer::Open(file, error);
    if (!demuxer)
        return plat::qt::Refuse(error, error == invalidMovie ? plat::qt::Demuxer::WhyRefused(*file) : std::string());
    auto* context = demuxer->Context();
    // QuickTime files describe their streams fully; other containers are probed.
    bool const quickTime = demuxer->FormatName().rfind("mov", 0) == 0;
    if (!quickTime && avformat_find_stream_info(context, nullptr) < 0)
        return plat::qt::Refuse(invalidMovie, "the file's streams cannot be read (the file is damaged or cut short)");
    auto const atoms = quickTime ? plat::qt::ReadMovieAtoms(*file) : plat::qt::MovieAtoms {};
    auto created = std::make_unique<MovieRecord>();
    // Must be set before the tracks are made, since TrackOfStream converts their edits into this
    // scale.
    created->scale = plat::qt::ScaleOf(context, atoms);
    created->file = file;
    if (atoms.movie) {
        created->preferredRate = atoms.movie->preferredRate;
        created->preferredVolume = atoms.movie->preferredVolume;
        created->volume = atoms.movie->preferredVolume;
    }
    created->active = (flags & newMovieActive) != 0;
    // A file whose every stream is refused is refused for the first stream's reason.
    std::string why;
    for (unsigned i = 0; i < context->nb_streams; ++i) {
        std::string refused;
        if (auto track = plat::qt::TrackOfStream(created.get(), context, context->streams[i], file, atoms, refused))
            created->tracks.push_back(std::move(track));
        else if (why.empty())
            why = std::move(refused);
    }
    if (created->tracks.empty())
        return plat::qt::Refuse(
            invalidMovie, why.empty() ? "the file holds no picture or sound (or it is damaged or cut short)" : why);
    plat::qt::UpdateNaturalBox(*created);
    *movie = plat::qt::Register(std::move(created));
    return SetError(noErr);
}

Movie NewMovie(long flags)
{
    if (Injected("NewMovie"))
        return nullptr;
    auto created = std::make_unique<MovieRecord>();
    created->active = (flags & newMovieActive) != 0;
    SetError(noErr);
    return plat::qt::Register(std::move(created));
}

// The movie leaves the list before it is deleted, so MoviesTask cannot reach it, and its
// controller, which outlives it, is detached. Pointers from GetMovieTimeBase die with the movie.
void DisposeMovie(Movie movie)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return;
    }
    auto& movies = plat::qt::Movies();
    movies.erase(std::find(movies.begin(), movies.end(), movie));
    if (movie->controller)
        movie->controller->movie = nullptr;
    delete movie;
    SetError(noErr);
}

// Works on whole files and ignores the time range. keepInRam wins over the releasing flags. A
// failure does not stop the loop, and the last one is reported.
OSErr LoadMovieIntoRam(Movie movie, TimeValue, TimeValue, long flags)
{
    if (Injected("LoadMovieIntoRam"))
        return GetMoviesError();
    if (!IsMovie(movie))
        return SetError(invalidMovie);
    OSErr error = noErr;
    for (auto const& track : movie->tracks) {
        auto const& file = track->media->file;
        if (!file)
            continue;
        if (flags & keepInRam) {
            if (auto const loaded = file->LoadIntoMemory(); loaded != noErr)
                error = loaded;
        } else if (flags & (unkeepInRam | flushFromRam)) {
            file->ReleaseMemory();
        }
    }
    return SetError(error);
}

// Continues from the current position at the preferred rate, and activates the movie because
// ServiceMovie draws only active ones.
void StartMovie(Movie movie)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return;
    }
    movie->active = true;
    movie->Anchor(movie->Now(), movie->preferredRate);
    SetError(noErr);
}

void StopMovie(Movie movie)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return;
    }
    movie->Anchor(movie->Now(), 0);
    SetError(noErr);
}

void GoToBeginningOfMovie(Movie movie)
{
    SetMovieTimeValue(movie, 0);
}

void GoToEndOfMovie(Movie movie)
{
    if (IsMovie(movie))
        SetMovieTimeValue(movie, static_cast<TimeValue>(movie->Duration()));
    else
        SetError(invalidMovie);
}

// The clock takes no notice of this flag: a movie made inactive while playing moves on undrawn and
// reappears at its later time.
void SetMovieActive(Movie movie, Boolean active)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return;
    }
    movie->active = active != 0;
    movie->redraw = true;
    SetError(noErr);
}

Boolean GetMovieActive(Movie movie)
{
    return CheckMovie(movie) && movie->active;
}

Fixed GetMoviePreferredRate(Movie movie)
{
    return CheckMovie(movie) ? movie->preferredRate : 0;
}

// A movie already playing keeps its rate; the new value counts from the next StartMovie.
void SetMoviePreferredRate(Movie movie, Fixed rate)
{
    if (CheckMovie(movie))
        movie->preferredRate = rate;
}

OSErr PrerollMovie(Movie movie, TimeValue, Fixed)
{
    return SetError(IsMovie(movie) ? noErr : invalidMovie);
}

short GetMovieVolume(Movie movie)
{
    return CheckMovie(movie) ? movie->volume : 0;
}

void SetMovieVolume(Movie movie, short volume)
{
    if (CheckMovie(movie))
        movie->volume = volume;
}

TimeValue GetMovieTime(Movie movie, TimeRecord* now)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return 0;
    }
    auto const time = static_cast<TimeValue>(movie->Now());
    if (now)
        *now = { time, movie->scale, &movie->timeBase };
    SetError(noErr);
    return time;
}

// Keeps the rate, so a playing movie plays on from the new time. Anchor clamps times outside the
// movie.
void SetMovieTimeValue(Movie movie, TimeValue time)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return;
    }
    movie->Anchor(time, movie->rate);
    SetError(noErr);
}

TimeScale GetMovieTimeScale(Movie movie)
{
    return CheckMovie(movie) ? movie->scale : 0;
}

TimeBase GetMovieTimeBase(Movie movie)
{
    return CheckMovie(movie) ? &movie->timeBase : nullptr;
}

TimeValue GetMovieDuration(Movie movie)
{
    return CheckMovie(movie) ? static_cast<TimeValue>(movie->Duration()) : 0;
}

// An invalid movie counts as done, so a caller waiting for the end does not wait forever. A
// looping movie never is.
Boolean IsMovieDone(Movie movie)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return 1;
    }
    SetError(noErr);
    if (movie->looping)
        return 0;
    // A stopped movie is judged by its preferred direction: with a negative preferred rate it is
    // done at time 0, not at its duration.
    Fixed const direction = movie->rate != 0 ? movie->rate : movie->preferredRate;
    auto const time = movie->Now();
    return direction >= 0 ? time >= movie->Duration() : time <= 0;
}

void GetMovieBox(Movie movie, Rect* box)
{
    if (box)
        *box = IsMovie(movie) ? movie->box : Rect {};
    SetError(IsMovie(movie) && box ? noErr : paramErr);
}

void SetMovieBox(Movie movie, Rect const* box)
{
    if (!IsMovie(movie) || !box) {
        SetError(paramErr);
        return;
    }
    movie->box = *box;
    movie->redraw = true;
    SetError(noErr);
}

void GetMovieGWorld(Movie movie, CGrafPtr* port, GDHandle* device)
{
    bool const valid = CheckMovie(movie);
    if (port)
        *port = valid ? movie->world : nullptr;
    if (device)
        *device = valid ? movie->device : nullptr;
}

// A null port is valid and stops drawing. An unknown port reports paramErr, yet the change still
// happens: the world becomes null and the device is stored.
void SetMovieGWorld(Movie movie, CGrafPtr port, GDHandle device)
{
    if (!IsMovie(movie)) {
        SetError(invalidMovie);
        return;
    }
    // A port that is gone (its window's association destroyed) draws nowhere.
    bool const known = !port || plat::qt::IsWorld(port);
    movie->world = known ? port : nullptr;
    movie->device = device;
    movie->redraw = true;
    SetError(known ? noErr : paramErr);
}

}
