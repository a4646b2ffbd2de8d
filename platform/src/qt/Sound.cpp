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

void SoundPlayer::FrameAt(double seconds, std::int16_t* frame)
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
            if (index < 0 || !m_sound->Reach(static_cast<std::size_t>(index)))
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
