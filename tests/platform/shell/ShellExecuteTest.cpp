// The shell's "open": web and mail addresses and documents reach their openers whole as
// one argument, programs start, and what has no opener or no file is refused by its code.

#include "tests/platform/shell/ProcessTest.h"

#include <plat/test.h>
#include <win32/user.h>

namespace {

// The set-up leaves the drives unapplied, because a test may first add settings that name the
// openers. Each test therefore calls ApplyForPrograms itself before it opens anything.
class ShellExecuteTest : public ProcessTest {
protected:
    void SetUp() override
    {
        ProcessTest::SetUp();
        m_opener = Install("Tools\\opener.exe");
        m_program = Install("Tools\\program.exe", "exit=3");
        // The tests give .txt an opener and .xyz none, and the name -notes.txt could be taken for
        // an option by the program that receives it.
        WriteTestFile(m_c / "Docs" / "Readme.txt", "read me");
        WriteTestFile(m_c / "Docs" / "data.xyz", "data");
        WriteTestFile(m_c / "Docs" / "-notes.txt", "notes");
    }

    // Opens the file as ExecuteControl does; the result code and the opener's arguments.
    std::pair<INT_PTR, std::vector<std::string>> Open(char const* verb, char const* file)
    {
        // Removes the record of the row before, so that the lines read below come from this run. A
        // record that does not exist yet is no error.
        std::filesystem::remove(m_opener.string() + ".record");
        SHELLEXECUTEINFOA info {};
        info.cbSize = sizeof info;
        // SEE_MASK_NOCLOSEPROCESS asks for the process handle, which then has to be closed here.
        info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = verb;
        info.lpFile = file;
        info.nShow = SW_SHOWNORMAL;
        BOOL const opened = ShellExecuteExA(&info);
        auto const result = reinterpret_cast<INT_PTR>(info.hInstApp);
        // A value above 32 in hInstApp means success, and it has to agree with the returned BOOL.
        EXPECT_EQ(opened != FALSE, result > 32);
        std::vector<std::string> arguments;
        // A refused file leaves the handle null and the arguments empty. Otherwise the opener must
        // have ended before its record is read, or lines could be missing.
        if (info.hProcess != nullptr) {
            EXPECT_EQ(WaitForExit(info.hProcess), 0u);
            CloseHandle(info.hProcess);
            for (auto const& line : Record(m_opener)) {
                // The prefix is 9 characters long, so "argument=x" gives "x". The lines for the
                // command line and the folder are passed over.
                if (line.rfind("argument=", 0) == 0)
                    arguments.push_back(line.substr(9));
            }
        }
        return { result, arguments };
    }

    std::filesystem::path m_opener;
    std::filesystem::path m_program;
};

TEST_F(ShellExecuteTest, HandsAddressesAndDocumentsWholeToTheirOpeners)
{
    m_drives.AddSetting("[shell]");
    m_drives.AddSetting("url = " + m_opener.string());
    m_drives.AddSetting(".txt = " + m_opener.string());
    // An opener set to nothing means no opener: page.htm exists, yet its row expects
    // SE_ERR_NOASSOC.
    m_drives.AddSetting(".htm =");
    m_drives.ApplyForPrograms();
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Docs"));
    auto const opener = m_opener.string();
    auto const readme = (m_c / "Docs" / "Readme.txt").string();
    WriteTestFile(m_c / "Docs" / "page.htm", "<p>");
    struct Row {
        char const* verb;
        char const* file;
        INT_PTR result;
        std::vector<std::string> arguments;
    };
    // Documents arrive as Linux paths in the spelling on disk, so readme.TXT becomes the path of
    // Readme.txt. The name -notes.txt is refused when given bare but opens by its full path, which
    // no longer begins with a dash. Addresses keep their case, blanks and quotes within one
    // argument.
    Row const rows[] = {
        { "open", "https://example.org/a b?c=\"d\"&e", 42, { opener, "https://example.org/a b?c=\"d\"&e" } },
        { nullptr, "HTTP://example.org", 42, { opener, "HTTP://example.org" } },
        { "OPEN", "mailto:anna@example.org", 42, { opener, "mailto:anna@example.org" } },
        { "open", "readme.TXT", 42, { opener, readme } },
        { "open", "C:\\Docs\\-notes.txt", 42, { opener, (m_c / "Docs" / "-notes.txt").string() } },
        { "open", "-notes.txt", SE_ERR_ACCESSDENIED, {} },
        { "open", "ftp://example.org", SE_ERR_NOASSOC, {} },
        { "open", "file:///etc/passwd", SE_ERR_NOASSOC, {} },
        { "open", "data.xyz", SE_ERR_NOASSOC, {} },
        { "open", "page.htm", SE_ERR_NOASSOC, {} },
        { "open", "C:\\Docs", SE_ERR_NOASSOC, {} },
        { "print", "Readme.txt", SE_ERR_NOASSOC, {} },
        { "open", "missing.txt", SE_ERR_FNF, {} },
        { "open", "", SE_ERR_FNF, {} },
        { "open", "C:\\Nowhere\\Readme.txt", SE_ERR_PNF, {} },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.file);
        auto const [result, arguments] = Open(row.verb, row.file);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(arguments, row.arguments);
    }
    auto const opens = plat::test::ShellOpens();
    // Refused files are recorded too, so there is one entry for each row, and the first entry
    // belongs to the first row.
    ASSERT_EQ(opens.size(), std::size(rows));
    EXPECT_EQ(opens[0].showCommand, SW_SHOWNORMAL);
    EXPECT_EQ(opens[0].opener, rows[0].arguments);
    EXPECT_FALSE(opens[0].recordedOnly);
}

