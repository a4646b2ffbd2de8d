#pragma once
// A fixture for the movie services: drive C over a fresh folder, the virtual clock,
// and the generated test movies copied in by name.

#include "tests/support/TemporaryDrives.h"

#include <quicktime/qt.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

class MovieTest : public testing::Test {
protected:
    void SetUp() override;

    // Copies a generated movie into drive C; returns its Windows path.
    std::string CopyMedia(std::string const& name, std::string const& as = {});
    // The specification of a Windows path; fails the test unless the answer is expected.
    QT::FSSpec Spec(std::string const& path, QT::OSErr expected = QT::noErr);
    // Opens a generated movie (the file closed again); null when it does not open.
    QT::Movie Open(std::string const& name, short flags = 0);
    static void Advance(std::chrono::milliseconds elapsed);

    TemporaryDrives m_drives;
    std::filesystem::path m_c;
};

// The frame number that a pixel of the numbered clips carries (red = 8 * N).
int FrameNumberOf(std::uint8_t red);
