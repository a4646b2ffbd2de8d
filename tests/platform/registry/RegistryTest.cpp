// The registry on its text file: opening and querying keys as the programs do, the
// values that tools write, the faults of a bad file, and a writer racing a reader.

#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/registry.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace {

namespace fs = std::filesystem;

// Points the layer at a registry file of the test's own. SetUp names the file but does not make
// it, so a test that starts without Write starts with no file. Write and Read go to the file
// directly, and the registry functions reach it through the settings.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override { UseFile(m_drives.Root() / "registry.txt"); }

    void UseFile(fs::path const& file)
    {
        m_file = file;
        m_drives.AddSetting("[registry]");
        m_drives.AddSetting("file = " + file.string());
        m_drives.Apply();
    }

    void Write(std::string const& text) const { WriteTestFile(m_file, text); }
    std::string Read() const { return ReadTestFile(m_file); }

    // The value's text, or the error of opening the key or querying the value.
    static std::string Query(HKEY hive, char const* subKey, char const* name, LONG& error)
    {
        HKEY key = nullptr;
        error = RegOpenKeyExA(hive, subKey, 0, KEY_READ, &key);
        if (error != ERROR_SUCCESS)
            return {};
        DWORD size = 0;
        // The first query passes no buffer and learns the size, terminator included; the second
        // fills a string of that size. After a failure the second is skipped, so the first error
        // is the one returned.
        error = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
        std::string text(size, '\0');
        if (error == ERROR_SUCCESS)
            error = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
        RegCloseKey(key);
        return text.c_str();
    }

    TemporaryDrives m_drives;
    fs::path m_file;
};

constexpr char const* kAppPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Vorlund.exe";

TEST_F(RegistryTest, QueriesAsTheProgramsDo)
{
    std::string const long519(519, 'x');
    std::string const long520(520, 'y');
    // Text in the file has a backslash before each backslash and quote, and this literal escapes
    // both once more for C++: four backslashes here are two in the file and one in the value.
    Write("[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Vorlund.exe]\n"
          "@=\"C:\\\\Program Files\\\\Ravo\\\\Vorlund.exe\"\n"
          "\"Path\"=\"C:\\\\Program Files\\\\Ravo\"\r\n"
          "\"Quoted\"=\"say \\\"hi\\\"\"\n"
          "\n"
          "[HKEY_CURRENT_USER\\Software\\Ravo Software\\Products\\Vorlund\\System]\n"
          "\"Fits\"=\""
        + long519 + "\"\n\"TooLong\"=\"" + long520 + "\"\n\"Empty\"=\"\"\n[HKEY_CURRENT_USER\\Software\\Bare]\n");

    struct Row {
        char const* what;
        HKEY hive;
        char const* subKey;
        char const* name;
        LONG error;
        std::string text;
    };
    // ERROR_FILE_NOT_FOUND can come from either step of Query, the opening of the key or the
    // search for the value. Software\Ravo Software has no section of its own and exists only
    // through the longer path below it. Null and the empty text both name the default value, which
    // the file writes as @.
    Row const rows[] = {
        { "default value", HKEY_LOCAL_MACHINE, kAppPaths, nullptr, ERROR_SUCCESS, "C:\\Program Files\\Ravo\\Vorlund.exe" },
        { "default value by empty name", HKEY_LOCAL_MACHINE, kAppPaths, "", ERROR_SUCCESS,
            "C:\\Program Files\\Ravo\\Vorlund.exe" },
        { "named value, CR LF line", HKEY_LOCAL_MACHINE, kAppPaths, "Path", ERROR_SUCCESS, "C:\\Program Files\\Ravo" },
        { "key and value in other case", HKEY_LOCAL_MACHINE,
            "SOFTWARE\\microsoft\\windows\\currentversion\\app paths\\VORLUND.EXE", "pATH", ERROR_SUCCESS,
            "C:\\Program Files\\Ravo" },
        { "escaped quotes", HKEY_LOCAL_MACHINE, kAppPaths, "Quoted", ERROR_SUCCESS, "say \"hi\"" },
        { "missing value", HKEY_LOCAL_MACHINE, kAppPaths, "Nothing", ERROR_FILE_NOT_FOUND, "" },
        { "missing key", HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\CGS2.exe", "Path",
            ERROR_FILE_NOT_FOUND, "" },
        { "key of the other hive", HKEY_CURRENT_USER, kAppPaths, "Path", ERROR_FILE_NOT_FOUND, "" },
        { "ancestor key exists without a section", HKEY_CURRENT_USER, "Software\\Ravo Software", "x", ERROR_FILE_NOT_FOUND,
            "" },
        { "key without values", HKEY_CURRENT_USER, "Software\\Bare", nullptr, ERROR_FILE_NOT_FOUND, "" },
        { "empty value", HKEY_CURRENT_USER, "Software\\Ravo Software\\Products\\Vorlund\\System", "Empty", ERROR_SUCCESS,
            "" },
        { "hive itself", HKEY_CURRENT_USER, nullptr, nullptr, ERROR_FILE_NOT_FOUND, "" },
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.what);
        LONG error = 0;
        EXPECT_EQ(Query(row.hive, row.subKey, row.name, error), row.text);
        EXPECT_EQ(error, row.error);
    }
    // Opening a missing key leaves no handle.
    HKEY key = reinterpret_cast<HKEY>(1);
    // key starts as a value that is not null, so the null checked afterwards must come from the
    // failed call.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Nowhere", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    EXPECT_TRUE(plat::test::RegistryFaults().empty());
}

