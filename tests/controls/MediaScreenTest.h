#pragma once
// The screen kit for the movie and sound controls: the application on a 32-bit desktop, the
// generated media (tests/platform/qt/make-movie-media) in the game folder, and a watching
// screen as the controls' parent. A10 has 10 frames and B5 5, both at 15 units a second, one
// unit a frame; the tones last 1 s (also as "other1s.wav") and 3 s; the plain green movies
// of 320 by 240 and 321 by 241 last 1 s.

#include "tests/engine/RecordingMessenger.h"
#include "tests/support/MessageWatcher.h"
#include "tests/support/ScreenFixture.h"

#include <plat/test.h>

#include <algorithm>
#include <filesystem>
#include <string>

class MediaScreenTest : public ScreenTest {
protected:
    MediaScreenTest()
    {
        std::filesystem::path const media(VORLUND_MOVIE_MEDIA);
        for (char const* name :
            { "a10.mov", "b5.mov", "tone1s.wav", "tone3s.wav", "green320x240.mov", "green321x241.mov" })
            std::filesystem::copy_file(media / name, m_game / name);
        std::filesystem::copy_file(media / "tone1s.wav", m_game / "other1s.wav");
    }

    ~MediaScreenTest() override
    {
        if (m_started)
            Stop();
    }

    // The installed title on a 32-bit desktop, on the virtual clock.
    void PrepareDesktop()
    {
        m_drives.AddSetting("[display]");
        m_drives.AddSetting("desktop = 1024x768x32");
        Apply();
        // Loading the settings put the layer back on the system clock.
        plat::test::UseVirtualClock(true);
        ASSERT_TRUE(InstalledTitle(m_c).Install());
    }

    // Starts the screen with the sections and the start screen's lines (CRLF lines).
    void Start(std::string const& sections, std::string const& startLines = {})
    {
        ASSERT_NO_FATAL_FAILURE(PrepareDesktop());
        ASSERT_TRUE(StartScreen(startLines, sections));
        m_started = true;
        ASSERT_TRUE(m_screen.Init());
    }

    // The configuration script, which holds the sections.
    Script* Sections() { return m_application->GetScript(Fragment(Ravo::Omk::String("config.ini")), false); }

    // How many of the message the screen was sent since its last Clear.
    long Count(char const* message) const
    {
        return std::count(m_screen.Messages().begin(), m_screen.Messages().end(), message);
    }

    Ravo::Omk::MessageWatcher m_screen;
    bool m_started = false;
};
