// Servicing movies: each active movie's time is taken from the clock, and the frame
// that each enabled visual track shows at that time is decoded and drawn into the
// movie's world or window. Decoding goes forward from where it is when it can, and
// otherwise seeks to the key frame before the frame; the cache of decoded frames makes
// stepping and playing backward cheap, and while a movie plays backward the group of
// pictures it comes to next (the one before the shown one's, or past the start of a
// looping movie its last) is decoded into it a few frames at a time. The frame
// shown last is kept as decoded, for drawing again where the picture was overwritten.

#include "core/Settings.h"
#include "qt/FrameCache.h"
#include "qt/Model.h"
#include "qt/PixelRows.h"
#include "qt/Sound.h"
#include "qt/YuvPictures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <plat/test.h>

#include <algorithm>
#include <chrono>
#include <limits>

namespace plat::qt {

namespace {

// Seeks tried before a frame is given up.
constexpr int kMaxSeeks = 3;
// What decoding ahead for backward play may take of one service: frames, and time once
// one frame is done.
constexpr int kPrefetchFrames = 3;
constexpr auto kPrefetchTime = std::chrono::milliseconds(4);

// Frames the decoders gave since the last reset.
std::size_t s_framesDecoded = 0;
bool const s_registered = (RegisterReset([] { s_framesDecoded = 0; }), true);

// The FFmpeg format of a world format that the scaler writes itself.
AVPixelFormat DirectFormat(QT::OSType format)
{
    switch (format) {
    case QT::k32BGRAPixelFormat: return AV_PIX_FMT_BGRA;
    case QT::k32RGBAPixelFormat: return AV_PIX_FMT_RGBA;
    case QT::k32ABGRPixelFormat: return AV_PIX_FMT_ABGR;
    case QT::k32ARGBPixelFormat: return AV_PIX_FMT_ARGB;
    case QT::k24RGBPixelFormat: return AV_PIX_FMT_RGB24;
    case QT::k24BGRPixelFormat: return AV_PIX_FMT_BGR24;
    case QT::k16LE565PixelFormat: return AV_PIX_FMT_RGB565LE;
    case QT::k16LE555PixelFormat: return AV_PIX_FMT_RGB555LE;
    default: return AV_PIX_FMT_NONE;
    }
}

// The same layout with a plane of alpha, for the planar formats that have one.
AVPixelFormat WithAlphaPlane(AVPixelFormat format)
{
    switch (format) {
    case AV_PIX_FMT_YUV420P: return AV_PIX_FMT_YUVA420P;
    case AV_PIX_FMT_YUV422P: return AV_PIX_FMT_YUVA422P;
    case AV_PIX_FMT_YUV444P: return AV_PIX_FMT_YUVA444P;
    default: return AV_PIX_FMT_NONE;
    }
}

bool IsPlanarYuv(AVPixelFormat format)
{
    auto const* descriptor = av_pix_fmt_desc_get(format);
    return descriptor && !(descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL))
        && (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) && descriptor->nb_components >= 3;
}

}

// The decoder of one visual track, with its own reader of the file.
class VideoPlayer {
public:
    static std::unique_ptr<VideoPlayer> Open(std::shared_ptr<QT::MediaRecord> media)
    {
        std::unique_ptr<VideoPlayer> player(new VideoPlayer);
        player->m_media = std::move(media);
        return player->Start() ? std::move(player) : nullptr;
    }

    ~VideoPlayer()
    {
        FrameCache::Current().Forget(this);
        av_frame_free(&m_decoded);
        av_frame_free(&m_current);
        av_frame_free(&m_shown);
        av_packet_free(&m_packet);
        avcodec_free_context(&m_decoder);
        sws_freeContext(m_scaler);
        sws_freeContext(m_direct);
    }

