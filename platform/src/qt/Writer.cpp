// Writing a movie into its file: movies whose tracks hold sound samples in memory
// are written by the QuickTime muxer. Nothing writes other movies, so they are refused.

#include "qt/Model.h"
#include "qt/MovieFiles.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cerrno>
#include <string>
#include <unistd.h>

namespace plat::qt {

namespace {

constexpr int kIoBufferSize = 32 * 1024;

// What the I/O callbacks receive as their opaque pointer. The descriptor is borrowed: nothing here
// closes it.
struct Output {
    int fd = -1;
};

int WritePacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto const& output = *static_cast<Output*>(opaque);
    int done = 0;
    // write may take only part of the bytes, so it goes on from where it stopped. An interrupted
    // call is repeated, while a result of 0 counts as an error and so cannot loop for ever.
    while (done < size) {
        auto const wrote = write(output.fd, buffer + done, static_cast<std::size_t>(size - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return AVERROR(EIO);
        done += static_cast<int>(wrote);
    }
    return size;
}

std::int64_t SeekOutput(void* opaque, std::int64_t offset, int whence)
{
    auto const& output = *static_cast<Output*>(opaque);
    // A question about the size, not a move: the end is found by seeking there, and the old
    // position is restored so that the next write lands where it should.
    if ((whence & ~AVSEEK_FORCE) == AVSEEK_SIZE) {
        auto const here = lseek(output.fd, 0, SEEK_CUR);
        auto const size = lseek(output.fd, 0, SEEK_END);
        lseek(output.fd, here, SEEK_SET);
        return size;
    }
    // lseek does not know the AVSEEK_FORCE flag, so it is masked out. A failure gives -1, which
    // the library takes as an error.
    return lseek(output.fd, offset, whence & ~AVSEEK_FORCE);
}

// Whether every track holds sound samples in memory.
bool IsWritable(QT::MovieRecord const& movie)
{
    if (movie.tracks.empty())
        return false;
    for (auto const& track : movie.tracks) {
        // The stream's rate is scale / durationPerSample and must be a whole number: 22050 / 1 can
        // be written, 600 / 7 cannot. The test for a positive duration comes first, so the
        // remainder never divides by 0.
        auto const& media = track->media;
        if (!media || media->file || media->sampleCount == 0 || media->durationPerSample <= 0
            || media->scale % media->durationPerSample != 0)
            return false;
    }
    return true;
}

class Muxer {
public:
    ~Muxer()
    {
        // The format context refers to m_io but does not free it, so it goes first and the I/O
        // context with its current buffer follows.
        if (m_context)
            avformat_free_context(m_context);
        if (m_io) {
            av_freep(&m_io->buffer);
            avio_context_free(&m_io);
        }
    }

    // Runs the muxer in its fixed order: streams, header, packets, trailer. An early return leaves
    // the cleanup to the destructor, and a file already emptied stays incomplete.
    QT::OSErr Write(QT::MovieRecord const& movie, int fd)
    {
        m_output.fd = fd;
        // Emptied first, so that no tail of longer old contents remains after the new movie.
        if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
            return QT::ioErr;
        if (avformat_alloc_output_context2(&m_context, nullptr, "mov", nullptr) < 0 || !m_context)
            return QT::memFullErr;
        auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
        // The muxer goes back to fill in sizes once they are known, so it needs SeekOutput as well
        // as WritePacket.
        m_io = buffer ? avio_alloc_context(buffer, kIoBufferSize, 1, &m_output, nullptr, WritePacket, SeekOutput)
                      : nullptr;
        if (!m_io) {
            av_free(buffer);
            return QT::memFullErr;
        }
        m_context->pb = m_io;
        // The bit-exact flag keeps the library's version tag out of the file.
        m_context->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
        for (auto const& track : movie.tracks) {
            auto* stream = avformat_new_stream(m_context, nullptr);
            if (!stream)
                return QT::memFullErr;
            auto const& media = *track->media;
            auto* parameters = stream->codecpar;
            parameters->codec_type = AVMEDIA_TYPE_AUDIO;
            // Memory samples are written as unsigned 8-bit mono, so one frame is one byte, which
            // the block size below repeats.
            parameters->codec_id = AV_CODEC_ID_PCM_U8;
            parameters->sample_rate = media.scale / media.durationPerSample;
            av_channel_layout_default(&parameters->ch_layout, 1);
            parameters->bits_per_coded_sample = 8;
            parameters->block_align = 1;
            // One tick is one sample, so a packet's duration can be given as the plain sample
            // count.
            stream->time_base = { 1, parameters->sample_rate };
        }
        AVDictionary* options = nullptr;
        av_dict_set(&options, "movie_timescale", std::to_string(movie.scale).c_str(), 0);
        int const header = avformat_write_header(m_context, &options);
        // Frees the options that the muxer did not take, whether or not the header was written.
        av_dict_free(&options);
        if (header < 0)
            return QT::ioErr;
        // Each track's sound goes out as a single packet starting at time 0. Streams were added in
        // track order, so the track's index is also the stream's.
        for (std::size_t i = 0; i < movie.tracks.size(); ++i) {
            auto const& media = *movie.tracks[i]->media;
            AVPacket* packet = av_packet_alloc();
            if (!packet || av_new_packet(packet, static_cast<int>(media.sampleBytes.size())) < 0) {
                // Also right when the packet itself was not allocated, as av_packet_free accepts a
                // null packet.
                av_packet_free(&packet);
                return QT::memFullErr;
            }
            std::copy(media.sampleBytes.begin(), media.sampleBytes.end(), packet->data);
            packet->stream_index = static_cast<int>(i);
            packet->pts = packet->dts = 0;
            packet->duration = media.sampleCount;
            packet->flags |= AV_PKT_FLAG_KEY;
            int const written = av_interleaved_write_frame(m_context, packet);
            // The write took over the packet's data, but the packet structure is still ours to
            // free, even after a failure.
            av_packet_free(&packet);
            if (written < 0)
                return QT::ioErr;
        }
        if (av_write_trailer(m_context) < 0)
            return QT::ioErr;
        // Bytes may still wait in the buffer. A failed write can be recorded in the context
        // without any earlier call reporting it, so the error is read after the flush.
        avio_flush(m_io);
        return m_io->error < 0 ? QT::ioErr : QT::noErr;
    }

private:
    // m_io keeps the address of this member, so a Muxer must not be moved while it writes.
    Output m_output;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_context = nullptr;
};

}

}

namespace QT {

using plat::qt::SetError;

OSErr AddMovieResource(Movie movie, short fileRef, short* resourceId, ConstStr255Param)
{
    if (plat::qt::Injected("AddMovieResource"))
        return GetMoviesError();
    if (!plat::qt::IsMovie(movie))
        return SetError(invalidMovie);
    int const fd = plat::qt::WritableFile(fileRef);
    if (fd < 0)
        return SetError(paramErr);
    // Checked before Write, which empties the file: a movie that cannot be written leaves the file
    // as it was.
    if (!plat::qt::IsWritable(*movie))
        return SetError(unsupportedFormat);
    plat::qt::Muxer muxer;
    if (auto const error = muxer.Write(*movie, fd); error != noErr)
        return SetError(error);
    // The caller may pass null when it does not want the id.
    if (resourceId)
        *resourceId = movieInDataForkResID;
    return SetError(noErr);
}

}