TEST_F(RegistryTest, SizeQueriesAndShortBuffers)
{
    // A text of 519 characters takes 520 bytes with its NUL and just fills the buffer below; 520
    // characters need 521, one too many.
    Write(std::string("[HKEY_CURRENT_USER\\Software\\Sizes]\n\"Fits\"=\"") + std::string(519, 'x') + "\"\n\"Over\"=\""
        + std::string(520, 'y') + "\"\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Sizes", 0, KEY_READ, &key), ERROR_SUCCESS);
    struct Row {
        char const* name;
        LONG error;
        DWORD size;
    };
    for (Row const row : { Row { "Fits", ERROR_SUCCESS, 520 }, Row { "Over", ERROR_MORE_DATA, 521 } }) {
        SCOPED_TRACE(row.name);
        DWORD needed = 0;
        DWORD type = REG_NONE;
        EXPECT_EQ(RegQueryValueExA(key, row.name, nullptr, &type, nullptr, &needed), ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(needed, row.size);
        BYTE buffer[520];
        DWORD size = sizeof buffer;
        EXPECT_EQ(RegQueryValueExA(key, row.name, nullptr, nullptr, buffer, &size), row.error);
        // After ERROR_MORE_DATA the size holds the 521 bytes needed, not the 520 offered, so a
        // caller can try again with enough room.
        EXPECT_EQ(size, row.size);
        if (row.error == ERROR_SUCCESS) {
            EXPECT_EQ(buffer[519], 0);
        }
    }
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, WritesKeepSpellingAndThePrivateMode)
{
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Ravo\\Run", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                  nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    std::string const text = "C:\\Ravo\\\"quoted\"";
    ASSERT_EQ(RegSetValueExA(key, "LaunchVLD", 0, REG_SZ, reinterpret_cast<BYTE const*>(text.c_str()),
                  static_cast<DWORD>(text.size() + 1)),
        ERROR_SUCCESS);
    // A text ends at its first NUL.
    BYTE const withNul[] = { 'a', 'b', 0, 'c', 'd' };
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, withNul, sizeof withNul), ERROR_SUCCESS);
    // The value C:\Ravo\"quoted" is stored with a backslash before each backslash and quote. The
    // five bytes of withNul are cut to ab, and the value without a name is written as @. Only the
    // key itself gets a section, not Software or Software\Ravo above it.
    EXPECT_EQ(Read(), "[HKEY_CURRENT_USER\\Software\\Ravo\\Run]\n\"LaunchVLD\"=\"C:\\\\Ravo\\\\\\\"quoted\\\"\"\n@=\"ab\"\n");
    struct stat status {};
    ASSERT_EQ(stat(m_file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);

    // A second writer's name in another case replaces the value and keeps its spelling.
    BYTE const other[] = "D:\\";
    EXPECT_EQ(RegSetValueExA(key, "launchvld", 0, REG_SZ, other, sizeof other), ERROR_SUCCESS);
    LONG error = 0;
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "software\\ravo\\run", "LAUNCHVLD", error), "D:\\");
    EXPECT_NE(Read().find("\"LaunchVLD\"=\"D:\\\\\""), std::string::npos);

    // What the file cannot hold, and what the key may not do, is refused.
    BYTE const lines[] = "one\ntwo";
    // A line break would end the value's line in the file, so the text is refused rather than
    // stored.
    EXPECT_EQ(RegSetValueExA(key, "Lines", 0, REG_SZ, lines, sizeof lines), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "Number", 0, 4, other, 4), ERROR_NOT_SUPPORTED);
    // Rights belong to the handle and not to the key: the same key is opened twice, once only for
    // reading and once only for setting, and each handle is refused what the other may do.
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ravo\\Run", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(readOnly, "LaunchVLD"), ERROR_ACCESS_DENIED);
    HKEY writeOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ravo\\Run", 0, KEY_SET_VALUE, &writeOnly), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(writeOnly, "LaunchVLD", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);

    // Deleting: once, then the value is missing; the key stays.
    EXPECT_EQ(RegDeleteValueA(writeOnly, "LAUNCHVLD"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(writeOnly, "LaunchVLD"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Ravo\\Run", "LaunchVLD", error), "");
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\RAVO", 0, nullptr, 0, KEY_READ, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    // Software\Ravo never got a section, yet it counts as existing because Software\Ravo\Run lies
    // below it.
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    for (HKEY opened : { key, readOnly, writeOnly })
        RegCloseKey(opened);
}

TEST_F(RegistryTest, ReadsTheFileAgainWhenItChanges)
{
    Write("[HKEY_CURRENT_USER\\Software\\Ravo]\n\"Path\"=\"old\"\n");
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ravo", 0, KEY_READ, &key), ERROR_SUCCESS);
    BYTE buffer[32];
    DWORD size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);

    Write("[HKEY_CURRENT_USER\\Software\\Ravo]\n\"Path\"=\"newer\"\n");
    // The call both reads and sets size. The first query left 4 in it, for old and its NUL, and
    // newer needs 6, so without this line the query would end in ERROR_MORE_DATA.
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char const*>(buffer), "newer");

    // A key that went away is told from a value that is missing.
    Write("[HKEY_CURRENT_USER\\Software\\Other]\n");
    size = sizeof buffer;
    // The handle was opened while the key existed and stays open, so the query can report that the
    // key itself went away.
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, buffer, &size), ERROR_KEY_DELETED);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ABadFileIsReportedAndNeverWrittenOver)
{
    std::string const text = "[HKEY_CURRENT_USER\\Software\\Ravo]\n"
                             "\"Good\"=\"kept\"\n"
                             "\"Bad\"=\"C:\\Ravo\"\n"
                             "\"Long\"=\""
        + std::string(9000, 'z') + "\"\n" + "\"Open\"=\"no end\n" + "\"Tail\"=\"x\" trailing\n" + "@ = \"spaced\"\n"
        + "[HKEY_CLASSES_ROOT\\.txt]\n" + "\"Lost\"=\"with its section\"\n" + "[HKEY_CURRENT_USER\\Software\\\\Empty]\n"
        + "[HKEY_CURRENT_USER\\Software\\NoEnd\n" + "[HKEY_CURRENT_USER\\Software\\Nul]\n"
        + std::string("\"Cut\"=\"ab\0cd\"\n", 14);
    Write(text);
    LONG error = 0;
    // A fault costs only what depends on it: Good, one line above the first fault, and Cut, below
    // the last, are still found. Cut ends at its NUL without a fault being noted.
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Ravo", "Good", error), "kept");
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Nul", "Cut", error), "ab");
    EXPECT_EQ(Query(HKEY_CURRENT_USER, "Software\\Ravo", "Bad", error), "");
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    auto const faults = plat::test::RegistryFaults();
    std::vector<std::string> const expected = {
        "line 3: a backslash stands before neither a backslash nor a quote",
        "line 4: the line is longer than 8192 bytes",
        "line 5: a quoted text does not end",
        "line 6: text follows the value's closing quote",
        "line 7: '=' does not follow the value's name",
        "line 8: the key is not under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE",
        "line 10: the key's path has an empty name",
        "line 11: a section's name does not end with ']'",
    };
    EXPECT_EQ(faults, expected);

    // The file keeps every line: a write would lose the ones that cannot be read.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Ravo", 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    // Opening the key for writing succeeds; the refusal comes with the change itself, and the
    // comparison after it shows that no byte moved.
    EXPECT_EQ(RegDeleteValueA(key, "Good"), ERROR_REGISTRY_CORRUPT);
    EXPECT_EQ(Read(), text);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TheDefaultFileLiesInThePrivateRuntimeFolder)
{
    // These settings name a runtime folder but no registry file, so the default place is used. The
    // test does not make the folder; finding the file in it shows that the layer did.
    TemporaryDrives drives;
    fs::path const runtime = drives.Root() / "run";
    drives.AddSetting("[runtime]");
    drives.AddSetting("dir = " + runtime.string());
    drives.Apply();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ravo", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadTestFile(runtime / "registry.txt"), "[HKEY_LOCAL_MACHINE\\Software\\Ravo]\n");

    // A runtime folder that others may write is not used.
    fs::remove_all(runtime);
    fs::create_directory(runtime);
    // chmod sets the mode exactly, whereas the mode of a new folder is narrowed by the umask.
    chmod(runtime.c_str(), 0777);
    drives.Apply();
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ravo", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
        ERROR_ACCESS_DENIED);
    EXPECT_FALSE(fs::exists(runtime / "registry.txt"));
}

