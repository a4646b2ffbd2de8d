#include "audio/Mixer.h"

#include "backend/Backend.h"
#include "clock/Clock.h"
#include "core/Settings.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace plat::audio {

namespace {

// Played buffers a voice keeps for its next frames.
constexpr std::size_t kSpareBuffers = 4;

// Adds frames at a gain ramped by step a frame from `from`, the first of them the frame
// `first` of the ramp. A steady gain is one multiplication.
void AddScaled(float* total, std::int16_t const* samples, std::size_t frames, float from, float step, std::size_t first)
{
    int const count = static_cast<int>(frames * kChannels);
    if (step == 0.0f) {
        for (int i = 0; i < count; ++i)
            total[i] += float(samples[i]) * from;
        return;
    }
    int const offset = static_cast<int>(first) + 1;
    for (int i = 0; i < count; ++i)
        total[i] += float(samples[i]) * (from + step * float(i / kChannels + offset));
}

// Sums rounded half away from zero into the 16-bit range. Without branches, so that the
// loop is vectorised: the fraction of the clamped sum is below 1 in size, and twice it
// truncates to 1 or -1 exactly from one half on.
void Round(float const* sums, std::int16_t* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        float const clamped = std::min(std::max(sums[i], -32768.0f), 32767.0f);
        int const whole = static_cast<int>(clamped);
        float const fraction = clamped - static_cast<float>(whole);
        out[i] = static_cast<std::int16_t>(whole + static_cast<int>(fraction + fraction));
    }
}

// The sink's callback only reads the queue and moves its place in it: buffers are taken
// in, kept for reuse and freed on the main thread, so that the callback never allocates
// or frees.
struct Voice {
    Voice() { spare.reserve(kSpareBuffers); }

    // The queued buffers, oldest first: the first `played` are played, and the next is
    // played up to `head`.
    std::deque<std::vector<std::int16_t>> queue;
    std::size_t played = 0;
    std::size_t head = 0;
    std::size_t frames = 0;
    std::vector<std::vector<std::int16_t>> spare;
    // The gain asked for, and the one the last buffer ended at: a change is ramped over
    // one buffer, so that fades every tick do not click.
    float gain = 1.0f;
    float applied = 1.0f;

    // Adds the next frames at the voice's gain; a voice that runs dry adds nothing more.
    void MixInto(float* total, std::size_t count)
    {
        float const from = applied;
        float const step = (gain - from) / float(std::max<std::size_t>(count, 1));
        for (std::size_t done = 0; done < count && played < queue.size();) {
            auto const& front = queue[played];
            std::size_t const taken = std::min(count - done, (front.size() - head) / kChannels);
            AddScaled(total + done * kChannels, front.data() + head, taken, from, step, done);
            head += taken * kChannels;
            frames -= taken;
            done += taken;
            if (head == front.size()) {
                ++played;
                head = 0;
            }
        }
        applied = gain;
    }

    // On the main thread: keeps the played buffers for reuse while there is room, and
    // frees the others.
    void Reclaim()
    {
        for (; played > 0; --played) {
            if (spare.size() < kSpareBuffers)
                spare.push_back(std::move(queue.front()));
            queue.pop_front();
        }
    }

    void Clear()
    {
        played = queue.size();
        Reclaim();
        head = 0;
        frames = 0;
    }
};

// Shared with the sink's producer, which may outlive a reset of the layer.
struct Core {
    std::mutex mutex;
    std::map<VoiceId, Voice> voices;
    std::vector<float> sum;

    void Mix(std::uint8_t* buffer, std::size_t bytes)
    {
        std::size_t const frames = bytes / (sizeof(std::int16_t) * kChannels);
        std::lock_guard lock(mutex);
        sum.assign(frames * kChannels, 0.0f);
        for (auto& [id, voice] : voices)
            voice.MixInto(sum.data(), frames);
        Round(sum.data(), reinterpret_cast<std::int16_t*>(buffer), sum.size());
    }
};

// A sink that cannot be opened is tried again at most this often (nanoseconds on the
// layer's clock), so that sounds serviced every frame cost nothing meanwhile.
constexpr std::uint64_t kRetryInterval = 1'000'000'000;

struct State {
    std::shared_ptr<Core> core = std::make_shared<Core>();
    bool open = false;
    VoiceId next = 1;
    // Since the sink last failed to open; reported once until it opens.
    std::optional<std::uint64_t> failedAt;
};

State& Current()
{
    // Never destroyed (core/Process.h).
    static State& state = *new State;
    return state;
}

void Reset()
{
    // The backend closes its sink when it is reset; the next voice opens the new one.
    Current() = State {};
}

bool const s_registered = (RegisterReset(Reset), true);

bool Open()
{
    auto& state = Current();
    if (state.open)
        return true;
    std::uint64_t const now = clock::Now();
    if (state.failedAt && now - *state.failedAt < kRetryInterval)
        return false;
    auto core = state.core;
    backend::AudioFormat const format { kRate, backend::SampleFormat::S16, kChannels };
    auto& sink = backend::Current();
    if (!sink.OpenAudio(format, [core](std::uint8_t* buffer, std::size_t bytes) { core->Mix(buffer, bytes); })) {
        if (!state.failedAt)
            std::fprintf(stderr, "platform: no sound: %s; trying again once a second\n", sink.AudioFailure().c_str());
        state.failedAt = now;
        return false;
    }
    if (state.failedAt)
        std::fprintf(stderr, "platform: the sound device is open\n");
    state.failedAt.reset();
    sink.PauseAudio(false);
    state.open = true;
    return true;
}

template <typename Work>
void WithVoice(VoiceId id, Work&& work)
{
    auto& core = *Current().core;
    std::lock_guard lock(core.mutex);
    auto found = core.voices.find(id);
    if (found != core.voices.end())
        work(found->second);
}

}

VoiceId AddVoice()
{
    if (!Open())
        return 0;
    auto& state = Current();
    VoiceId const id = state.next++;
    std::lock_guard lock(state.core->mutex);
    state.core->voices[id] = Voice {};
    return id;
}

void RemoveVoice(VoiceId voice)
{
    auto& core = *Current().core;
    std::lock_guard lock(core.mutex);
    core.voices.erase(voice);
}

void SetGain(VoiceId voice, float gain)
{
    WithVoice(voice, [gain](Voice& found) {
        // A new voice starts at its gain.
        if (found.frames == 0)
            found.applied = gain;
        found.gain = gain;
    });
}

std::vector<std::int16_t> Buffer(VoiceId voice)
{
    std::vector<std::int16_t> buffer;
    WithVoice(voice, [&](Voice& found) {
        found.Reclaim();
        if (!found.spare.empty()) {
            buffer = std::move(found.spare.back());
            found.spare.pop_back();
        }
    });
    buffer.clear();
    return buffer;
}

void Queue(VoiceId voice, std::vector<std::int16_t> frames)
{
    frames.resize(frames.size() / kChannels * kChannels);
    if (frames.empty())
        return;
    WithVoice(voice, [&](Voice& found) {
        found.Reclaim();
        found.frames += frames.size() / kChannels;
        found.queue.push_back(std::move(frames));
    });
}

std::size_t Queued(VoiceId voice)
{
    std::size_t queued = 0;
    WithVoice(voice, [&](Voice& found) { queued = found.frames; });
    return queued;
}

void Flush(VoiceId voice)
{
    WithVoice(voice, [](Voice& found) { found.Clear(); });
}

}
