// Four sounds and the sound track of a movie mixed for 10 s of output through the sound
// system, the QuickTime sound engine and the movie services' mixer, as a ratio to a plain
// per-sample float sum of the same decoded samples. The sounds are made by ffmpeg from its
// sine source before the measurement, already at the mixer's rate and layout.

#include "bench/support/BenchDrive.h"
#include "bench/support/Ratio.h"
#include "framework/core/String.h"
#include "framework/media/QuickTimeEngineHook.h"
#include "framework/media/QuickTimeSoundEngine.h"
#include "framework/media/Sound.h"
#include "framework/media/SoundSystem.h"
#include "framework/storage/Path.h"
#include "tests/support/TestSystems.h"
#include "tests/support/WindowMessages.h"

#include <plat/test.h>
#include <win32/user.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Ravo::Omk;
using namespace std::chrono_literals;

constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr auto kTick = 20ms;
char const* const kNames[] = { "s1.wav", "s2.wav", "s3.wav", "s4.wav", "movie.mov" };

// The benchmark's sound system (not owned), reached as the application's.
class SoundServices : public TestSystems {
public:
    explicit SoundServices(SoundSystem* system) { SetSoundSystem(system); }
};

// Writes the sounds and the movie; false when ffmpeg is missing or fails.
bool MakeSounds(std::filesystem::path const& folder)
{
    std::string const ff = "ffmpeg -hide_banner -loglevel error -nostdin -y ";
    std::string const length = ":d=" + std::to_string(kSeconds + 1);
    std::string command;
    for (int i = 0; i < 4; ++i) {
        command += ff + "-f lavfi -i sine=f=" + std::to_string(300 + 200 * i) + ":r=44100" + length
            + " -ac 2 -c:a pcm_s16le '" + (folder / kNames[i]).string() + "' && ";
    }
    command += ff + "-f lavfi -i testsrc2=s=64x48:r=15" + length + " -f lavfi -i sine=f=1500:r=44100" + length
        + " -ac 2 -c:v qtrle -c:a pcm_s16le -shortest -movie_timescale 600 '" + (folder / kNames[4]).string() + "'";
    return std::system(command.c_str()) == 0;
}

// The samples of a WAV file's data chunk; empty when there is none.
std::vector<std::int16_t> WavSamples(std::filesystem::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        std::uint32_t size = 0;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            std::size_t const length = std::min<std::size_t>(size, bytes.size() - at - 8) / 2;
            std::vector<std::int16_t> samples(length);
            std::memcpy(samples.data(), bytes.data() + at + 8, length * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

// Sums 10 s of the buffers at their gains into 16-bit output, sample by sample.
void SumAll(std::vector<std::vector<std::int16_t>> const& buffers, std::vector<float>& mix,
    std::vector<std::int16_t>& out)
{
    std::fill(mix.begin(), mix.end(), 0.0F);
    for (auto const& buffer : buffers) {
        std::size_t const n = std::min(buffer.size(), mix.size());
        for (std::size_t i = 0; i < n; ++i)
            mix[i] += float(buffer[i]) * (1.0F / 32768.0F);
    }
    for (std::size_t i = 0; i < mix.size(); ++i)
        out[i] = static_cast<std::int16_t>(std::clamp(mix[i], -1.0F, 32767.0F / 32768.0F) * 32768.0F);
    benchmark::DoNotOptimize(out.data());
}

// Plays every sound from its start for 10 s of the virtual clock.
void MixAll(std::vector<std::unique_ptr<Sound>>& sounds)
{
    for (auto& sound : sounds) {
        sound->Stop(true);
        sound->Play();
    }
    for (auto played = 0ms; played < std::chrono::seconds(kSeconds); played += kTick) {
        QuickTimeEngineHook::Idle();
        plat::test::AdvanceClock(kTick);
    }
}

void MixFourSoundsAndAMovie(benchmark::State& state)
{
    BenchDrive drive;
    auto const folder = drive.File().parent_path();
    if (!MakeSounds(folder)) {
        state.SkipWithError("ffmpeg could not make the sounds");
        return;
    }
    plat::test::UseVirtualClock();
    // The mix is dropped as a device would take it, not kept for a test to read.
    plat::test::UseAudioDevice("null");
    std::vector<std::vector<std::int16_t>> buffers;
    for (int i = 0; i < 4; ++i)
        buffers.push_back(WavSamples(folder / kNames[i]));
    // The movie's sound track, as the benchmark decodes it: the same tone written as a WAV.
    std::string const track = "ffmpeg -hide_banner -loglevel error -nostdin -y -i '" + (folder / kNames[4]).string()
        + "' -vn -c:a pcm_s16le '" + (folder / "track.wav").string() + "'";
    if (std::system(track.c_str()) != 0) {
        state.SkipWithError("ffmpeg could not read the movie's sound");
        return;
    }
    buffers.push_back(WavSamples(folder / "track.wav"));

    RegisterPlainWindowClass("SoundMixBench");
    HWND const window = CreateWindowExA(0, "SoundMixBench", "Mix", WS_POPUP, 0, 0, 16, 16, nullptr, nullptr, nullptr,
        nullptr);
    SoundSystem* system = CreateSoundSystem(nullptr);
    SoundServices services(system);
    if (!window || !system || !CreateQuickTimeEngineHook(window, nullptr, nullptr, nullptr)) {
        state.SkipWithError("the movie services could not start");
        return;
    }
    QuickTimeSoundEngine* engine = CreateQuickTimeSoundEngine(nullptr);
    system->AddEngine(engine);
    std::vector<std::unique_ptr<Sound>> sounds;
    for (char const* name : kNames) {
        String const text(("C:\\Alpha\\Bravo\\Charlie\\Delta\\" + std::string(name)).c_str());
        Path const path(&text, nullptr);
        auto sound = std::make_unique<Sound>();
        if (!sound->Open(path, false, false, SoundSystem::kId)) {
            state.SkipWithError("a sound did not open");
            break;
        }
        sounds.push_back(std::move(sound));
    }
    if (sounds.size() == std::size(kNames)) {
        std::vector<float> mix(std::size_t(kRate) * 2 * kSeconds);
        std::vector<std::int16_t> out(mix.size());
        MeasureRatio(state, [&] { SumAll(buffers, mix, out); }, [&] { MixAll(sounds); });
    }
    sounds.clear();
    DestroyResourceSystem(system);
    DestroyQuickTimeEngineHook();
    DestroyWindow(window);
}

}

BENCHMARK(MixFourSoundsAndAMovie)->Unit(benchmark::kMillisecond)->MinTime(2.0);