TEST_F(RegistryTest, AReaderNeverSeesAHalfWrittenFile)
{
    Write("[HKEY_CURRENT_USER\\Software\\Race]\n\"Value\"=\"start\"\n");
    // 4000 characters fit the reader's 4096 bytes. The two lengths alternate, so a file caught
    // half written would give an error or a text that is none of the three allowed.
    std::string const longer(4000, 'L');
    ChildProcess writer([&](ChildProcess::Side const& side) {
        side.Ready();
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
            return 1;
        for (int i = 0; i < 300; ++i) {
            std::string const text = i % 2 == 0 ? longer : "short";
            if (RegSetValueExA(key, "Value", 0, REG_SZ, reinterpret_cast<BYTE const*>(text.c_str()),
                    static_cast<DWORD>(text.size() + 1))
                != ERROR_SUCCESS)
                return 2;
        }
        return 0;
    });
    ASSERT_TRUE(writer.WaitUntilReady());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Race", 0, KEY_READ, &key), ERROR_SUCCESS);
    int reads = 0;
    int changes = 0;
    std::string last = "start";
    for (int pass = 0; pass < 20000 && writer.Running(); ++pass) {
        char buffer[4096];
        // size is set anew in each pass because the query overwrites it with the length of the
        // value, 6 for short; the next long value would then not fit.
        DWORD size = sizeof buffer;
        ASSERT_EQ(RegQueryValueExA(key, "Value", nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size), ERROR_SUCCESS)
            << "after " << reads << " reads";
        std::string const text = buffer;
        ASSERT_TRUE(text == "start" || text == "short" || text == longer) << text.substr(0, 40);
        changes += text != last;
        last = text;
        ++reads;
    }
    RegCloseKey(key);
    EXPECT_TRUE(plat::test::RegistryFaults().empty());
    EXPECT_EQ(writer.Wait(), 0);
    // How many changes the reader sees depends on scheduling, so the number is recorded and not
    // checked.
    RecordProperty("changes seen", changes);
}

