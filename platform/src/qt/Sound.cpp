#include "qt/Sound.h"

#include "qt/Model.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>

namespace plat::qt {

namespace {

// How far ahead of the movie's time each voice is kept filled.
constexpr double kLeadSeconds = 0.25;
// The longest sound kept for the mixer; the rest of a longer one is silent.
constexpr std::size_t kMaxSoundFrames = std::size_t(audio::kRate) * 60 * 10;

}

// The decoder of a file's sound stream, resampling into the mixer's format.
class SoundDecoder {
public:
    // Null when the stream cannot be decoded.
    static std::unique_ptr<SoundDecoder> Open(QT::MediaRecord const& media, DecodedSound& sound)
    {
        std::unique_ptr<SoundDecoder> decoder(new SoundDecoder);
        return decoder->Start(media, sound) ? std::move(decoder) : nullptr;
    }

    ~SoundDecoder()
    {
        swr_free(&m_resampler);
        av_frame_free(&m_frame);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_decoder);
    }

    // Decodes at least one more packet's worth into the sound; false at the end.
    bool More(DecodedSound& sound)
    {
        for (;;) {
            int const received = avcodec_receive_frame(m_decoder, m_frame);
            if (received == 0) {
                bool const taken = Take(m_frame, sound);
                av_frame_unref(m_frame);
                if (!taken)
                    return false;
                return true;
            }
            if (received != AVERROR(EAGAIN)) {
                // What the resampler holds back for its filter ends the sound.
                if (m_resampler)
                    Resample(nullptr, 0, sound);
                return false;
            }
            int const read = av_read_frame(m_demuxer->Context(), m_packet);
            if (read < 0) {
                avcodec_send_packet(m_decoder, nullptr);
                continue;
            }
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_decoder, m_packet);
            av_packet_unref(m_packet);
        }
    }

private:
    SoundDecoder() = default;

    bool Start(QT::MediaRecord const& media, DecodedSound& sound)
    {
        QT::OSErr error = QT::noErr;
        m_demuxer = Demuxer::Open(media.file, error);
        if (!m_demuxer)
            return false;
        auto* context = m_demuxer->Context();
        if (m_demuxer->FormatName().rfind("mov", 0) != 0 && avformat_find_stream_info(context, nullptr) < 0)
            return false;
        m_stream = media.streamIndex;
        if (m_stream < 0 || static_cast<unsigned>(m_stream) >= context->nb_streams)
            return false;
        for (unsigned i = 0; i < context->nb_streams; ++i)
            context->streams[i]->discard = int(i) == m_stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        auto* stream = context->streams[m_stream];
        sound.start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time * stream->time_base.num;
        auto const* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        if (!codec || !IsAcceptedCodec(stream->codecpar->codec_id))
            return false;
        m_decoder = avcodec_alloc_context3(codec);
        m_packet = av_packet_alloc();
        m_frame = av_frame_alloc();
        if (!m_decoder || !m_packet || !m_frame || avcodec_parameters_to_context(m_decoder, stream->codecpar) < 0)
            return false;
        m_decoder->thread_count = 1;
        m_decoder->pkt_timebase = stream->time_base;
        return avcodec_open2(m_decoder, codec, nullptr) >= 0;
    }

    bool Take(AVFrame* decoded, DecodedSound& sound)
    {
        if (!IsPlayableSound(decoded->sample_rate, decoded->ch_layout.nb_channels) || decoded->ch_layout.nb_channels < 1)
            return false;
        // A stream that changes its form midway ends there.
        if (m_resampler && (decoded->sample_rate != m_rate || decoded->format != m_format
                               || decoded->ch_layout.nb_channels != m_channels))
            return false;
        if (!m_resampler) {
            m_rate = decoded->sample_rate;
            m_format = decoded->format;
            m_channels = decoded->ch_layout.nb_channels;
            // Mono stays at its level on both sides: it is converted as mono and then doubled.
            m_single = decoded->ch_layout.nb_channels == 1;
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&m_resampler, m_single ? &mono : &stereo, AV_SAMPLE_FMT_S16, audio::kRate,
                    &decoded->ch_layout, AVSampleFormat(decoded->format), decoded->sample_rate, 0, nullptr)
                    < 0
                || swr_init(m_resampler) < 0)
                return false;
        }
        return Resample(const_cast<std::uint8_t const**>(decoded->extended_data), decoded->nb_samples, sound);
    }

    // Appends what the resampler makes of some input (none: what it holds back).
    bool Resample(std::uint8_t const** input, int samples, DecodedSound& sound)
    {
        int const room = swr_get_out_samples(m_resampler, samples);
        if (room < 0 || sound.FrameCount() + std::size_t(room) > kMaxSoundFrames)
            return false;
        auto const had = sound.frames.size();
        sound.frames.resize(had + std::size_t(room) * audio::kChannels);
        auto* frames = sound.frames.data() + had;
        auto* out = reinterpret_cast<std::uint8_t*>(frames);
        int const made = swr_convert(m_resampler, &out, room, input, samples);
        if (made < 0) {
            sound.frames.resize(had);
            return false;
        }
        if (m_single) {
            for (int i = made - 1; i >= 0; --i)
                frames[2 * i] = frames[2 * i + 1] = frames[i];
        }
        sound.frames.resize(had + std::size_t(made) * audio::kChannels);
        return true;
    }

    std::unique_ptr<Demuxer> m_demuxer;
    int m_stream = -1;
    AVCodecContext* m_decoder = nullptr;
    SwrContext* m_resampler = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    bool m_single = false;
    // The form of the decoded sound that the resampler was made for.
    int m_rate = 0;
    int m_format = -1;
    int m_channels = 0;
};

