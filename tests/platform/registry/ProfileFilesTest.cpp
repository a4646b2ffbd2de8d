// Private profile files: values read by the Windows rules, changes that keep the rest of
// the file byte for byte, bare names in the Windows folder, refused line breaks, and
// writers in several processes that lose none of each other's keys.

#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDrives.h"

#include <win32/registry.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class ProfileFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        fs::create_directories(m_c / "Detecta" / "Tools");
        fs::create_directories(m_c / "WINNT");
        m_drives.AddSetting("[registry]");
        m_drives.AddSetting("file = " + (m_drives.Root() / "registry.txt").string());
        m_drives.Apply();
    }

    // The value read with a buffer of the size, and the count returned.
    static std::pair<std::string, DWORD> Get(char const* section, char const* key, char const* fallback, DWORD size,
        char const* file)
    {
        // One byte more than the function is told of, so data() has storage even for size 0. The
        // '#' filling keeps an unwritten byte from passing as a terminator.
        std::vector<char> buffer(size + 1, '#');
        DWORD const count = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, file);
        return { std::string(buffer.data(), size == 0 ? 0 : std::strlen(buffer.data())), count };
    }

    TemporaryDrives m_drives;
    fs::path m_c;
};

TEST_F(ProfileFilesTest, ReadsValuesByTheWindowsRules)
{
    WriteTestFile(m_c / "Detecta" / "Prog.ini",
        "lost=before any section\r\n"
        "[PATH]\r\n"
        "  Path =  \"C:\\Program\\Robo 1.qbx\"  \r\n"
        "path=second\r\n"
        "; Skip=comment\r\n"
        "Short=ab\n"
        "Quote=\"half\n"
        "Caf\xE9=cr\xE8me\n"
        "Empty=\n"
        "[other]\r\n"
        "Path=other\r\n");
    struct Row {
        char const* section;
        char const* key;
        char const* fallback;
        DWORD size;
        char const* value;
        DWORD count;
    };
    // The first Path wins over the later path and loses its outer blanks and its pair of quotes,
    // while the single quote of Quote stays. The count leaves out the terminator: size 8 holds the
    // 7 characters C:\Prog and a NUL, size 1 just the NUL. A key that is present but empty does
    // not give the fallback. The fallback itself loses its trailing blanks, 12 characters becoming
    // 10.
    Row const rows[] = {
        { "path", "PATH", "h", 256, "C:\\Program\\Robo 1.qbx", 21 },
        { "PATH", "Path", "h", 8, "C:\\Prog", 7 },
        { "PATH", "Short", "h", 256, "ab", 2 },
        { "PATH", "Quote", "h", 256, "\"half", 5 },
        { "PATH", "Caf\xC9", "h", 256, "cr\xE8me", 5 },
        { "PATH", "Empty", "h", 256, "", 0 },
        { "PATH", "; Skip", "h", 256, "h", 1 },
        { "PATH", "Skip", "h", 256, "h", 1 },
        { "PATH", "lost", "h", 256, "h", 1 },
        { "other", "path", "h", 256, "other", 5 },
        { "PATH", "missing", "Not found!  ", 256, "Not found!", 10 },
        { "missing", "Path", nullptr, 256, "", 0 },
        { "PATH", "Path", "h", 1, "", 0 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.key);
        // Asking for prog.INI while the file is Prog.ini checks in the same rows that file names
        // match in any case.
        auto const [value, count] = Get(row.section, row.key, row.fallback, row.size, "C:\\Detecta\\prog.INI");
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(count, row.count);
    }
    EXPECT_EQ(Get("PATH", "Path", "h", 256, "C:\\Detecta\\missing.ini").first, "h");
    EXPECT_EQ(Get("PATH", "Path", "h", 256, "C:\\Nowhere\\Prog.ini").first, "h");

    char names[64];
    // A null section lists the section names, each ended by a NUL, and one more NUL closes the
    // list. The count leaves out that last one: PATH and other take 5 + 6 = 11 bytes.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", names, sizeof names, "C:\\Detecta\\Prog.ini"), 11u);
    EXPECT_EQ(std::string(names, 12), std::string("PATH\0other\0\0", 12));
    // A null key lists the section's keys: 5 + 6 + 6 + 5 + 6 = 28 bytes. The second path is not
    // listed again, and the comment not at all.
    EXPECT_EQ(GetPrivateProfileStringA("path", nullptr, "", names, sizeof names, "C:\\Detecta\\Prog.ini"), 28u);
    EXPECT_EQ(std::string(names, 29), std::string("Path\0Short\0Quote\0Caf\xE9\0Empty\0\0", 29));
}