TEST_F(RegistryTest, PlatregPreparesTheRegistry)
{
    fs::path const settings = m_drives.Root() / "platform.ini";
    // platreg is a program of its own and does not share the settings applied in this process; it
    // gets them from a file named in VORLUND_PLATFORM.
    WriteTestFile(settings, m_drives.SettingsText());
    // The single quotes keep the shell from reading the backslashes in paths and keys. Both output
    // streams go to out.txt, which each run starts afresh. A run that does not exit by itself
    // gives -1, which matches no expected code.
    auto const run = [&](std::string const& arguments) {
        std::string const command = "VORLUND_PLATFORM='" + settings.string() + "' '" + VORLUND_PLATREG + "' " + arguments
            + " > '" + (m_drives.Root() / "out.txt").string() + "' 2>&1";
        int const status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("set 'HKLM\\Software\\App Paths\\CGS2.exe' Path 'C:\\Cogsuite'"), 0);
    EXPECT_EQ(run("set 'HKEY_LOCAL_MACHINE\\Software\\App Paths\\CGS2.exe' @ 'C:\\Cogsuite\\CGS2.exe'"), 0);
    LONG error = 0;
    EXPECT_EQ(Query(HKEY_LOCAL_MACHINE, "Software\\App Paths\\CGS2.exe", "path", error), "C:\\Cogsuite");
    EXPECT_EQ(run("get 'HKLM\\Software\\App Paths\\CGS2.exe'"), 0);
    EXPECT_EQ(ReadTestFile(m_drives.Root() / "out.txt"), "C:\\Cogsuite\\CGS2.exe\n");
    EXPECT_EQ(run("delete 'HKLM\\Software\\App Paths\\CGS2.exe' PATH"), 0);
    EXPECT_EQ(run("delete 'HKLM\\Software\\App Paths\\CGS2.exe' Path"), 1);
    EXPECT_EQ(ReadTestFile(m_drives.Root() / "out.txt"), "platreg: HKLM\\Software\\App Paths\\CGS2.exe Path: not found\n");
    EXPECT_EQ(run("get 'HKLM\\Software\\Missing' Path"), 1);
    EXPECT_EQ(run("create 'HKCU\\Software\\Ravo'"), 0);
    // The exit code tells the cases apart: 1 for a key or value that is missing, 2 for a hive or
    // command that platreg does not take.
    EXPECT_EQ(run("set 'HKEY_CLASSES_ROOT\\x' a b"), 2);
    EXPECT_EQ(run("frobnicate 'HKCU\\x'"), 2);
}

}
