/*
 * Serves a movie file's bytes by offset, from its descriptor or from a copy in memory, and runs
 * libavformat over them through callbacks. FileSource::Open admits regular files and records the
 * size once, and later reads are bounded by that size. Demuxers share a source but keep positions
 * of their own, so several can read one file without disturbing each other. The container that a
 * successful Demuxer::Open finds is stored in the source for the next ones. After a failed one,
 * WhyRefused can probe the first bytes without the whitelist to word the reason.
 */
#include "qt/Source.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::qt {

namespace {

constexpr int kIoBufferSize = 32 * 1024;
// The bytes that WhyRefused looks at.
constexpr std::int64_t kProbeBytes = 64 * 1024;

// Containers of movie and sound files; none of them opens other files.
constexpr char const* kFormatWhitelist = "mov,mp4,m4a,3gp,3g2,mj2,wav,aiff,au,mp3,avi";

constexpr AVCodecID kAcceptedCodecs[] = {
    AV_CODEC_ID_CINEPAK, AV_CODEC_ID_SVQ1, AV_CODEC_ID_SVQ3, AV_CODEC_ID_QTRLE, AV_CODEC_ID_RPZA,
    AV_CODEC_ID_SMC, AV_CODEC_ID_8BPS, AV_CODEC_ID_MJPEG, AV_CODEC_ID_H263, AV_CODEC_ID_MPEG4,
    AV_CODEC_ID_H264, AV_CODEC_ID_RAWVIDEO, AV_CODEC_ID_PNG, AV_CODEC_ID_MSVIDEO1, AV_CODEC_ID_INDEO3,
    AV_CODEC_ID_INDEO4,
    AV_CODEC_ID_PCM_U8, AV_CODEC_ID_PCM_S8, AV_CODEC_ID_PCM_S16BE, AV_CODEC_ID_PCM_S16LE,
    AV_CODEC_ID_PCM_S24BE, AV_CODEC_ID_PCM_S24LE, AV_CODEC_ID_PCM_F32BE, AV_CODEC_ID_PCM_F32LE,
    AV_CODEC_ID_PCM_ALAW, AV_CODEC_ID_PCM_MULAW, AV_CODEC_ID_ADPCM_IMA_QT, AV_CODEC_ID_ADPCM_IMA_WAV,
    AV_CODEC_ID_ADPCM_MS, AV_CODEC_ID_MACE3, AV_CODEC_ID_MACE6, AV_CODEC_ID_QDM2, AV_CODEC_ID_QDMC,
    AV_CODEC_ID_MP3, AV_CODEC_ID_AAC, AV_CODEC_ID_ALAC,
};

// The names of a list separated by commas.
std::vector<std::string_view> Names(std::string_view list)
{
    // The views point into the caller's characters, which must outlive the result. "wav,aiff"
    // gives "wav" and "aiff"; an empty list gives no names.
    std::vector<std::string_view> names;
    while (!list.empty()) {
        auto const comma = list.find(',');
        names.push_back(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return names;
}

// True when one of a demuxer's names (a list separated by commas) is on the whitelist.
bool IsPlayedFormat(std::string_view names)
{
    auto const played = Names(kFormatWhitelist);
    auto const given = Names(names);
    // Whole names are compared, so "mp" would not pass for "mp3". One shared name is enough, as a
    // demuxer may carry several.
    return std::any_of(given.begin(), given.end(),
        [&played](std::string_view name) { return std::find(played.begin(), played.end(), name) != played.end(); });
}

// Built from kAcceptedCodecs, so that the demuxer's whitelist and IsAcceptedCodec cannot drift
// apart.
std::string CodecWhitelist()
{
    std::string list;
    for (auto const id : kAcceptedCodecs) {
        if (!list.empty())
            list += ',';
        list += avcodec_get_name(id);
    }
    return list;
}

}

bool IsAcceptedCodec(int codecId)
{
    return std::find(std::begin(kAcceptedCodecs), std::end(kAcceptedCodecs), AVCodecID(codecId))
        != std::end(kAcceptedCodecs);
}

bool IsPlayableSound(int sampleRate, int channels)
{
    // A rate of 0 is refused while 0 channels pass: (44100, 0) is playable, (0, 2) and (44100, 9)
    // are not.
    return sampleRate >= 1 && sampleRate <= kMaxSampleRate && channels >= 0 && channels <= kMaxChannels;
}

std::shared_ptr<FileSource> FileSource::Open(std::string const& path, QT::OSErr& error, std::string& why)
{
    int const fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? QT::fnfErr : errno == EACCES ? QT::permErr : QT::ioErr;
        why = errno == ENOENT ? "no such file" : std::string("the file cannot be read: ") + std::strerror(errno);
        return nullptr;
    }
    struct stat status {};
    // The open descriptor is examined rather than the path, so the file checked is the file read
    // later.
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        error = QT::fnfErr;
        why = "not a file (a folder or a device)";
        return nullptr;
    }
    // The constructor is private, which rules out make_shared. Once m_fd is set the source owns
    // the descriptor and its destructor closes it.
    std::shared_ptr<FileSource> source(new FileSource);
    source->m_fd = fd;
    source->m_size = status.st_size;
    error = QT::noErr;
    return source;
}

