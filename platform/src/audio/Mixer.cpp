#include "audio/Mixer.h"

#include "backend/Backend.h"
#include "core/Settings.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::audio {

namespace {

struct Voice {
    std::deque<std::int16_t> samples;
    // The gain asked for, and the one the last buffer ended at: a change is ramped over
    // one buffer, so that fades every tick do not click.
    float gain = 1.0f;
    float applied = 1.0f;
};

// Shared with the sink's producer, which may outlive a reset of the layer.
struct Core {
    std::mutex mutex;
    std::map<VoiceId, Voice> voices;

    void Mix(std::uint8_t* buffer, std::size_t bytes)
    {
        auto* out = reinterpret_cast<std::int16_t*>(buffer);
        std::size_t const frames = bytes / (sizeof(std::int16_t) * kChannels);
        std::vector<float> sum(frames * kChannels, 0.0f);
        std::lock_guard lock(mutex);
        for (auto& [id, voice] : voices) {
            float const step = (voice.gain - voice.applied) / float(std::max<std::size_t>(frames, 1));
            std::size_t const ready = std::min(frames, voice.samples.size() / kChannels);
            for (std::size_t i = 0; i < ready; ++i) {
                float const gain = voice.applied + step * float(i + 1);
                for (int channel = 0; channel < kChannels; ++channel) {
                    sum[i * kChannels + channel] += voice.samples.front() * gain;
                    voice.samples.pop_front();
                }
            }
            voice.applied = voice.gain;
        }
        for (std::size_t i = 0; i < sum.size(); ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(std::lround(sum[i]), -32768l, 32767l));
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
        if (found.samples.empty())
            found.applied = gain;
        found.gain = gain;
    });
}

void Queue(VoiceId voice, std::int16_t const* frames, std::size_t count)
{
    WithVoice(voice, [&](Voice& found) { found.samples.insert(found.samples.end(), frames, frames + count * kChannels); });
}

std::size_t Queued(VoiceId voice)
{
    std::size_t queued = 0;
    WithVoice(voice, [&](Voice& found) { queued = found.samples.size() / kChannels; });
    return queued;
}

void Flush(VoiceId voice)
{
    WithVoice(voice, [](Voice& found) { found.samples.clear(); });
}

}
