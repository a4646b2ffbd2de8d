#pragma once
// The sound of audible tracks: each media's samples decoded once into frames of the
// mixer's format (or, for samples held in memory, kept at their own rate), and a
// player per track that keeps its mixer voice filled a little ahead of the movie's
// time. Sound plays only at the rate +1.0.

#include "audio/Mixer.h"

#include <quicktime/qt.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace plat::qt {

class SoundDecoder;

// A media's sound as the mixer takes it. A file's sound is decoded as far as playing
// has reached, a little at a time.
struct DecodedSound {
    DecodedSound();
    ~DecodedSound();
    DecodedSound(DecodedSound const&) = delete;
    DecodedSound& operator=(DecodedSound const&) = delete;

    // Frames per second of the samples; stereo 16-bit, interleaved.
    int rate = audio::kRate;
    std::vector<std::int16_t> frames;
    // The media time of the first frame.
    std::int64_t start = 0;
    // Memory samples: one frame per this many media units (0 for decoded files).
    std::int64_t unitsPerFrame = 0;
    // Null once the file's sound is decoded to its end.
    std::unique_ptr<SoundDecoder> decoder;

    std::size_t FrameCount() const { return frames.size() / audio::kChannels; }
    // Decodes until the sound holds a frame of the index; false when it ends before.
    bool Reach(std::size_t index);
};

class SoundPlayer {
public:
    explicit SoundPlayer(QT::TrackRecord& track);
    ~SoundPlayer();
    SoundPlayer(SoundPlayer const&) = delete;
    SoundPlayer& operator=(SoundPlayer const&) = delete;

    // Queues the sound up to a little past the movie's time, or stops it.
    void Service(bool audible);

private:
    // Writes the frames the track sounds at a run of movie times, counted in output
    // frames from a first one, into silent output; where it has none the silence stays.
    void Render(std::int64_t first, std::size_t count, std::int16_t* out);

    QT::TrackRecord& m_track;
    std::shared_ptr<DecodedSound> m_sound;
    audio::VoiceId m_voice = 0;
    // The movie time of the next frame to queue, in output frames.
    std::int64_t m_cursor = -1;
    std::uint64_t m_generation = 0;
};

// Services the sound of every audible track of a movie.
void ServiceSound(QT::Movie movie);

}