FileSource::~FileSource()
{
    if (m_fd >= 0)
        close(m_fd);
}

long FileSource::Read(std::int64_t offset, void* buffer, long count) const
{
    if (offset < 0 || count < 0)
        return -1;
    if (offset >= m_size)
        return 0;
    // Cuts the request at the recorded size: with 1000 bytes, 200 asked for at offset 900 become
    // 100.
    count = static_cast<long>(std::min<std::int64_t>(count, m_size - offset));
    if (!m_memory.empty()) {
        std::copy_n(m_memory.data() + offset, count, static_cast<std::uint8_t*>(buffer));
        return count;
    }
    long done = 0;
    // pread may deliver less than asked or be interrupted, so it is repeated until the count is
    // met. It leaves the descriptor's own offset alone, which lets readers share it. A 0 here
    // means that the file has become shorter, and the bytes so far are returned.
    while (done < count) {
        auto const got = pread(m_fd, static_cast<char*>(buffer) + done, static_cast<std::size_t>(count - done),
            offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

QT::OSErr FileSource::LoadIntoMemory()
{
    // Loading twice, or loading an empty file, succeeds without doing anything.
    if (!m_memory.empty() || m_size == 0)
        return QT::noErr;
    if (m_size > kMaxLoadedBytes)
        return QT::memFullErr;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(m_size));
    } catch (std::bad_alloc const&) {
        return QT::memFullErr;
    }
    // m_memory is still empty here, so Read goes to the descriptor. A short read counts as a
    // failure and leaves the source reading from the file.
    if (Read(0, bytes.data(), static_cast<long>(m_size)) != m_size)
        return QT::ioErr;
    m_memory = std::move(bytes);
    return QT::noErr;
}

void FileSource::ReleaseMemory()
{
    // Swapping with an empty vector gives the storage back, where clear() would keep the capacity.
    // Reads then go to the descriptor again.
    std::vector<std::uint8_t>().swap(m_memory);
}

int Demuxer::ReadPacket(void* opaque, std::uint8_t* buffer, int size)
{
    auto& reader = *static_cast<Reader*>(opaque);
    auto const got = reader.source->Read(reader.position, buffer, size);
    if (got < 0)
        return AVERROR(EIO);
    // libavformat expects the end of the data as AVERROR_EOF, not as a count of 0.
    if (got == 0)
        return AVERROR_EOF;
    reader.position += got;
    return static_cast<int>(got);
}

std::int64_t Demuxer::Seek(void* opaque, std::int64_t offset, int whence)
{
    auto& reader = *static_cast<Reader*>(opaque);
    // AVSEEK_FORCE is a flag added to the whence value and would match no case if left in.
    // AVSEEK_SIZE asks for the size and must not move the position.
    switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE: return reader.source->Size();
    case SEEK_SET: break;
    case SEEK_CUR: offset += reader.position; break;
    case SEEK_END: offset += reader.source->Size(); break;
    default: return -1;
    }
    if (offset < 0)
        return -1;
    // A position past the end is accepted; the next ReadPacket then answers with the end of the
    // file.
    reader.position = offset;
    return offset;
}

