/*
 * Checks how the application turns a file name, with or without a location in parentheses, into a
 * path it can open. The fixture's folders and discs hold files whose bytes tell where they lie, so
 * the content that comes back shows which place won. A test first sets up its config, registry
 * value or disc, then starts the application, searches with Find, and compares content, newest
 * report and message boxes. Names found once stay known to the running application, so the order
 * of searches within a test matters.
 */
#include "tests/support/ApplicationFixture.h"

#include "app/MultimediaApplicationError.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "engine/TextLocale.h"
#include "framework/core/Error.h"

#include <win32/kernel.h>
#include <win32/user.h>

#include <optional>

namespace fs = std::filesystem;
using Ravo::Omk::ErrorId;
using Ravo::Omk::Path;
using Ravo::Omk::String;

namespace {

// Title and body with a bar between them, the form in which Boxes gives a shown message box.
constexpr char kInsertCD[] = "Insert CD!|Please insert the Vorlund CD into your CD-ROM drive.";

// The title's folders with a file each, and two CD drives: D: holds another product's
// disc, E: none until a test inserts one.
class FindFileTest : public ApplicationTest {
protected:
    FindFileTest()
    {
        // Both.txt lies here and on the disc with different bytes, so a test can tell which copy
        // was taken.
        WriteTestFile(m_game / "Game.txt", "game");
        WriteTestFile(m_game / "Both.txt", "game");
        WriteTestFile(m_game / "Media" / "Intro.bmp", "game");
        WriteTestFile(m_c / "Shared" / "Shared.txt", "shared");
        WriteTestFile(m_c / "User" / "User.txt", "user");
        m_otherDisc = m_drives.Add('D', "cdrom");
        WriteTestFile(m_otherDisc / "ident", "Art. 7000 Another product");
        // A plain folder at first: it is in no drive until a test hands it to SetDriveMedia.
        m_disc = m_drives.Root() / "disc";
        // The length is given because the text holds a zero byte: 17 characters, the zero and 8
        // more make 26. Without it the string would end at the zero.
        WriteTestFile(m_disc / "ident", std::string("ART. 6152 Vorlund\0trailing", 26));
        WriteTestFile(m_disc / "Disc.txt", "disc");
        WriteTestFile(m_disc / "Both.txt", "disc");
        WriteTestFile(m_disc / "Media" / "Movie.mov", "disc");
        m_drives.AddEmpty('E', "cdrom");
        Apply();
    }

    // The file's bytes when found, else nothing.
    std::optional<std::string> Find(char const* name)
    {
        Path path;
        // A failed search gives nothing, while a path that is found but cannot be opened gives the
        // text "(unreadable)", so a test cannot mistake one for the other.
        if (!m_application->FindFile(Fragment(String(name)), path))
            return std::nullopt;
        return ReadThroughLayer(path);
    }