    // The decoded frame of the sample that starts at a media time, or null.
    AVFrame const* FrameAt(std::int64_t time)
    {
        if (time == m_currentTime)
            return m_current;
        if (auto* cached = Cached(time))
            return cached;
        // Forward within the group of pictures: decoded in passing, nothing kept.
        bool const ahead = m_position != kNone && time > m_position && !KeyFrameBetween(m_position, time);
        if (ahead) {
            if (auto* frame = DecodeUntil(time, false))
                return frame;
        }
        // From the key frame before the sample; when the decoder begins later, from the one before that.
        auto key = KeyFrameAtOrBefore(time);
        for (int attempt = 0; attempt < kMaxSeeks && key >= 0; ++attempt) {
            Seek(m_media->frameTimes[static_cast<std::size_t>(key)]);
            if (auto* frame = DecodeUntil(time, true))
                return frame;
            key = KeyFrameAtOrBefore(m_media->frameTimes[static_cast<std::size_t>(key)] - 1);
        }
        return nullptr;
    }

    // The sample that playing backward comes to after the group of pictures of a shown
    // one: the last before the group's key frame; kNone in the first group.
    std::int64_t BeforeGroupOf(std::int64_t shown) const
    {
        auto const current = KeyFrameAtOrBefore(shown);
        return current <= 0 ? kNone : m_media->frameTimes[static_cast<std::size_t>(current - 1)];
    }

    // While playing backward: decodes the frames of the group of pictures that ends at a
    // sample into the cache, one at a time from the key frame or from where the decoder
    // is, within the budget of one service. Frames already kept are decoded again only
    // on the way to one that is not.
    void Prefetch(std::int64_t last)
    {
        auto const& times = m_media->frameTimes;
        auto const key = KeyFrameAtOrBefore(last);
        if (key < 0)
            return;
        auto const started = std::chrono::steady_clock::now();
        for (int decoded = 0; decoded < kPrefetchFrames; ++decoded) {
            auto missing = static_cast<std::size_t>(key);
            while (missing < times.size() && times[missing] <= last && FrameCache::Current().Contains(this, times[missing]))
                ++missing;
            if (missing == times.size() || times[missing] > last)
                return;
            bool const ahead
                = m_position != kNone && times[missing] > m_position && !KeyFrameBetween(m_position, times[missing]);
            std::int64_t next = times[static_cast<std::size_t>(key)];
            if (ahead)
                next = *std::upper_bound(times.begin(), times.end(), m_position);
            else
                Seek(next);
            if (!DecodeUntil(next, true))
                return;
            if (std::chrono::steady_clock::now() - started >= kPrefetchTime)
                return;
        }
    }

    // Draws the frame of a sample and keeps it for drawing again.
    void Show(std::int64_t sample, AVFrame const* frame, QT::GWorldRecord& world, QT::Rect const& box)
    {
        av_frame_unref(m_shown);
        av_frame_ref(m_shown, frame);
        shownTime = sample;
        Draw(frame, world, box);
    }

    // Draws the frame shown last again, as it was decoded; false when there is none.
    bool ShowAgain(QT::GWorldRecord& world, QT::Rect const& box)
    {
        if (!m_shown->data[0])
            return false;
        Draw(m_shown, world, box);
        return true;
    }

    // The sample drawn last.
    std::int64_t shownTime = kNone;

    static constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();

private:
    VideoPlayer() = default;