TEST_F(ProfileFilesTest, ChangesKeepEveryOtherLineAsItWas)
{
    std::string const start = "; Detecta's start-up\n"
                              "[INIT]\n"
                              "Startup = 16\n"
                              "Language=deu\n"
                              "\n"
                              "[NAVIGATE]\r\n"
                              "1000=Core,Core\r\n"
                              "2000=Pilotdeck,Core";
    struct Row {
        char const* name;
        char const* section;
        char const* key;
        char const* value;
        std::string text;
    };
    // A replaced line keeps the file's spelling of the key and its own line end, but is rewritten
    // without the blanks around '='. An added line ends in CR LF even among LF lines and goes
    // above the blank line that closes the section. A last line without an end first gets one, or
    // the new text would run on from it. Removing a section takes its blank line too.
    Row const rows[] = {
        { "a value replaced in its line", "init", "STARTUP", "2000",
            "; Detecta's start-up\n[INIT]\nStartup=2000\nLanguage=deu\n\n[NAVIGATE]\r\n1000=Core,Core\r\n2000=Pilotdeck,Core" },
        { "a key added after the section's last key", "INIT", "Sound", "on",
            "; Detecta's start-up\n[INIT]\nStartup = 16\nLanguage=deu\nSound=on\r\n\n[NAVIGATE]\r\n1000=Core,Core\r\n2000=Pilotdeck,Core" },
        { "a key added to a last line without its end", "navigate", "3000", "x",
            "; Detecta's start-up\n[INIT]\nStartup = 16\nLanguage=deu\n\n[NAVIGATE]\r\n1000=Core,Core\r\n2000=Pilotdeck,Core\r\n3000=x\r\n" },
        { "a section added at the end", "work", "LOADFILE", "###new.prg",
            "; Detecta's start-up\n[INIT]\nStartup = 16\nLanguage=deu\n\n[NAVIGATE]\r\n1000=Core,Core\r\n2000=Pilotdeck,Core\r\n[work]\r\nLOADFILE=###new.prg\r\n" },
        { "a key removed", "NAVIGATE", "2000", nullptr,
            "; Detecta's start-up\n[INIT]\nStartup = 16\nLanguage=deu\n\n[NAVIGATE]\r\n1000=Core,Core\r\n" },
        { "a section removed", "init", nullptr, nullptr, "; Detecta's start-up\n[NAVIGATE]\r\n1000=Core,Core\r\n2000=Pilotdeck,Core" },
        { "a missing key removed", "INIT", "missing", nullptr, start },
        { "8-bit bytes written unchanged", "INIT", "Language", "fran\xE7" "ais",
            "; Detecta's start-up\n[INIT]\nStartup = 16\nLanguage=fran\xE7" "ais\n\n[NAVIGATE]\r\n1000=Core,Core\r\n2000=Pilotdeck,Core" },
    };
    auto const file = m_c / "Detecta" / "Detecta.ist";
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Writing the starting text again for each row keeps a row from depending on the one
        // before it.
        WriteTestFile(file, start);
        EXPECT_TRUE(WritePrivateProfileStringA(row.section, row.key, row.value, "C:\\Detecta\\Detecta.ist"));
        EXPECT_EQ(ReadTestFile(file), row.text);
    }
}