DecodedSound::DecodedSound() = default;
DecodedSound::~DecodedSound() = default;

bool DecodedSound::Reach(std::size_t index)
{
    while (index >= FrameCount()) {
        if (!decoder || !decoder->More(*this)) {
            decoder.reset();
            return index < FrameCount();
        }
    }
    return true;
}

namespace {

// A file's sound, to be decoded as it plays.
std::shared_ptr<DecodedSound> FromFile(QT::MediaRecord const& media)
{
    auto sound = std::make_shared<DecodedSound>();
    sound->decoder = SoundDecoder::Open(media, *sound);
    return sound;
}

// Unsigned 8-bit samples held in memory, kept at their own rate.
std::shared_ptr<DecodedSound> FromMemory(QT::MediaRecord const& media)
{
    auto sound = std::make_shared<DecodedSound>();
    sound->unitsPerFrame = std::max<std::int64_t>(media.durationPerSample, 1);
    sound->frames.reserve(media.sampleBytes.size() * audio::kChannels);
    for (auto const byte : media.sampleBytes) {
        auto const sample = static_cast<std::int16_t>((int(byte) - 128) * 256);
        sound->frames.push_back(sample);
        sound->frames.push_back(sample);
    }
    return sound;
}

}

SoundPlayer::SoundPlayer(QT::TrackRecord& track)
    : m_track(track)
{
    auto& media = *track.media;
    if (!media.decoded)
        media.decoded = media.file ? FromFile(media) : FromMemory(media);
    m_sound = media.decoded;
}

SoundPlayer::~SoundPlayer()
{
    if (m_voice)
        audio::RemoveVoice(m_voice);
}

namespace {

// The sound's frame at each output frame of an edit is numerator / denominator rounded
// down, the numerator growing by step from one output frame to the next.
struct IndexWalk {
    Int128 numerator = 0;
    Int128 denominator = 1;
    Int128 step = 0;
};

// Rounded down (by > 0).
Int128 FloorDivide(Int128 value, Int128 by)
{
    Int128 const quotient = value / by;
    return quotient * by > value ? quotient - 1 : quotient;
}

// The first output frame at or after a movie time.
std::int64_t FirstFrameAt(std::int64_t time, Int128 scale)
{
    return static_cast<std::int64_t>(-FloorDivide(-Int128(time) * audio::kRate, scale));
}

// Writes the frames of a walk over the sound into silent output, a run at a time: frames
// that follow each other are copied, a frame held over several is repeated, and frames
// before the sound's start or past its end stay silent.
void Walk(DecodedSound& sound, IndexWalk walk, std::size_t count, std::int16_t* out)
{
    auto const denominator = walk.denominator;
    auto const step = walk.step;
    // Beyond any sound that can be kept.
    Int128 const far = Int128(kMaxSoundFrames) * 2;
    for (std::size_t done = 0; done < count;) {
        Int128 const left = Int128(count - done);
        Int128 const index = FloorDivide(walk.numerator, denominator);
        Int128 const rest = walk.numerator - index * denominator;
        Int128 run = 1;
        bool held = false;
        if (index < 0) {
            run = step > 0 ? -FloorDivide(walk.numerator, step) : left;
        } else if (step == denominator) {
            run = left;
        } else if (step > denominator) {
            run = (denominator - rest - 1) / (step - denominator) + 1;
        } else if (step >= 0) {
            run = rest / (denominator - step) + 1;
            if (run == 1) {
                held = true;
                run = step > 0 ? (denominator - rest - 1) / step + 1 : left;
            }
        }
        run = std::min(run, left);
        if (index >= 0 && index < far) {
            auto const from = static_cast<std::size_t>(index);
            auto const frames = static_cast<std::size_t>(run);
            auto const last = held ? from : static_cast<std::size_t>(std::min(index + run - 1, far));
            sound.Reach(last);
            auto const available = sound.FrameCount();
            if (from < available) {
                auto const* source = sound.frames.data() + from * audio::kChannels;
                auto* at = out + done * audio::kChannels;
                if (held) {
                    for (std::size_t i = 0; i < frames; ++i)
                        std::copy_n(source, audio::kChannels, at + i * audio::kChannels);
                } else {
                    std::copy_n(source, std::min(frames, available - from) * audio::kChannels, at);
                }
            }
        }
        walk.numerator += run * step;
        done += static_cast<std::size_t>(run);
    }
}

}

