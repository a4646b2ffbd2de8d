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
// The longest sound decoded for the mixer; the rest of a longer one is silent.
// FIXME: decode long sounds a piece at a time instead.
constexpr std::size_t kMaxFrames = std::size_t(audio::kRate) * 60 * 10;

// Appends what the resampler makes of some input (none: what it holds back) to the
// sound; mono comes out once and is doubled. False when the sound is full or fails.
bool Resample(SwrContext* resampler, std::uint8_t const** input, int samples, int channels, DecodedSound& sound)
{
    int const room = swr_get_out_samples(resampler, samples);
    if (room < 0 || sound.FrameCount() + std::size_t(room) > kMaxFrames)
        return false;
    auto const had = sound.frames.size();
    sound.frames.resize(had + std::size_t(room) * audio::kChannels);
    auto* frames = sound.frames.data() + had;
    auto* out = reinterpret_cast<std::uint8_t*>(frames);
    int const made = swr_convert(resampler, &out, room, input, samples);
    if (made < 0) {
        sound.frames.resize(had);
        return false;
    }
    if (channels == 1) {
        for (int i = made - 1; i >= 0; --i)
            frames[2 * i] = frames[2 * i + 1] = frames[i];
    }
    sound.frames.resize(had + std::size_t(made) * audio::kChannels);
    return true;
}

// Decodes a file's sound stream into the mixer's format; empty when it cannot.
std::shared_ptr<DecodedSound> DecodeFile(QT::MediaRecord const& media)
{
    auto sound = std::make_shared<DecodedSound>();
    QT::OSErr error = QT::noErr;
    auto demuxer = Demuxer::Open(media.file, error);
    if (!demuxer)
        return sound;
    auto* context = demuxer->Context();
    if (demuxer->FormatName().rfind("mov", 0) != 0 && avformat_find_stream_info(context, nullptr) < 0)
        return sound;
    if (media.streamIndex < 0 || static_cast<unsigned>(media.streamIndex) >= context->nb_streams)
        return sound;
    for (unsigned i = 0; i < context->nb_streams; ++i)
        context->streams[i]->discard = int(i) == media.streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    auto* stream = context->streams[media.streamIndex];
    auto const* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec || !IsAcceptedCodec(stream->codecpar->codec_id))
        return sound;
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Mono stays at its level on both sides: it is converted as mono and then doubled.
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    bool const single = stream->codecpar->ch_layout.nb_channels == 1;
    int const outChannels = single ? 1 : audio::kChannels;
    bool started = false;
    auto const take = [&](AVFrame* decoded) {
        if (!resampler) {
            if (swr_alloc_set_opts2(&resampler, single ? &mono : &stereo, AV_SAMPLE_FMT_S16, audio::kRate, &decoded->ch_layout,
                    AVSampleFormat(decoded->format), decoded->sample_rate, 0, nullptr)
                    < 0
                || swr_init(resampler) < 0)
                return false;
        }
        if (!started && decoded->pts != AV_NOPTS_VALUE) {
            sound->start = decoded->pts * stream->time_base.num;
            started = true;
        }
        return Resample(resampler, const_cast<std::uint8_t const**>(decoded->extended_data), decoded->nb_samples,
            outChannels, *sound);
    };
    bool fine = decoder && packet && frame && avcodec_parameters_to_context(decoder, stream->codecpar) >= 0;
    if (fine) {
        decoder->thread_count = 1;
        decoder->pkt_timebase = stream->time_base;
        fine = avcodec_open2(decoder, codec, nullptr) >= 0;
    }
    while (fine) {
        int const read = av_read_frame(context, packet);
        if (read < 0) {
            avcodec_send_packet(decoder, nullptr);
        } else if (packet->stream_index == media.streamIndex) {
            avcodec_send_packet(decoder, packet);
        }
        av_packet_unref(packet);
        while (fine && avcodec_receive_frame(decoder, frame) == 0) {
            fine = take(frame);
            av_frame_unref(frame);
        }
        if (read < 0)
            break;
    }
    if (fine && resampler)
        Resample(resampler, nullptr, 0, outChannels, *sound);
    if (!started)
        sound->start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time * stream->time_base.num;
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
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
        media.decoded = media.file ? DecodeFile(media) : FromMemory(media);
    m_sound = media.decoded;
}

SoundPlayer::~SoundPlayer()
{
    if (m_voice)
        audio::RemoveVoice(m_voice);
}

void SoundPlayer::FrameAt(double seconds, std::int16_t* frame) const
{
    frame[0] = frame[1] = 0;
    auto const& media = *m_track.media;
    double const time = seconds * m_track.movie->scale;
    double editStart = 0;
    for (auto const& edit : m_track.edits) {
        double const editEnd = editStart + double(edit.movieDuration);
        if (time < editEnd) {
            if (edit.IsEmpty() || time < editStart)
                return;
            // Zero-order hold: a stretched edit repeats each frame for its share of the time.
            double const mediaTime = double(edit.mediaStart)
                + (time - editStart) * double(edit.mediaDuration) / std::max<double>(double(edit.movieDuration), 1);
            double const index = m_sound->unitsPerFrame > 0
                ? mediaTime / double(m_sound->unitsPerFrame)
                : (mediaTime - double(m_sound->start)) * m_sound->rate / media.scale;
            if (index < 0 || index >= double(m_sound->FrameCount()))
                return;
            auto const at = static_cast<std::size_t>(index) * audio::kChannels;
            frame[0] = m_sound->frames[at];
            frame[1] = m_sound->frames[at + 1];
            return;
        }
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
    std::vector<std::int16_t> frames;
    frames.reserve(std::size_t(lead - queued) * audio::kChannels);
    for (auto level = queued; level < lead; ++level) {
        if (!movie.looping && m_cursor >= duration)
            break;
        std::int16_t frame[2];
        FrameAt(double(m_cursor) / audio::kRate, frame);
        frames.push_back(frame[0]);
        frames.push_back(frame[1]);
        m_cursor = movie.looping ? (m_cursor + 1) % duration : m_cursor + 1;
    }
    if (!frames.empty())
        audio::Queue(m_voice, frames.data(), frames.size() / audio::kChannels);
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
