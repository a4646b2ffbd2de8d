// Named mutexes between processes: held while a process holds them, free when it dies.

#include "tests/support/ChildProcess.h"
#include "tests/support/TemporaryDrives.h"

#include <plat/test.h>
#include <win32/kernel.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <csignal>
#include <set>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class NamedMutexTest : public testing::Test {
protected:
    // The settings count from Apply on, so it comes last. A runtime folder below the temporary
    // root keeps the names of this test apart from those of other programs. The folder is not
    // created here, which lets a test prepare it with its own mode.
    void SetUp() override
    {
        m_runtime = m_drives.Root() / "run";
        m_drives.AddSetting("[runtime]");
        m_drives.AddSetting("dir = " + m_runtime.string());
        m_drives.Apply();
    }

    // Creates the mutex and closes the handle again; the last error of the creation.
    static DWORD Probe(char const* name)
    {
        HANDLE const mutex = CreateMutexA(nullptr, TRUE, name);
        // The error is read before CloseHandle can change it. A name already in use still gives a
        // handle, so ERROR_ALREADY_EXISTS comes with a mutex that has to be closed. A failure that
        // set no error becomes ~0u and cannot pass for success.
        DWORD const error = GetLastError();
        if (mutex == nullptr)
            return error == ERROR_SUCCESS ? ~0u : error;
        CloseHandle(mutex);
        return error;
    }

    TemporaryDrives m_drives;
    fs::path m_runtime;
};

TEST_F(NamedMutexTest, ANameExistsWhileThisProcessHoldsIt)
{
    HANDLE const first = CreateMutexA(nullptr, TRUE, "Vorlund Mutex");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE const second = CreateMutexA(nullptr, TRUE, "Vorlund Mutex");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Names compare with their case.
    EXPECT_EQ(Probe("vorlund mutex"), ERROR_SUCCESS);
    // The name belongs to the open handles together: after the first is closed the second still
    // holds it, and closing that one frees it.
    EXPECT_TRUE(CloseHandle(first));
    EXPECT_EQ(Probe("Vorlund Mutex"), ERROR_ALREADY_EXISTS);
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_EQ(Probe("Vorlund Mutex"), ERROR_SUCCESS);
    // Unnamed mutexes share nothing.
    EXPECT_EQ(Probe(nullptr), ERROR_SUCCESS);
    EXPECT_EQ(Probe(nullptr), ERROR_SUCCESS);
}

TEST_F(NamedMutexTest, AnotherProcessHoldsTheNameUntilItIsKilled)
{
    ChildProcess holder([](ChildProcess::Side const& side) {
        // The child says it is ready after it has the mutex. If it fails, it ends without that
        // word and the parent's WaitUntilReady does not succeed.
        if (CreateMutexA(nullptr, TRUE, "LaunchVLD Mutex") == nullptr || GetLastError() != ERROR_SUCCESS)
            return 1;
        side.Ready();
        side.WaitForParent();
        return 0;
    });
    ASSERT_TRUE(holder.WaitUntilReady());
    EXPECT_EQ(Probe("LaunchVLD Mutex"), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Probe("Other Mutex"), ERROR_SUCCESS);
    // A killed process closes no handles itself, so the name must come free through its end.
    // Waiting for it first makes sure that it has ended before the probe.
    holder.Kill();
    EXPECT_EQ(holder.Wait(), 128 + SIGKILL);
    EXPECT_EQ(Probe("LaunchVLD Mutex"), ERROR_SUCCESS);
}

TEST_F(NamedMutexTest, NamesStayInTheMutexFolder)
{
    for (char const* name : { "..", "../escape", "Global\\Vorlund", "a/b", "%41" }) {
        SCOPED_TRACE(name);
        HANDLE const mutex = CreateMutexA(nullptr, TRUE, name);
        ASSERT_NE(mutex, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
        CloseHandle(mutex);
    }
    EXPECT_FALSE(fs::exists(m_runtime / "escape"));
    std::set<std::string> names;
    // The files are still there after the handles were closed, so their names can be listed.
    for (auto const& entry : fs::directory_iterator(m_runtime / "mutex"))
        names.insert(entry.path().filename().string());
    // Dots, slashes and backslashes are written as percent codes, which keeps a name from leading
    // out of the folder. The percent sign is coded as well, so "%41" becomes "%2541" and cannot
    // meet a name that was coded.
    EXPECT_EQ(names, (std::set<std::string> { "%2E%2E", "%2E%2E%2Fescape", "Global%5CVorlund", "a%2Fb", "%2541" }));
    EXPECT_EQ(Probe(std::string(MAX_PATH, 'm').c_str()), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(NamedMutexTest, ARuntimeFolderOthersMayWriteIsRefused)
{
    struct Row {
        char const* what;
        mode_t mode;
    };
    fs::create_directory(m_runtime);
    for (Row const row : { Row { "writable by all", 0777 }, Row { "writable by the group", 0770 } }) {
        SCOPED_TRACE(row.what);
        // chmod sets the mode exactly, without the process's umask taking bits away.
        chmod(m_runtime.c_str(), row.mode);
        EXPECT_EQ(Probe("Vorlund Mutex"), ERROR_ACCESS_DENIED);
    }
    // The outer folder is private again before the inner one is opened up, so the next refusal can
    // come from the inner folder alone.
    chmod(m_runtime.c_str(), 0700);
    // The mutex folder itself is checked as well.
    fs::create_directory(m_runtime / "mutex");
    chmod((m_runtime / "mutex").c_str(), 0777);
    EXPECT_EQ(Probe("Vorlund Mutex"), ERROR_ACCESS_DENIED);
    chmod((m_runtime / "mutex").c_str(), 0700);
    EXPECT_EQ(Probe("Vorlund Mutex"), ERROR_SUCCESS);
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs a privileged run";
    // The mode is still 0700 here, so the owner is the one thing that is wrong.
    ASSERT_EQ(chown((m_runtime / "mutex").c_str(), 65534, 65534), 0);
    // A folder found private stays so for the program: only a program started since sees
    // the change, which no other user could have made.
    m_drives.Apply();
    EXPECT_EQ(Probe("Vorlund Mutex"), ERROR_ACCESS_DENIED);
}

}
