#include "audio/Mixer.h"

#include "backend/Backend.h"
#include "core/Settings.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::audio {

namespace {

struct Voice {
    // The queued samples from head on; what was played before head is dropped as more
    // is queued.
    std::vector<std::int16_t> samples;
    std::size_t head = 0;
    // The gain asked for, and the one the last buffer ended at: a change is ramped over
    // one buffer, so that fades every tick do not click.
    float gain = 1.0f;
    float applied = 1.0f;

    std::size_t Frames() const { return (samples.size() - head) / kChannels; }
};

// A sum rounded half away from zero into the 16-bit range.
std::int16_t ToSample(float sum)
{
    float const clamped = std::clamp(sum, -32768.0f, 32767.0f);
    auto const whole = static_cast<int>(clamped);
    float const fraction = clamped - float(whole);
    return static_cast<std::int16_t>(whole + (fraction >= 0.5f) - (fraction <= -0.5f));
}

// Shared with the sink's producer, which may outlive a reset of the layer.
struct Core {
    std::mutex mutex;
    std::map<VoiceId, Voice> voices;
    std::vector<float> sum;

    void Mix(std::uint8_t* buffer, std::size_t bytes)
    {
        auto* out = reinterpret_cast<std::int16_t*>(buffer);
        std::size_t const frames = bytes / (sizeof(std::int16_t) * kChannels);
        std::lock_guard lock(mutex);
        sum.assign(frames * kChannels, 0.0f);
        float* const total = sum.data();
        for (auto& [id, voice] : voices) {
            float const from = voice.applied;
            float const step = (voice.gain - from) / float(std::max<std::size_t>(frames, 1));
            int const ready = static_cast<int>(std::min(frames, voice.Frames()) * kChannels);
            std::int16_t const* const samples = voice.samples.data() + voice.head;
            for (int i = 0; i < ready; ++i)
                total[i] += float(samples[i]) * (from + step * float(i / kChannels + 1));
            voice.head += std::size_t(ready);
            voice.applied = voice.gain;
        }
        for (std::size_t i = 0; i < sum.size(); ++i)
            out[i] = ToSample(total[i]);
    }
};

struct State {
    std::shared_ptr<Core> core = std::make_shared<Core>();
    bool open = false;
    VoiceId next = 1;
};

State& Current()
{
    static State state;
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
    auto core = state.core;
    backend::AudioFormat const format { kRate, backend::SampleFormat::S16, kChannels };
    auto& sink = backend::Current();
    if (!sink.OpenAudio(format, [core](std::uint8_t* buffer, std::size_t bytes) { core->Mix(buffer, bytes); }))
        return false;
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
        if (found.Frames() == 0)
            found.applied = gain;
        found.gain = gain;
    });
}

void Queue(VoiceId voice, std::int16_t const* frames, std::size_t count)
{
    WithVoice(voice, [&](Voice& found) {
        if (found.head > 0 && found.head * 2 >= found.samples.size()) {
            found.samples.erase(found.samples.begin(), found.samples.begin() + std::ptrdiff_t(found.head));
            found.head = 0;
        }
        found.samples.insert(found.samples.end(), frames, frames + count * kChannels);
    });
}

std::size_t Queued(VoiceId voice)
{
    std::size_t queued = 0;
    WithVoice(voice, [&](Voice& found) { queued = found.Frames(); });
    return queued;
}

void Flush(VoiceId voice)
{
    WithVoice(voice, [](Voice& found) {
        found.samples.clear();
        found.head = 0;
    });
}

}
