// sndPlaySoundA of WAVE images in memory, through the mixer into the headless sink.

#include "audio/WaveImage.h"

#include <plat/test.h>
#include <win32/mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The low byte goes first, as RIFF files are little-endian: 22050 is 0x5622 and becomes 0x22,
// 0x56. Shifting the value keeps this the same on every host.
void Put16(std::vector<std::uint8_t>& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first, so that together with Put16 all four bytes come out in little-endian
// order.
void Put32(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    Put16(bytes, static_cast<std::uint16_t>(value));
    Put16(bytes, static_cast<std::uint16_t>(value >> 16));
}

// Copies exactly four characters and no terminator, so a tag needs at least four of them; "fmt "
// is padded with a space for that.
void PutTag(std::vector<std::uint8_t>& bytes, char const* tag)
{
    bytes.insert(bytes.end(), tag, tag + 4);
}

// A WAVE image with the fields a test changes.
struct Wave {
    std::uint16_t format = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 22050;
    std::uint16_t bits = 8;
    // A tenth of a second at the default rate. The value 200 lies 72 above 128, the midpoint of
    // unsigned 8-bit sound, so it can't be taken for silence.
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(2205, 200);
    // A chunk before "fmt ", and a data size that says more than there is.
    bool extraChunk = false;
    std::uint32_t extraDataSize = 0;

    // Builds the image front to back with a RIFF size of 0, which is patched in once the length is
    // known.
    std::vector<std::uint8_t> Bytes() const
    {
        std::vector<std::uint8_t> bytes;
        PutTag(bytes, "RIFF");
        Put32(bytes, 0);
        PutTag(bytes, "WAVE");
        if (extraChunk) {
            PutTag(bytes, "LIST");
            // The size says 3 but four bytes follow: chunks start at even offsets, so the last one
            // is padding. A reader that skips just 3 bytes would look for "fmt " one byte too
            // early.
            Put32(bytes, 3);
            bytes.insert(bytes.end(), { 1, 2, 3, 0 });
        }
        PutTag(bytes, "fmt ");
        Put32(bytes, 16);
        Put16(bytes, format);
        Put16(bytes, channels);
        Put32(bytes, rate);
        Put32(bytes, rate * channels * bits / 8);
        Put16(bytes, static_cast<std::uint16_t>(channels * bits / 8));
        Put16(bytes, bits);
        PutTag(bytes, "data");
        Put32(bytes, static_cast<std::uint32_t>(data.size()) + extraDataSize);
        bytes.insert(bytes.end(), data.begin(), data.end());
        // The RIFF size leaves out the tag and the size field itself: 44 header bytes and 2205 of
        // data give 2249 - 8 = 2241.
        std::uint32_t const riff = static_cast<std::uint32_t>(bytes.size() - 8);
        std::memcpy(bytes.data() + 4, &riff, 4);
        return bytes;
    }
};

// Takes a plain function pointer, so a lambda passed here can't capture. It lets a row of a case
// table state just what differs from the default image.
Wave With(void (*change)(Wave&))
{
    Wave wave;
    change(wave);
    return wave;
}

TEST(PlaySoundTest, WaveImagesAreReadWithinTheirBytes)
{
    struct Case {
        char const* name;
        Wave wave;
        bool read;
        std::size_t dataBytes;
    };
    // A 16-bit stereo frame takes 4 bytes, so 2203 bytes hold 550 whole frames, 2200 bytes. Where
    // the chunk claims 3205 bytes, the result is cut to the 2205 that are there.
    Case const cases[] = {
        { "8-bit mono", Wave {}, true, 2205 },
        { "a chunk before the format", With([](Wave& w) { w.extraChunk = true; }), true, 2205 },
        { "16-bit stereo keeps whole frames", With([](Wave& w) { w.bits = 16; w.channels = 2; w.data.resize(2203); }), true, 2200 },
        { "data longer than the image", With([](Wave& w) { w.extraDataSize = 1000; }), true, 2205 },
        { "not PCM", With([](Wave& w) { w.format = 3; }), false, 0 },
        { "24-bit", With([](Wave& w) { w.bits = 24; }), false, 0 },
        { "six channels", With([](Wave& w) { w.channels = 6; }), false, 0 },
        { "rate 0", With([](Wave& w) { w.rate = 0; }), false, 0 },
        { "rate above 384 kHz", With([](Wave& w) { w.rate = 400000; }), false, 0 },
    };
    for (Case const& each : cases) {
        auto const bytes = each.wave.Bytes();
        auto const image = plat::audio::ReadWaveImage(bytes);
        EXPECT_EQ(image.has_value(), each.read) << each.name;
        if (image && each.read) {
            EXPECT_EQ(image->data.size(), each.dataBytes) << each.name;
        }
    }
    auto const bytes = Wave {}.Bytes();
    // The header is 12 bytes of RIFF and WAVE, 24 of format chunk and 8 of data tag and size, 44
    // in all. The lengths end before anything, one byte short of the first part, inside the format
    // fields and one byte short of the data.
    for (std::size_t const length : { std::size_t { 0 }, std::size_t { 11 }, std::size_t { 30 }, std::size_t { 43 } })
        EXPECT_FALSE(plat::audio::ReadWaveImage(std::span(bytes.data(), length))) << length;
}

TEST(PlaySoundTest, ASoundPlaysAtTheMixersRateAndNoStopRefusesWhileItPlays)
{
    plat::test::Reset();
    // Playback moves on with the virtual clock, so the second call below is sure to find the first
    // sound still playing.
    plat::test::UseVirtualClock();
    auto const bytes = Wave {}.Bytes();
    auto const* sound = reinterpret_cast<LPCSTR>(bytes.data());
    ASSERT_TRUE(sndPlaySoundA(sound, SND_ASYNC | SND_MEMORY | SND_NOSTOP));
    EXPECT_FALSE(sndPlaySoundA(sound, SND_ASYNC | SND_MEMORY | SND_NOSTOP));
    // A tenth of a second at 22,050 Hz is 4,410 frames at 44,100 Hz.
    plat::test::AdvanceClock(200ms);
    auto const audio = plat::test::Audio();
    ASSERT_TRUE(audio.open);
    std::vector<std::int16_t> samples(audio.bytes.size() / 2);
    std::memcpy(samples.data(), audio.bytes.data(), samples.size() * 2);
    // An 8-bit 200 becomes (200 - 128) * 256 = 18432 in 16 bits. Counting that exact value leaves
    // out the silence after the sound.
    auto const loud = std::count(samples.begin(), samples.end(), static_cast<std::int16_t>((200 - 128) * 256));
    // Each frame counts twice, as the mono sound goes to both output channels.
    EXPECT_EQ(loud, 4410 * 2);
    EXPECT_TRUE(sndPlaySoundA(sound, SND_ASYNC | SND_MEMORY | SND_NOSTOP));
    // A null sound stops the one just started. The clock hasn't moved since, so without this the
    // next SND_NOSTOP call would be refused.
    EXPECT_TRUE(sndPlaySoundA(nullptr, 0));
    EXPECT_TRUE(sndPlaySoundA(sound, SND_ASYNC | SND_MEMORY | SND_NOSTOP));
    EXPECT_FALSE(sndPlaySoundA("click.wav", SND_ASYNC));
}

}
