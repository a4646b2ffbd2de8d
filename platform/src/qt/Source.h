#pragma once
// The bytes of an opened movie file and the demuxers over them. The layer opens
// the file itself and hands the demuxer its bytes through callbacks, so that no
// name ever reaches the demuxer as a URL; only the containers and codecs a title
// holds are accepted.

#include <quicktime/qt.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVInputFormat;
struct AVIOContext;

namespace plat::qt {

// Largest frame size and frame count accepted from a file.
inline constexpr int kMaxDimension = 4096;
inline constexpr std::size_t kMaxFrames = 4'000'000;
// Sound rates and channel counts accepted from a file.
inline constexpr int kMaxSampleRate = 384000;
inline constexpr int kMaxChannels = 8;
// Largest file read into memory by LoadMovieIntoRam.
inline constexpr std::int64_t kMaxLoadedBytes = std::int64_t(1) << 30;

class FileSource {
public:
    // Opens a regular file for reading; fnfErr, permErr or ioErr, and why in words.
    static std::shared_ptr<FileSource> Open(std::string const& path, QT::OSErr& error, std::string& why);
    ~FileSource();
    FileSource(FileSource const&) = delete;
    FileSource& operator=(FileSource const&) = delete;

    std::int64_t Size() const { return m_size; }
    // Reads up to count bytes at an offset; the count read, -1 on an error.
    long Read(std::int64_t offset, void* buffer, long count) const;
    // Serves the bytes from memory from now on; memFullErr or ioErr.
    QT::OSErr LoadIntoMemory();
    void ReleaseMemory();
    bool InMemory() const { return !m_memory.empty(); }

private:
    friend class Demuxer;
    FileSource() = default;
    int m_fd = -1;
    std::int64_t m_size = 0;
    std::vector<std::uint8_t> m_memory;
    // The container that the first demuxer over the bytes found: the later demuxers (a
    // track's player, a sound's decoder, on whichever thread) take it without probing the
    // bytes again.
    std::atomic<AVInputFormat const*> m_format = nullptr;
};

// A demuxer over a file's bytes, with its own read position.
class Demuxer {
public:
    // Null when the bytes are no accepted container (the error then says why).
    static std::unique_ptr<Demuxer> Open(std::shared_ptr<FileSource> source, QT::OSErr& error);
    ~Demuxer();
    Demuxer(Demuxer const&) = delete;
    Demuxer& operator=(Demuxer const&) = delete;

    AVFormatContext* Context() const { return m_context; }
    // Why a file that Open did not open is refused, in words: its kind when it is known
    // and not played, else a damaged or cut file.
    static std::string WhyRefused(FileSource const& source);
    // The name of the container ("mov,mp4,...", "wav", ...).
    std::string FormatName() const;

private:
    Demuxer() = default;
    struct Reader {
        std::shared_ptr<FileSource> source;
        std::int64_t position = 0;
    };
    static int ReadPacket(void* opaque, std::uint8_t* buffer, int size);
    static std::int64_t Seek(void* opaque, std::int64_t offset, int whence);

    Reader m_reader;
    AVIOContext* m_io = nullptr;
    AVFormatContext* m_context = nullptr;
};

// Whether a codec of a stream is one the layer plays.
bool IsAcceptedCodec(int codecId);
// Whether a sound stream's rate and channels are within what the layer plays (0
// channels: not known before decoding).
bool IsPlayableSound(int sampleRate, int channels);

}
