// Processes: the program found on a drive and started with its command line, folder and
// arguments; the refusals; exit codes and the reaping of children nobody waits on.

#include "tests/platform/shell/ProcessTest.h"

#include <plat/test.h>
#include <win32/user.h>

#include <cerrno>
#include <signal.h>
#include <sys/wait.h>

namespace {

// Each test finds CGS2.exe installed on drive C, told by its options to end with exit code 7
// unless the test writes others.
class ProcessesTest : public ProcessTest {
protected:
    void SetUp() override
    {
        // The base goes first because it adds drive C and sets m_c, the root under which Install
        // builds its paths.
        ProcessTest::SetUp();
        m_cogsuite = Install("Cogsuite\\CGS2.exe", "exit=7");
        m_drives.ApplyForPrograms();
    }

    std::filesystem::path m_cogsuite;
};

// No application name is passed, so the program comes from the first word of the line and is
// looked up in the current folder.
TEST_F(ProcessesTest, StartsTheProgramOfTheCommandLineInTheCurrentFolderWithItsLineAndArguments)
{
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\cogsuite"));
    // The quotes open in the middle of a word. The recorded command line keeps them, while the
    // split arguments lose them and hold the blank, so "Robo 1.cgp" stays within one argument.
    std::string const line = "CGS2.exe program=\"C:\\Program\\Robo 1.cgp\" username=\"Anna\"";
    PROCESS_INFORMATION started {};
    ASSERT_TRUE(Start(nullptr, line, started)) << GetLastError();
    EXPECT_NE(started.hThread, nullptr);
    EXPECT_EQ(WaitForExit(started.hProcess), 7u);
    Close(started);

    std::vector<std::string> const expected = { "command line=" + line, "folder=C:\\cogsuite", "argument=CGS2.exe",
        "argument=program=C:\\Program\\Robo 1.cgp", "argument=username=Anna" };
    EXPECT_EQ(Record(m_cogsuite), expected);
    auto const starts = plat::test::ProcessStarts();
    ASSERT_EQ(starts.size(), 1u);
    // The program is reported with the spelling on disk, Cogsuite, while the folder keeps the
    // spelling given to SetCurrentDirectoryA, cogsuite.
    EXPECT_EQ(starts[0].program, "C:\\Cogsuite\\CGS2.exe");
    EXPECT_EQ(starts[0].folder, "C:\\cogsuite");
    EXPECT_EQ(starts[0].showCommand, SW_SHOWDEFAULT);
    EXPECT_EQ(starts[0].processId, started.dwProcessId);
}

TEST_F(ProcessesTest, AnApplicationNameIsNeverSplitAndTheStartFolderIsTheOneGiven)
{
    // A program where a split at the blank would lead must not be the one that runs.
    auto const planted = Install("Program.exe");
    auto const detecta = Install("Program Files\\Detecta\\detecta.exe");
    PROCESS_INFORMATION started {};
    ASSERT_TRUE(Start("C:\\Program Files\\Detecta\\detecta.exe", {}, started, "C:\\Data")) << GetLastError();
    EXPECT_EQ(WaitForExit(started.hProcess), 0u);
    Close(started);
    // Without a line of its own the program gets the application name as its command line,
    // unquoted. Its arguments are therefore split at the blank, although the name was taken whole
    // to find the program.
    std::vector<std::string> const expected = { "command line=C:\\Program Files\\Detecta\\detecta.exe", "folder=C:\\Data",
        "argument=C:\\Program", "argument=Files\\Detecta\\detecta.exe" };
    EXPECT_EQ(Record(detecta), expected);
    EXPECT_FALSE(std::filesystem::exists(planted.string() + ".record"));
}

TEST_F(ProcessesTest, RefusesWhatIsNoProgramOfADrive)
{
    // The two files fail for different reasons: notes.exe gets the execute bit below but holds
    // plain text, and locked.exe starts like a script but has no such bit.
    WriteTestFile(m_c / "Data" / "notes.exe", "plain text");
    WriteTestFile(m_c / "Data" / "locked.exe", "#!/bin/sh\n");
    std::filesystem::permissions(m_c / "Data" / "notes.exe", std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);
    // A program beside this one, or on the search path, is not found from another folder.
    Install("CGS2.exe");
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\Data"));
    // The literal adds its own zero after the written one, so the block ends in two zeros as an
    // environment block must.
    char block[] = "A=1\0";
    struct Row {
        char const* name;
        char const* application;
        char const* line;
        char const* folder;
        void* environment;
        DWORD error;
    };
    // The row "notes" reaches notes.exe and fails on its content, which shows that a name without
    // an extension is tried with .exe.
    Row const rows[] = {
        { "a missing program", nullptr, "missing.exe", nullptr, nullptr, ERROR_FILE_NOT_FOUND },
        { "a program of another folder", nullptr, "CGS2.exe x", nullptr, nullptr, ERROR_FILE_NOT_FOUND },
        { "a search for sh", nullptr, "sh -c true", nullptr, nullptr, ERROR_FILE_NOT_FOUND },
        { "a missing folder", nullptr, "C:\\Nowhere\\x.exe", nullptr, nullptr, ERROR_PATH_NOT_FOUND },
        { "a Linux path", "/bin/sh", nullptr, nullptr, nullptr, ERROR_PATH_NOT_FOUND },
        { "a folder", "C:\\Cogsuite", nullptr, nullptr, nullptr, ERROR_ACCESS_DENIED },
        { "a file without the execute bit", nullptr, "locked.exe", nullptr, nullptr, ERROR_ACCESS_DENIED },
        { "a file that is no program", nullptr, "notes", nullptr, nullptr, ERROR_BAD_EXE_FORMAT },
        { "an empty line", nullptr, "", nullptr, nullptr, ERROR_INVALID_PARAMETER },
        { "an empty program name", nullptr, "\"\" x", nullptr, nullptr, ERROR_INVALID_PARAMETER },
        { "a missing start folder", "C:\\Cogsuite\\CGS2.exe", nullptr, "C:\\Nowhere", nullptr, ERROR_DIRECTORY },
        { "an environment of its own", "C:\\Cogsuite\\CGS2.exe", nullptr, nullptr, block, ERROR_NOT_SUPPORTED },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        PROCESS_INFORMATION started {};
        // Cleared so that a code left by the row before cannot pass for this one's.
        SetLastError(ERROR_SUCCESS);
        // A std::string cannot be built from null, so a missing line travels as an empty one, and
        // Start turns that back into null for CreateProcessA. The row with an empty line thus
        // passes neither a name nor a line.
        EXPECT_FALSE(Start(row.application, row.line != nullptr ? row.line : "", started, row.folder, row.environment));
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(started.hProcess, nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(m_c / "CGS2.exe.record"));
}

TEST_F(ProcessesTest, TellsARunningProcessFromItsEndAndASignalFromAnExitCode)
{
    // A minute outlasts the 20 seconds of WaitForExit, so the process cannot end by itself within
    // the test.
    WriteTestFile(m_cogsuite.string() + ".standin", "sleep=60000\n");
    PROCESS_INFORMATION started {};
    ASSERT_TRUE(Start("C:\\Cogsuite\\CGS2.exe", {}, started));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // The process id is the Linux one, so kill can take it directly.
    ASSERT_EQ(kill(static_cast<pid_t>(started.dwProcessId), SIGTERM), 0);
    // An end by signal reads as 1, not as a shell's 128 + 15 = 143.
    EXPECT_EQ(WaitForExit(started.hProcess), 1u);
    // The code stays once the process has gone.
    ASSERT_TRUE(GetExitCodeProcess(started.hProcess, &code));
    EXPECT_EQ(code, 1u);
    // The thread handle is valid here but names no process, so it is refused as well.
    EXPECT_FALSE(GetExitCodeProcess(started.hThread, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    Close(started);
    // Close takes the structure as const and leaves the old handle value in it, which is no longer
    // accepted.
    EXPECT_FALSE(GetExitCodeProcess(started.hProcess, &code));
}

TEST_F(ProcessesTest, ThePumpReapsAProcessWhoseHandleWasClosedWhileItRan)
{
    WriteTestFile(m_cogsuite.string() + ".standin", "sleep=200\n");
    PROCESS_INFORMATION started {};
    ASSERT_TRUE(Start("C:\\Cogsuite\\CGS2.exe", {}, started));
    // The child still sleeps for 200 milliseconds, so its end comes when no handle is left to ask
    // through.
    Close(started);
    auto const pid = static_cast<pid_t>(started.dwProcessId);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    MSG message {};
    // An ended child that nobody waited for stays as a zombie, which kill still finds.
    while (kill(pid, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
        // Looking for messages is what gives the platform its chance to collect the child. Without
        // this call the zombie would stay and the loop would run to its deadline.
        PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
    // With WNOHANG a child still to be collected would give its pid or 0; -1 means that there is
    // none.
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
}

}