    // Draws a frame at the movie box of a world, clipped to the world's bounds.
    void Draw(AVFrame const* frame, QT::GWorldRecord& world, QT::Rect const& box)
    {
        auto const writer = RowWriterFor(world.format);
        int const boxWidth = box.right - box.left;
        int const boxHeight = box.bottom - box.top;
        if (!writer || !world.pixels || boxWidth <= 0 || boxHeight <= 0 || boxWidth > kMaxDimension
            || boxHeight > kMaxDimension)
            return;
        int const left = box.left - world.bounds.left;
        int const top = box.top - world.bounds.top;
        int const worldWidth = world.bounds.right - world.bounds.left;
        int const worldHeight = world.bounds.bottom - world.bounds.top;
        int const firstColumn = std::max(0, -left);
        int const lastColumn = std::min(boxWidth, worldWidth - left);
        int const firstRow = std::max(0, -top);
        int const lastRow = std::min(boxHeight, worldHeight - top);
        if (firstColumn >= lastColumn || firstRow >= lastRow)
            return;
        bool const scaled = boxWidth != frame->width || boxHeight != frame->height;
        int const flags = scaled ? SWS_BILINEAR : SWS_POINT;
        int const bytes = PixelBytes(world.format);
        auto* const corner = world.pixels + static_cast<std::ptrdiff_t>(top) * world.rowBytes
            + static_cast<std::ptrdiff_t>(left) * bytes;
        // Pictures of lossy codecs (planar YUV) go straight into a world that holds the
        // whole box; colours there are never exact, so rounding in place of truncation
        // changes nothing that a colour key could rely on.
        auto const direct = DirectFormat(world.format);
        bool const inside = firstColumn == 0 && firstRow == 0 && lastColumn == boxWidth && lastRow == boxHeight;
        auto const source = AVPixelFormat(frame->format);
        if (direct != AV_PIX_FMT_NONE && inside && IsPlanarYuv(source)) {
            if (auto const picture = scaled ? std::nullopt : YuvPictureOf(*frame);
                picture && WriteYuvPicture(*picture, world.format, corner, static_cast<std::ptrdiff_t>(world.rowBytes)))
                return;
            // Worlds whose fourth byte is not alpha get it from a plane of zeros, which
            // costs the scaler nothing; a pass over the pixels afterwards would.
            bool const noAlpha = direct == AV_PIX_FMT_BGRA || direct == AV_PIX_FMT_RGBA;
            auto const withAlpha = noAlpha ? WithAlphaPlane(source) : AV_PIX_FMT_NONE;
            std::uint8_t const* planes[4] = { frame->data[0], frame->data[1], frame->data[2], nullptr };
            int strides[4] = { frame->linesize[0], frame->linesize[1], frame->linesize[2], 0 };
            if (withAlpha != AV_PIX_FMT_NONE) {
                m_zeros.resize(static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height));
                planes[3] = m_zeros.data();
                strides[3] = frame->width;
            }
            m_direct = sws_getCachedContext(m_direct, frame->width, frame->height,
                withAlpha != AV_PIX_FMT_NONE ? withAlpha : source, boxWidth, boxHeight, direct, flags, nullptr, nullptr,
                nullptr);
            if (!m_direct)
                return;
            std::uint8_t* target[4] = { corner, nullptr, nullptr, nullptr };
            int targetStrides[4] = { static_cast<int>(world.rowBytes), 0, 0, 0 };
            sws_scale(m_direct, planes, strides, 0, frame->height, target, targetStrides);
            if (noAlpha && withAlpha == AV_PIX_FMT_NONE) {
                for (int row = 0; row < boxHeight; ++row)
                    ClearFourthBytes(corner + static_cast<std::ptrdiff_t>(row) * world.rowBytes, boxWidth);
            }
            return;
        }
        m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format), boxWidth,
            boxHeight, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
        if (!m_scaler)
            return;
        m_scratch.resize(static_cast<std::size_t>(boxWidth) * static_cast<std::size_t>(boxHeight));
        std::uint8_t* planes[4] = { reinterpret_cast<std::uint8_t*>(m_scratch.data()), nullptr, nullptr, nullptr };
        int strides[4] = { boxWidth * 4, 0, 0, 0 };
        sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
        for (int row = firstRow; row < lastRow; ++row) {
            auto const* source = m_scratch.data() + static_cast<std::size_t>(row) * boxWidth + firstColumn;
            writer(source, corner + static_cast<std::ptrdiff_t>(row) * world.rowBytes + firstColumn * bytes,
                lastColumn - firstColumn);
        }
    }

    bool Start()
    {
        QT::OSErr error = QT::noErr;
        m_demuxer = Demuxer::Open(m_media->file, error);
        if (!m_demuxer)
            return false;
        auto* context = m_demuxer->Context();
        if (m_demuxer->FormatName().rfind("mov", 0) != 0 && avformat_find_stream_info(context, nullptr) < 0)
            return false;
        if (m_media->streamIndex < 0 || static_cast<unsigned>(m_media->streamIndex) >= context->nb_streams)
            return false;
        for (unsigned i = 0; i < context->nb_streams; ++i)
            context->streams[i]->discard = int(i) == m_media->streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
        auto* stream = context->streams[m_media->streamIndex];
        m_ticks = stream->time_base.num;
        auto const* parameters = stream->codecpar;
        if (!IsAcceptedCodec(parameters->codec_id) || parameters->width > kMaxDimension
            || parameters->height > kMaxDimension)
            return false;
        auto const* codec = avcodec_find_decoder(parameters->codec_id);
        m_decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!m_decoder || avcodec_parameters_to_context(m_decoder, parameters) < 0)
            return false;
        // Frame threads would delay every seek and step by their pipeline.
        m_decoder->thread_count = 1;
        m_decoder->pkt_timebase = stream->time_base;
        m_packet = av_packet_alloc();
        m_decoded = av_frame_alloc();
        m_current = av_frame_alloc();
        m_shown = av_frame_alloc();
        return avcodec_open2(m_decoder, codec, nullptr) >= 0 && m_packet && m_decoded && m_current && m_shown;
    }

    AVFrame* Cached(std::int64_t time) { return FrameCache::Current().Find(this, time); }

    void Keep(std::int64_t time, AVFrame const* frame) { FrameCache::Current().Keep(this, time, frame); }

    // The index of the key frame at or before a media time, or -1.
    std::int64_t KeyFrameAtOrBefore(std::int64_t time) const
    {
        auto const& times = m_media->frameTimes;
        auto index = static_cast<std::int64_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
        while (index >= 0 && !m_media->keyFrames[static_cast<std::size_t>(index)])
            --index;
        return index < 0 && !times.empty() ? 0 : index;
    }

    bool KeyFrameBetween(std::int64_t after, std::int64_t upTo) const
    {
        auto const& times = m_media->frameTimes;
        auto index = std::upper_bound(times.begin(), times.end(), after) - times.begin();
        for (; index < static_cast<std::ptrdiff_t>(times.size()) && times[static_cast<std::size_t>(index)] <= upTo;
             ++index) {
            if (m_media->keyFrames[static_cast<std::size_t>(index)])
                return true;
        }
        return false;
    }

    void Seek(std::int64_t time)
    {
        av_seek_frame(m_demuxer->Context(), m_media->streamIndex, time / m_ticks, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(m_decoder);
        m_position = kNone;
        m_ended = false;
        m_drained = false;
    }

    // Decodes until the frame of a media time; the frame, or null when the stream ends
    // or starts later. With keepAll every frame on the way goes into the cache.
    AVFrame* DecodeUntil(std::int64_t time, bool keepAll)
    {
        bool haveBefore = false;
        for (;;) {
            int const received = avcodec_receive_frame(m_decoder, m_decoded);
            if (received == 0) {
                ++s_framesDecoded;
                auto const stamp = m_decoded->best_effort_timestamp != AV_NOPTS_VALUE ? m_decoded->best_effort_timestamp
                    : m_decoded->pts != AV_NOPTS_VALUE                                 ? m_decoded->pts
                                                                                       : 0;
                std::int64_t const frameTime = stamp * m_ticks;
                bool const first = m_position == kNone;
                m_position = frameTime;
                if (frameTime > time) {
                    // The sample has no frame of its own: the one before stands for it.
                    Keep(frameTime, m_decoded);
                    av_frame_unref(m_decoded);
                    if (haveBefore)
                        return m_current;
                    return first ? nullptr : Cached(frameTime);
                }
                if (keepAll)
                    Keep(frameTime, m_decoded);
                av_frame_unref(m_current);
                av_frame_move_ref(m_current, m_decoded);
                m_currentTime = frameTime;
                if (frameTime == time)
                    return m_current;
                haveBefore = true;
                continue;
            }
            if (received != AVERROR(EAGAIN) || m_drained)
                return haveBefore ? m_current : nullptr;
            if (m_ended) {
                avcodec_send_packet(m_decoder, nullptr);
                m_drained = true;
                continue;
            }
            if (av_read_frame(m_demuxer->Context(), m_packet) < 0) {
                m_ended = true;
                continue;
            }
            if (m_packet->stream_index == m_media->streamIndex)
                avcodec_send_packet(m_decoder, m_packet);
            av_packet_unref(m_packet);
        }
    }

    std::shared_ptr<QT::MediaRecord> m_media;
    std::unique_ptr<Demuxer> m_demuxer;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_decoded = nullptr;
    // The frame decoded last, and its time.
    AVFrame* m_current = nullptr;
    std::int64_t m_currentTime = kNone;
    // A reference to the frame drawn last, which decoding ahead and the cache's bound leave alone.
    AVFrame* m_shown = nullptr;
    // Into the BGRA scratch, and straight into a world.
    SwsContext* m_scaler = nullptr;
    SwsContext* m_direct = nullptr;
    std::int64_t m_ticks = 1;
    // The time of the frame the decoder gave last.
    std::int64_t m_position = kNone;
    bool m_ended = false;
    bool m_drained = false;
    std::vector<std::uint32_t> m_scratch;
    std::vector<std::uint8_t> m_zeros;
};