    // The bytes of the file that a found path names, read by its Windows name.
    static std::string ReadThroughLayer(Path const& path)
    {
        String const native = path.FullText(true, true);
        HANDLE const file = CreateFileA(native.CStr(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return "(unreadable)";
        // Enough for the short contents compared here; a longer file would come back cut.
        // ReadFile's count sets the string's length.
        char bytes[64] = {};
        DWORD read = 0;
        ReadFile(file, bytes, sizeof bytes, &read, nullptr);
        CloseHandle(file);
        return std::string(bytes, read);
    }

    // The newest report's code and context.
    std::pair<ErrorId, std::string> LastReport()
    {
        // A report without a message gives an empty string as its context.
        Ravo::Omk::Error error;
        ErrorId const code = error.Retrieve(0, true);
        return { code, error.Message() ? error.Message()->CStr() : "" };
    }

    std::size_t BoxCount() const { return Boxes().size(); }

    fs::path m_otherDisc;
    fs::path m_disc;
};

TEST_F(FindFileTest, NamesAreFoundInTheirLocationOrAlongTheSearchPath)
{
    // Shared.txt lies in the folder that the second SearchPath line names, so finding it shows
    // that repeated lines add up.
    WriteConfig("SearchPath = (HD), Data(HD), (User)\r\nSearchPath = (Shared)\r\n");
    ASSERT_TRUE(Start());
    struct Case {
        char const* name;
        std::optional<std::string> content;
    };
    // The rows share one application and run in order. The second shows that a miss is not
    // remembered: Game.txt fails in the user folder and is found right after.
    Case const cases[] = {
        // Not in the folder its location names, before the name is found elsewhere.
        { "Game.txt(User)", std::nullopt },
        { "Game.txt", "game" },
        { "Media/Intro.bmp", "game" },
        { "User.txt", "user" },
        { "Shared.txt", "shared" },
        { "Game.txt(hd)", "game" },
        { "User.txt(USER)", "user" },
        { "shared.TXT(shared)", "shared" },
        { "media/INTRO.bmp(Hd)", "game" },
        // A location that is not known means the search path.
        { "Media/Intro.bmp(XY)", "game" },
        { "Nowhere.txt", std::nullopt },
        // The layer keeps every name in its drive.
        { "..", std::nullopt },
        { "../Game/Game.txt", std::nullopt },
        { "HD0:/..", std::nullopt },
        { "HD0:/../x", std::nullopt },
        { "RD7:/x", std::nullopt },
        { "Media/../Game.txt(HD)", std::nullopt },
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Find(row.name), row.content);
    }
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, AMissingFileIsReportedWithItsNameAndShowsTheFileBox)
{
    ASSERT_TRUE(Start());
    EXPECT_FALSE(Find("Missing File.bmp(HD)"));
    EXPECT_EQ(LastReport(), std::make_pair(MultimediaApplicationError::kFileNotFound, std::string("Missing File.bmp(HD)")));
    EXPECT_EQ(BoxCount(), 1u);
    // An empty name fails differently: a general failure is reported and no further box appears,
    // so the count stays at one.
    EXPECT_FALSE(Find(""));
    EXPECT_EQ(LastReport().first, MessengerError::kGeneralFailure);
    EXPECT_EQ(BoxCount(), 1u);
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, WhatIsFoundIsKeptByTheNameAloneWhateverItsLocation)
{
    ASSERT_TRUE(Start());
    // The disc goes in before the searches, so its own copy of Both.txt is within reach when the
    // CD is named.
    ASSERT_TRUE(plat::test::SetDriveMedia('E', m_disc.string()));
    EXPECT_EQ(Find("Both.txt(HD)"), "game");
    // The disc is not asked: the name was found before.
    EXPECT_EQ(Find("Both.txt(CD)"), "game");
    EXPECT_EQ(Find("BOTH.TXT"), "game");
    EXPECT_EQ(Find("Disc.txt(CD)"), "disc");
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, TheDefaultSearchPathAsksForTheDiscEachTimeUntilOneIsInserted)
{
    ASSERT_TRUE(Start());
    // No data folder and no disc of the product: the game folder, then the CD.
    ASSERT_EQ(m_application->GetSearchPath().size(), 2u);
    // The game folder stands before the CD in the path, so a name found there does not lead to the
    // question for the disc.
    EXPECT_EQ(Find("Game.txt"), "game");
    EXPECT_TRUE(Boxes().empty());

    // Queued ahead, since the box appears inside the search. After the cancel the search fails,
    // and the missing-file box follows the question.
    plat::test::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_FALSE(Find("Disc.txt"));
    std::vector<std::string> expected = { kInsertCD,
        std::string("Problem reading file or directory!|") + "A file could not be found. Reinstall the product and try "
            "again. If the problem persists, you may have a corrupt CD. Make sure that the CD is not dirty or "
            "scratched in any way, and if the problem persists, you may require a new CD." };
    EXPECT_EQ(Boxes(), expected);
    // Both boxes belong to the main window.
    for (plat::test::ShownMessageBox const& box : plat::test::MessageBoxes())
        EXPECT_EQ(box.owner, m_application->GetMainWindowHandle());
    EXPECT_EQ(plat::test::MessageBoxes().front().type, UINT(MB_OKCANCEL));

    // The next search asks again, and the one after finds the disc once it is inserted; it
    // stays locked in its drive.
    plat::test::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_FALSE(Find("Disc.txt"));
    // Two searches with two boxes each make four. The CD stays in the path after a cancel, or the
    // third box would not be the question again.
    EXPECT_EQ(Boxes().size(), 4u);
    EXPECT_EQ(Boxes()[2], kInsertCD);
    ASSERT_TRUE(plat::test::SetDriveMedia('E', m_disc.string()));
    EXPECT_EQ(Find("Media/Movie.mov"), "disc");
    EXPECT_EQ(Boxes().size(), 4u);
    // The lock falls on the drive with the right disc and not on D:, and stopping the application
    // releases it.
    EXPECT_EQ(plat::test::DriveLockCount('E'), 1u);
    EXPECT_EQ(plat::test::DriveLockCount('D'), 0u);
    EXPECT_TRUE(Stop());
    EXPECT_EQ(plat::test::DriveLockCount('E'), 0u);
}

TEST_F(FindFileTest, ANameOnTheAbsentDiscAsksTwiceWhenTheFirstIsCancelled)
{
    ASSERT_TRUE(Start());
    plat::test::QueueMessageBoxAnswer(IDCANCEL);
    plat::test::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_FALSE(Find("Disc.txt(CD)"));
    std::vector<std::string> const boxes = Boxes();
    // Two questions and the box for the missing file. Along the search path one cancel ended the
    // matter; naming the CD location brings the question twice.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], kInsertCD);
    EXPECT_EQ(boxes[1], kInsertCD);
    EXPECT_EQ(LastReport().first, MultimediaApplicationError::kFileNotFound);
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, TheInsertTextOfTheLocaleIsNoFormat)
{
    // Keys and values alternate, each closed by a zero byte; the - 1 leaves the literal's own
    // terminator out of the file.
    char const locale[] = "ERR_INSERTCDBODY\0%n%s%s %d\0ERR_INSERTCDTITLE\0CD?\0";
    WriteTestFile(m_game / "Vorlund.loc", std::string(locale, sizeof locale - 1));
    ASSERT_TRUE(Start());
    plat::test::QueueMessageBoxAnswer(IDCANCEL);
    EXPECT_FALSE(m_application->PromptForCD());
    ASSERT_EQ(Boxes().size(), 1u);
    // The product name replaces the first %s, and %n, the second %s and %d stay as plain text. In
    // a printf format, %n would write through an argument that nobody passed.
    EXPECT_EQ(Boxes().front(), "CD?|%nVorlund%s %d");
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, AnInstalledDataFolderNeedsTheMarkAndIsSearchedSecond)
{
    WriteTestFile(m_c / "Data" / "ident", "art. 6152");
    WriteTestFile(m_c / "Data" / "Disc.txt", "data");
    WriteTestFile(m_c / "Plain" / "Disc.txt", "plain");
    SetRegistryValue("DataPath", "C:\\Plain");
    ASSERT_TRUE(Start());
    // Without the mark the folder is dropped silently.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(m_application->FindDataVolume(false), nullptr);
    EXPECT_TRUE(Stop());

    SetRegistryValue("DataPath", "C:\\Data");
    // A new application is made for the second value, so nothing the first one found or dropped is
    // left over.
    m_application = std::make_unique<TestApplication>();
    ASSERT_TRUE(Start());
    EXPECT_EQ(Find("Disc.txt"), "data");
    EXPECT_EQ(Find("Disc.txt(CD)"), "data");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, TheRightDiscIsFoundBehindOthers)
{
    fs::path const blank = m_drives.Root() / "blank";
    fs::create_directories(blank);
    m_drives.Add('F', "cdrom");
    Apply();
    // D: has the wrong number and E: a disc without an ident file; the search must pass both to
    // reach F:.
    ASSERT_TRUE(plat::test::SetDriveMedia('E', blank.string()));
    ASSERT_TRUE(plat::test::SetDriveMedia('F', m_disc.string()));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Find("Disc.txt"), "disc");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, AnEmptyDriveDoesNotHideTheDiscBehindIt)
{
    m_drives.Add('F', "cdrom");
    Apply();
    ASSERT_TRUE(plat::test::SetDriveMedia('F', m_disc.string()));
    ASSERT_TRUE(Start());
    EXPECT_EQ(Find("Disc.txt"), "disc");
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, DeadAndMissingSearchPathEntries)
{
    // "Data" has no location and is never resolved; "Gone(HD)" names no folder and goes.
    WriteConfig("SearchPath = Data, Gone(HD), Media(HD)\r\n");
    ASSERT_TRUE(Start());
    // Entries are resolved by the first search, not by the start: all three are still here, and
    // afterwards Data is left at index 0 and Media at index 1.
    EXPECT_EQ(m_application->GetSearchPath().size(), 3u);
    EXPECT_EQ(Find("Intro.bmp"), "game");
    EXPECT_EQ(m_application->GetSearchPath().size(), 2u);
    EXPECT_FALSE(m_application->GetSearchPath()[0]->resolved);
    EXPECT_TRUE(m_application->GetSearchPath()[1]->resolved);
    EXPECT_TRUE(Stop());
}

TEST_F(FindFileTest, ScriptsAndLocalesAreLoadedOncePerFile)
{
    // The open parenthesis is a bad value. Loaded with false the script is made all the same, and
    // the later request with true gets that same object.
    WriteTestFile(m_game / "Common.ini", "[A]\r\nB = c\r\nBroken = (\r\n");
    ASSERT_TRUE(Start());
    // Loaded without parsing, a bad value shows only on use; later requests share it.
    Script* const script = m_application->GetScript(Fragment(String("Common.ini(HD)")), false);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(m_application->GetScript(Fragment(String("COMMON.INI")), true), script);
    TextLocale* const locale = m_application->GetTextLocale(Fragment(String("vorlund.LOC(hd)")));
    EXPECT_EQ(locale, m_application->GetProductLocale());

    // A script that does not load is reported with its path and tried again next time.
    WriteTestFile(m_game / "Bad.ini", "[A]\r\nB = (\r\n");
    // With true the same kind of bad value fails the load, which gives null and a report instead
    // of a script.
    EXPECT_EQ(m_application->GetScript(Fragment(String("Bad.ini")), true), nullptr);
    EXPECT_EQ(LastReport(), std::make_pair(MultimediaApplicationError::kScriptUnreadable, std::string("HD0:/Game/Bad.ini")));
    WriteTestFile(m_game / "Bad.ini", "[A]\r\nB = c\r\n");
    EXPECT_NE(m_application->GetScript(Fragment(String("Bad.ini")), true), nullptr);
    EXPECT_TRUE(Stop());
}

}