TEST_F(ProfileFilesTest, ABareNameIsAFileOfTheWindowsFolder)
{
    WriteTestFile(m_drives.Root() / "registry.txt",
        "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion]\n\"SystemRoot\"=\"C:\\\\WINNT\"\n");
    // Two files of one name hold different values, so the value read tells which folder was
    // searched. The current folder is C:\Detecta, yet the bare name must give 2000 from C:\WINNT.
    WriteTestFile(m_c / "WINNT" / "Detecta.ist", "[INIT]\r\nStartup=2000\r\n");
    WriteTestFile(m_c / "Detecta" / "Detecta.ist", "[INIT]\r\nStartup=current\r\n");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Detecta"));
    EXPECT_EQ(Get("INIT", "Startup", "h", 256, "Detecta.ist").first, "2000");
    ASSERT_TRUE(WritePrivateProfileStringA("INIT", "Startup", "16", "detecta.ist"));
    EXPECT_EQ(ReadTestFile(m_c / "WINNT" / "Detecta.ist"), "[INIT]\r\nStartup=16\r\n");
    EXPECT_EQ(ReadTestFile(m_c / "Detecta" / "Detecta.ist"), "[INIT]\r\nStartup=current\r\n");
    // A name with a folder is found from the current folder.
    EXPECT_EQ(Get("INIT", "Startup", "h", 256, ".\\Detecta.ist").first, "h");
    EXPECT_EQ(Get("INIT", "Startup", "h", 256, "Tools\\..\\Detecta.ist").first, "h");

    // Without the machine's value the Windows folder is C:\WINDOWS, which is missing here.
    WriteTestFile(m_drives.Root() / "registry.txt", "");
    EXPECT_EQ(Get("INIT", "Startup", "h", 256, "Detecta.ist").first, "h");
    // The write does not make the missing Windows folder; it fails instead.
    EXPECT_FALSE(WritePrivateProfileStringA("INIT", "Startup", "16", "Detecta.ist"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileFilesTest, FilesAreMadeInExistingFoldersAndLineBreaksNeverReachThem)
{
    auto const glyphrun = m_c / "Detecta" / "Tools" / "Glyphrun" / "glyphrun.ini";
    // SetUp makes Tools but not Glyphrun, and a write makes files, not folders.
    EXPECT_FALSE(WritePrivateProfileStringA("work", "LOADFILE", "x", "C:\\Detecta\\Tools\\Glyphrun\\glyphrun.ini"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(fs::exists(glyphrun.parent_path()));
    // Removing from a missing file succeeds and makes none.
    EXPECT_TRUE(WritePrivateProfileStringA("NAVIGATE", "2000", nullptr, "C:\\Detecta\\Detecta.ist"));
    EXPECT_TRUE(WritePrivateProfileStringA("NAVIGATE", nullptr, nullptr, "C:\\Detecta\\Detecta.ist"));
    EXPECT_FALSE(fs::exists(m_c / "Detecta" / "Detecta.ist"));

    fs::create_directories(glyphrun.parent_path());
    ASSERT_TRUE(WritePrivateProfileStringA("work", "LOADFILE", "C:\\Program\\a.qbx", "C:\\Detecta\\Tools\\Glyphrun\\glyphrun.ini"));
    EXPECT_EQ(ReadTestFile(glyphrun), "[work]\r\nLOADFILE=C:\\Program\\a.qbx\r\n");
    struct Row {
        char const* name;
        char const* section;
        char const* key;
        char const* value;
    };
    // If written as they are, these would read back as something else: the first value would bring
    // in a section INIT with Startup=2000, and the key LOAD=FILE would become the key LOAD with
    // the value FILE=x. They are refused before the file changes, as the comparison after the loop
    // shows.
    Row const refused[] = {
        { "a value with CR LF", "work", "LOADFILE", "a.qbx\r\n[INIT]\r\nStartup=2000" },
        { "a value with LF", "work", "LOADFILE", "a\nb" },
        { "a key with CR", "work", "LOAD\rFILE", "x" },
        { "a key with '='", "work", "LOAD=FILE", "x" },
        { "an empty key", "work", "", "x" },
        { "a section with ']'", "work]\r\n[INIT", "Startup", "2000" },
        { "a section with LF", "wo\nrk", "LOADFILE", "x" },
    };
    for (auto const& row : refused) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(WritePrivateProfileStringA(row.section, row.key, row.value, "C:\\Detecta\\Tools\\Glyphrun\\glyphrun.ini"));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(ReadTestFile(glyphrun), "[work]\r\nLOADFILE=C:\\Program\\a.qbx\r\n");

    fs::permissions(glyphrun, fs::perms::owner_read);
    EXPECT_FALSE(WritePrivateProfileStringA("work", "LOADFILE", "y", "C:\\Detecta\\Tools\\Glyphrun\\glyphrun.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A folder named in place of a file gives the same error as a file without write permission.
    EXPECT_FALSE(WritePrivateProfileStringA("work", "LOADFILE", "y", "C:\\Detecta\\Tools"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The drive is added after SetUp, so Apply has to run again before D: can be used. The test
    // fills the disc through its host folder, since a write through D: is refused.
    auto const disc = m_drives.Add('D', "cdrom");
    WriteTestFile(disc / "Launcher.ini", "[1252]\r\nFace=Arial\r\n");
    m_drives.Apply();
    EXPECT_FALSE(WritePrivateProfileStringA("1252", "Face", "Tahoma", "D:\\Launcher.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Get("1252", "face", "", 64, "D:\\Launcher.ini").first, "Arial");
}

TEST_F(ProfileFilesTest, WritersInSeveralProcessesLoseNoKeys)
{
    constexpr int kWriters = 6;
    constexpr int kKeysEach = 15;
    WriteTestFile(m_c / "Detecta" / "Shared.ini", "[keep]\r\nthis=line\r\n");
    std::vector<std::unique_ptr<ChildProcess>> writers;
    for (int writer = 0; writer < kWriters; ++writer) {
        // writer is captured by value because the loop changes it while the children run.
        writers.push_back(std::make_unique<ChildProcess>([writer](ChildProcess::Side const&) {
            for (int key = 0; key < kKeysEach; ++key) {
                auto const name = std::to_string(writer) + "-" + std::to_string(key);
                // Six writers with 15 keys each write 90 keys into two sections, three writers to
                // a section. A failure turns the error into an exit code from 1 to 200, which
                // cannot be mistaken for the 0 of success: error 5 becomes 6.
                if (!WritePrivateProfileStringA(writer % 2 == 0 ? "even" : "odd", name.c_str(), name.c_str(), "C:\\Detecta\\Shared.ini"))
                    return static_cast<int>(GetLastError() % 200 + 1);
            }
            return 0;
        }));
    }
    for (auto& writer : writers)
        EXPECT_EQ(writer->Wait(), 0);
    for (int writer = 0; writer < kWriters; ++writer) {
        for (int key = 0; key < kKeysEach; ++key) {
            auto const name = std::to_string(writer) + "-" + std::to_string(key);
            EXPECT_EQ(Get(writer % 2 == 0 ? "even" : "odd", name.c_str(), "lost", 64, "C:\\Detecta\\Shared.ini").first, name);
        }
    }
    EXPECT_EQ(Get("keep", "this", "lost", 64, "C:\\Detecta\\Shared.ini").first, "line");
    // No hidden file is left beside it.
    int files = 0;
    for ([[maybe_unused]] auto const& entry : fs::directory_iterator(m_c / "Detecta"))
        ++files;
    // The two entries are the folder Tools from SetUp and Shared.ini; the iterator also returns
    // names that begin with a dot.
    EXPECT_EQ(files, 2);
}

}
