/*
 * Gives the movie tests a drive C and a virtual clock, and takes a generated clip from the media
 * folder through a copy on that drive to an open movie.
 */
#include "tests/platform/qt/MovieTest.h"

#include <plat/test.h>

namespace fs = std::filesystem;

void MovieTest::SetUp()
{
    // The drive is added before Apply, and the folder behind it is kept for CopyMedia.
    m_c = m_drives.Add('C', "fixed");
    m_drives.Apply();
    plat::test::UseVirtualClock();
}

std::string MovieTest::CopyMedia(std::string const& name, std::string const& as)
{
    auto const target = as.empty() ? name : as;
    // Overwriting lets one test open the same clip twice.
    fs::copy_file(fs::path(VORLUND_MOVIE_MEDIA) / name, m_c / target, fs::copy_options::overwrite_existing);
    return "C:\\" + target;
}

QT::FSSpec MovieTest::Spec(std::string const& path, QT::OSErr expected)
{
    QT::FSSpec spec {};
    EXPECT_EQ(QT::NativePathNameToFSSpec(path.c_str(), &spec, 0), expected) << path;
    return spec;
}

QT::Movie MovieTest::Open(std::string const& name, short flags)
{
    auto const spec = Spec(CopyMedia(name));
    short file = 0;
    if (QT::OpenMovieFile(&spec, &file, QT::fsRdPerm) != QT::noErr)
        return nullptr;
    QT::Movie movie = nullptr;
    QT::NewMovieFromFile(&movie, file, nullptr, nullptr, flags, nullptr);
    EXPECT_EQ(QT::CloseMovieFile(file), QT::noErr);
    return movie;
}

void MovieTest::Advance(std::chrono::milliseconds elapsed)
{
    plat::test::AdvanceClock(elapsed);
}

int FrameNumberOf(std::uint8_t red)
{
    // Rounds to the nearest multiple of 8, so red 36 to 43 all give frame 5.
    return (red + 4) / 8;
}