namespace {

// The start of the sample shown at a media time.
std::int64_t SampleAt(QT::MediaRecord const& media, std::int64_t time)
{
    auto const& times = media.frameTimes;
    auto found = std::upper_bound(times.begin(), times.end(), time);
    return found == times.begin() ? times.front() : *(found - 1);
}

// Draws the frame a visual track shows at a movie time into a world, when it is not the
// one drawn last or the movie needs drawing again; true when a frame was drawn.
bool DrawTrack(QT::Movie movie, QT::TrackRecord& track, std::int64_t time, QT::GWorldRecord& world)
{
    std::int64_t mediaTime = 0;
    if (!MediaTimeAt(track, time, mediaTime) || track.media->frameTimes.empty())
        return false;
    auto const sample = SampleAt(*track.media, mediaTime);
    if (!track.player) {
        track.player = VideoPlayer::Open(track.media);
        if (!track.player)
            return false;
    }
    bool drawn = false;
    if (sample != track.player->shownTime) {
        if (auto const* frame = track.player->FrameAt(sample)) {
            track.player->Show(sample, frame, world, movie->box);
            drawn = true;
        }
    } else if (movie->redraw) {
        drawn = track.player->ShowAgain(world, movie->box);
    }
    if (movie->rate < 0) {
        auto next = track.player->BeforeGroupOf(sample);
        // Past the start of a looping movie comes its end.
        std::int64_t end = 0;
        if (next == VideoPlayer::kNone && movie->looping
            && MediaTimeAt(track, std::max<std::int64_t>(movie->Duration() - 1, 0), end))
            next = SampleAt(*track.media, end);
        if (next != VideoPlayer::kNone)
            track.player->Prefetch(next);
    }
    return drawn;
}

}

