// Playing a 320x240 clip frame by frame into 16-bit 565 and 32-bit worlds through
// the movie services, as a ratio to libavcodec decoding the same packets into its
// own format. The clip is made by ffmpeg from its test source before the measurement.

#include "bench/support/BenchDrive.h"
#include "bench/support/Ratio.h"

#include <quicktime/qt.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace QT;

constexpr int kFrames = 150;
constexpr short kWidth = 320;
constexpr short kHeight = 240;

// Writes the clip; false when ffmpeg is missing or fails.
bool MakeClip(std::filesystem::path const& path)
{
    std::string const command = "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i "
                                "testsrc2=s=320x240:r=15:d=10 -c:v mpeg4 -g 30 -q:v 4 -movie_timescale 600 '"
        + path.string() + "'";
    return std::system(command.c_str()) == 0;
}

// Decodes every packet of the clip's picture with libavcodec alone.
void DecodeAll(std::string const& path)
{
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, path.c_str(), nullptr, nullptr) < 0)
        return;
    int const stream = av_find_best_stream(context, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    auto const* codec = avcodec_find_decoder(context->streams[stream]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, context->streams[stream]->codecpar);
    decoder->thread_count = 1;
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    auto const drain = [&] {
        while (avcodec_receive_frame(decoder, frame) == 0) {
            benchmark::DoNotOptimize(frame->data[0][0]);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(context, packet) >= 0) {
        if (packet->stream_index == stream)
            avcodec_send_packet(decoder, packet);
        av_packet_unref(packet);
        drain();
    }
    avcodec_send_packet(decoder, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&context);
}

// Opens the clip and shows every frame in order into a world of the format.
void PlayAll(std::string const& windowsPath, OSType format, int bytesPerPixel, std::vector<std::uint8_t>& pixels)
{
    FSSpec spec {};
    short file = 0;
    Movie movie = nullptr;
    if (NativePathNameToFSSpec(windowsPath.c_str(), &spec, 0) != noErr || OpenMovieFile(&spec, &file, fsRdPerm) != noErr
        || NewMovieFromFile(&movie, file, nullptr, nullptr, newMovieActive, nullptr) != noErr)
        return;
    CloseMovieFile(file);
    Rect const bounds { 0, 0, kHeight, kWidth };
    GWorldPtr world = nullptr;
    NewGWorldFromPtr(&world, format, &bounds, nullptr, nullptr, 0, reinterpret_cast<Ptr>(pixels.data()),
        kWidth * bytesPerPixel);
    SetMovieGWorld(movie, world, nullptr);
    for (int frame = 0; frame < kFrames; ++frame) {
        SetMovieTimeValue(movie, frame * 40);
        MoviesTask(movie, 0);
    }
    benchmark::DoNotOptimize(pixels.data());
    DisposeMovie(movie);
    DisposeGWorld(world);
}

void PlayIntoWorld(benchmark::State& state, OSType format, int bytesPerPixel)
{
    BenchDrive drive;
    auto const clip = drive.File().parent_path() / "clip.mov";
    if (!MakeClip(clip)) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * bytesPerPixel);
    char const* const path = "C:\\Alpha\\Bravo\\Charlie\\Delta\\clip.mov";
    PlayAll(path, format, bytesPerPixel, pixels);
    if (std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t byte) { return byte == 0; })) {
        state.SkipWithError("the movie drew nothing");
        return;
    }
    MeasureRatio(state, [&] { DecodeAll(clip.string()); }, [&] { PlayAll(path, format, bytesPerPixel, pixels); });
}

void PlayInto565(benchmark::State& state)
{
    PlayIntoWorld(state, k16LE565PixelFormat, 2);
}

void PlayInto32(benchmark::State& state)
{
    PlayIntoWorld(state, k32BGRAPixelFormat, 4);
}

}

BENCHMARK(PlayInto565)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(PlayInto32)->Unit(benchmark::kMillisecond)->MinTime(2.0);
