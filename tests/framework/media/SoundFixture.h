#pragma once
// Fixtures for the QuickTime hook and sound engine. MovieServicesTest: drive C over a
// fresh folder with the Win32 storage engine, the virtual clock and a window for the hook;
// the generated tones are copied in by name, and the headless sink captures what is mixed.
// SoundFixture adds the hook (without its keep-alive sound, so that only the test's sounds
// are heard) and a sound system with the engine in the test's services.

#include "framework/media/QuickTimeSoundEngine.h"
#include "framework/media/SoundSystem.h"
#include "framework/storage/Path.h"
#include "tests/support/Win32StorageTest.h"

#include <win32/user.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace Ravo::Omk {

class MovieServicesTest : public Win32StorageTest {
protected:
    // The mixer's rate.
    static constexpr int kRate = 44100;

    MovieServicesTest();
    ~MovieServicesTest() override;

    // Copies a generated sound into drive C under its name or as; returns its path.
    Path Media(std::string const& name, std::string const& as = {});
    // Gives the movie services their time and moves the clock, 20 ms at a time.
    static void PlayFor(std::chrono::milliseconds duration);
    // The left channel of what the sink pulled since the layer was reset.
    static std::vector<std::int16_t> Left();
    // The root mean square of the captured left channel between two times in seconds;
    // -1 when nothing was captured there.
    static double Level(double fromSeconds, double toSeconds);
    // The same of a left channel's samples from the start of the sound.
    static double LevelOf(std::vector<std::int16_t> const& left, double fromSeconds, double toSeconds);
    // The time in seconds of the first captured sample at or after fromSeconds whose
    // magnitude passes threshold; -1 when none does.
    static double Onset(double fromSeconds, int threshold);

    HWND m_window = nullptr;
};

class SoundFixture : public MovieServicesTest {
protected:
    SoundFixture();
    ~SoundFixture() override;

    SoundSystem* m_sounds = nullptr;
    QuickTimeSoundEngine* m_engine = nullptr;
};

}