void SoundPlayer::Render(std::int64_t first, std::size_t count, std::int16_t* out)
{
    auto const& media = *m_track.media;
    auto& sound = *m_sound;
    Int128 const movieScale = m_track.movie->scale;
    // Memory samples: one frame per unitsPerFrame media units from the media's start; a
    // file's: frames at the sound's rate from the sound's start.
    bool const inMemory = sound.unitsPerFrame > 0;
    Int128 const framesPerSecond = inMemory ? 1 : sound.rate;
    Int128 const unitsPerSecond = inMemory ? sound.unitsPerFrame : media.scale;
    Int128 const origin = inMemory ? 0 : sound.start;
    if (movieScale <= 0 || unitsPerSecond <= 0)
        return;
    auto const end = first + static_cast<std::int64_t>(count);
    std::int64_t editStart = 0;
    for (auto const& edit : m_track.edits) {
        std::int64_t const editEnd = editStart + edit.movieDuration;
        auto const after = FirstFrameAt(editEnd, movieScale);
        auto const from = std::max(first, FirstFrameAt(editStart, movieScale));
        auto const to = std::min(end, after);
        if (!edit.IsEmpty() && from < to) {
            // Zero-order hold: a stretched edit repeats each frame for its share of the time.
            Int128 const movieDuration = std::max<std::int64_t>(edit.movieDuration, 1);
            IndexWalk walk;
            walk.denominator = audio::kRate * movieDuration * unitsPerSecond;
            walk.step = movieScale * edit.mediaDuration * framesPerSecond;
            walk.numerator = ((Int128(edit.mediaStart) - origin) * audio::kRate * movieDuration
                                 + (Int128(from) * movieScale - Int128(editStart) * audio::kRate) * edit.mediaDuration)
                * framesPerSecond;
            Walk(sound, walk, static_cast<std::size_t>(to - from), out + (from - first) * audio::kChannels);
        }
        if (after >= end)
            break;
        editStart = editEnd;
    }
}

void SoundPlayer::Service(bool audible)
{
    auto& movie = *m_track.movie;
    if (!audible) {
        if (m_voice)
            audio::Flush(m_voice);
        m_cursor = -1;
        return;
    }
    if (!m_voice) {
        m_voice = audio::AddVoice();
        if (!m_voice)
            return;
    }
    double const volume = movie.volume <= 0 ? 0.0 : movie.volume / 256.0;
    audio::SetGain(m_voice, static_cast<float>(volume * m_track.volume / 256.0));
    double const scale = movie.scale;
    auto const now = static_cast<std::int64_t>(double(movie.Now()) / scale * audio::kRate);
    auto const duration = static_cast<std::int64_t>(double(movie.Duration()) / scale * audio::kRate);
    // After a jump of the time base, or once the voice ran dry, the sound starts again at
    // the movie's time; otherwise it goes on from what is queued, wrapping while looping.
    auto queued = static_cast<std::int64_t>(audio::Queued(m_voice));
    if (m_generation != movie.generation) {
        audio::Flush(m_voice);
        m_generation = movie.generation;
        queued = 0;
    }
    if (queued == 0 || m_cursor < 0)
        m_cursor = now;
    auto const lead = static_cast<std::int64_t>(kLeadSeconds * audio::kRate);
    if (duration <= 0 || queued >= lead)
        return;
    auto const wanted = static_cast<std::size_t>(lead - queued);
    auto frames = audio::Buffer(m_voice);
    frames.resize(wanted * audio::kChannels);
    std::size_t made = 0;
    while (made < wanted && (movie.looping || m_cursor < duration)) {
        // Up to the movie's end, where a loop starts over.
        auto const run = std::min<std::int64_t>(std::int64_t(wanted - made), m_cursor < duration ? duration - m_cursor : 1);
        Render(m_cursor, static_cast<std::size_t>(run), frames.data() + made * audio::kChannels);
        made += static_cast<std::size_t>(run);
        m_cursor = movie.looping ? (m_cursor + run) % duration : m_cursor + run;
    }
    frames.resize(made * audio::kChannels);
    audio::Queue(m_voice, std::move(frames));
}

void ServiceSound(QT::Movie movie)
{
    // Sound plays forward at the natural rate only.
    bool const audible = movie->active && movie->rate == QT::fixed1;
    for (auto const& track : movie->tracks) {
        if (!track->IsAudible() || !track->enabled)
            continue;
        if (!track->sound) {
            if (!audible)
                continue;
            track->sound = std::make_unique<SoundPlayer>(*track);
        }
        track->sound->Service(audible);
    }
}

}