std::unique_ptr<Demuxer> Demuxer::Open(std::shared_ptr<FileSource> source, QT::OSErr& error)
{
    // Faults of a file are answered as errors; the libraries keep quiet about them.
    static bool const s_quiet = (av_log_set_level(AV_LOG_QUIET), true);
    (void)s_quiet;
    std::unique_ptr<Demuxer> demuxer(new Demuxer);
    // Taken before the pointer is moved away. The reader's share keeps the source alive for as
    // long as the demuxer.
    FileSource& file = *source;
    demuxer->m_reader.source = std::move(source);
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (!buffer) {
        error = QT::memFullErr;
        return nullptr;
    }
    // The I/O context keeps the address of m_reader, so a Demuxer must stay where it was
    // allocated.
    demuxer->m_io = avio_alloc_context(buffer, kIoBufferSize, 0, &demuxer->m_reader, ReadPacket, nullptr, Seek);
    demuxer->m_context = avformat_alloc_context();
    // Until an I/O context has taken the buffer nothing else would free it; afterwards the
    // destructor does.
    if (!demuxer->m_io || !demuxer->m_context) {
        if (!demuxer->m_io)
            av_free(buffer);
        error = QT::memFullErr;
        return nullptr;
    }
    auto* context = demuxer->m_context;
    context->pb = demuxer->m_io;
    context->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", kFormatWhitelist, 0);
    av_dict_set(&options, "codec_whitelist", CodecWhitelist().c_str(), 0);
    av_dict_set(&options, "enable_drefs", "0", 0);
    av_dict_set(&options, "use_absolute_path", "0", 0);
    // A null m_format makes the library probe the bytes; a stored one skips the probing.
    int const opened = avformat_open_input(&demuxer->m_context, "", file.m_format.load(), &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context on failure.
        demuxer->m_context = nullptr;
        error = QT::invalidMovie;
        return nullptr;
    }
    file.m_format = demuxer->m_context->iformat;
    error = QT::noErr;
    return demuxer;
}

std::string Demuxer::WhyRefused(FileSource const& source)
{
    if (source.Size() == 0)
        return "the file is empty";
    // What the demuxers would take the first bytes for, whitelist or not.
    std::vector<std::uint8_t> head(std::size_t(std::min<std::int64_t>(source.Size(), kProbeBytes)) + AVPROBE_PADDING_SIZE, 0);
    // Reads up to the padding only, so the zero bytes that libavformat requires after probe data
    // stay in place.
    long const got = source.Read(0, head.data(), static_cast<long>(head.size() - AVPROBE_PADDING_SIZE));
    if (got <= 0)
        return "the file cannot be read";
    AVProbeData probe {};
    probe.filename = "";
    probe.buf = head.data();
    probe.buf_size = static_cast<int>(got);
    int score = 0;
    AVInputFormat const* format = av_probe_input_format3(&probe, 1, &score);
    if (format == nullptr)
        return "not a movie or sound file of a kind that is known";
    // A container that is played but did not open must have bad contents, so the kind is not
    // blamed.
    if (IsPlayedFormat(format->name))
        return "the file is damaged or cut short";
    std::string const kind = format->long_name ? format->long_name : format->name;
    return "a file of the kind " + kind + ", which is not played (only QuickTime, MPEG-4, WAV, AIFF, AU, MP3 and AVI files are)";
}

Demuxer::~Demuxer()
{
    // The context goes first because it still uses m_io. With custom I/O, closing it leaves m_io
    // to be freed here.
    if (m_context)
        avformat_close_input(&m_context);
    if (m_io) {
        // libavformat may have replaced the buffer given at the start, so the one that the context
        // now holds is freed.
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
}

std::string Demuxer::FormatName() const
{
    return m_context && m_context->iformat ? m_context->iformat->name : "";
}

}