void ServiceMovie(QT::Movie movie)
{
    ServiceSound(movie);
    if (!movie->active)
        return;
    DrawTarget target;
    if (movie->world && TargetOf(*movie->world, target)) {
        // A window that moved shows its movie at its new place; one that was repainted
        // gets its movie's frame back.
        if (target.onScreen
            && (target.origin.x != movie->drawnOrigin.x || target.origin.y != movie->drawnOrigin.y
                || target.paints != movie->drawnPaints)) {
            movie->redraw = true;
            movie->drawnOrigin = target.origin;
            movie->drawnPaints = target.paints;
        }
        auto const time = movie->Now();
        bool drawn = false;
        for (auto const& track : movie->tracks) {
            if (track->enabled && track->IsVisual())
                drawn = DrawTrack(movie, *track, time, target.world) || drawn;
        }
        if (drawn)
            MarkDrawn(target, movie->box);
    }
    movie->redraw = false;
}

void ReleasePlayer(QT::Track track)
{
    track->player.reset();
    track->sound.reset();
}

}

QT::TrackRecord::TrackRecord() = default;
QT::TrackRecord::~TrackRecord() = default;

namespace QT {

void MoviesTask(Movie movie, long)
{
    if (movie) {
        if (plat::qt::IsMovie(movie))
            plat::qt::ServiceMovie(movie);
        return;
    }
    for (auto const each : plat::qt::Movies())
        plat::qt::ServiceMovie(each);
}

}

namespace plat::test {

std::size_t MovieFramesDecoded()
{
    return qt::s_framesDecoded;
}

}