TEST_F(ShellExecuteTest, StartsProgramsWithTheirParametersInTheFolderGiven)
{
    m_drives.ApplyForPrograms();
    // ShellExecuteA hands back no process handle, so this start is checked through the platform's
    // own list. The HINSTANCE is only a result code.
    HINSTANCE const result = ShellExecuteA(nullptr, "open", "C:\\Tools\\program.exe", "a \"b c\"", "C:\\Data", SW_SHOWNORMAL);
    EXPECT_GT(reinterpret_cast<INT_PTR>(result), 32);
    auto const starts = plat::test::ProcessStarts();
    ASSERT_EQ(starts.size(), 1u);
    // The parameters follow the program after one blank, with their quotes untouched.
    EXPECT_EQ(starts[0].commandLine, "C:\\Tools\\program.exe a \"b c\"");
    EXPECT_EQ(starts[0].folder, "C:\\Data");
    EXPECT_EQ(starts[0].showCommand, SW_SHOWNORMAL);

    SHELLEXECUTEINFOA info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    // The verb stays null, which also starts the program; its exit code 3 comes from the options
    // written in SetUp.
    info.lpFile = "C:\\Tools\\program.exe";
    ASSERT_TRUE(ShellExecuteExA(&info));
    ASSERT_NE(info.hProcess, nullptr);
    EXPECT_EQ(WaitForExit(info.hProcess), 3u);
    CloseHandle(info.hProcess);

    // The execute bit is set so that the refusal comes from the content, two letters that make no
    // program. The code is ERROR_BAD_FORMAT, 11, which is below the limit of 32.
    WriteTestFile(m_c / "Tools" / "broken.exe", "MZ");
    std::filesystem::permissions(m_c / "Tools" / "broken.exe", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "C:\\Tools\\broken.exe", nullptr, nullptr, SW_SHOWNORMAL)),
        static_cast<INT_PTR>(ERROR_BAD_FORMAT));
}

// No opener is set here, so both an address and a document fall to xdg-open, which is noted down
// but not started.
TEST_F(ShellExecuteTest, HeadlessTheDefaultOpenerIsOnlyRecorded)
{
    m_drives.ApplyForPrograms();
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Docs"));
    struct Row {
        char const* file;
        std::vector<std::string> opener;
    };
    Row const rows[] = {
        { "https://example.org/", { "xdg-open", "https://example.org/" } },
        { "Readme.txt", { "xdg-open", (m_c / "Docs" / "Readme.txt").string() } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.file);
        SHELLEXECUTEINFOA info {};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpFile = row.file;
        EXPECT_TRUE(ShellExecuteExA(&info));
        // The call succeeds without a process, so a caller has to test the handle before waiting
        // on it.
        EXPECT_EQ(info.hProcess, nullptr);
        auto const opens = plat::test::ShellOpens();
        ASSERT_FALSE(opens.empty());
        // The list grows from row to row, so the last entry is the one for this row.
        EXPECT_TRUE(opens.back().recordedOnly);
        EXPECT_EQ(opens.back().opener, row.opener);
    }
    EXPECT_TRUE(plat::test::ProcessStarts().empty());
}

TEST_F(ShellExecuteTest, ReportsFailuresThroughTheRecordAndTheLastError)
{
    m_drives.ApplyForPrograms();
    SHELLEXECUTEINFOA info {};
    // A size one byte short is refused before the file matters, although the address itself would
    // be acceptable.
    info.cbSize = sizeof info - 1;
    info.lpFile = "https://example.org/";
    EXPECT_FALSE(ShellExecuteExA(&info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    info.cbSize = sizeof info;
    info.lpFile = "C:\\Docs\\data.xyz";
    EXPECT_FALSE(ShellExecuteExA(&info));
    // One failure is told in two sets of codes: ERROR_NO_ASSOCIATION as the last error and
    // SE_ERR_NOASSOC in hInstApp.
    EXPECT_EQ(GetLastError(), ERROR_NO_ASSOCIATION);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(info.hInstApp), SE_ERR_NOASSOC);
    EXPECT_EQ(reinterpret_cast<INT_PTR>(ShellExecuteA(nullptr, "open", "C:\\Docs\\gone.txt", nullptr, nullptr, SW_SHOWNORMAL)),
        SE_ERR_FNF);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}
