#pragma once
// A drive C shared with the programs a test starts, the recording stand-in installed on
// it under a Windows name, and the waits and records of its runs.

#include "tests/support/TemporaryDrives.h"

#include <win32/shell.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

class ProcessTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_c = m_drives.Add('C', "fixed");
        std::filesystem::create_directories(m_c / "Data");
    }

    // Copies the recording stand-in to a Windows path of drive C ("Cogsuite\\CGS2.exe"),
    // with its options ("sleep=500\nexit=7"); returns its Linux path.
    std::filesystem::path Install(std::string const& relative, std::string const& options = {})
    {
        auto path = m_c;
        for (auto const& name : Names(relative))
            path /= name;
        std::filesystem::create_directories(path.parent_path());
        std::filesystem::copy_file(VORLUND_STANDIN_RECORD, path, std::filesystem::copy_options::overwrite_existing);
        if (!options.empty())
            WriteTestFile(path.string() + ".standin", options);
        return path;
    }

    // What the stand-in at the Linux path wrote down: its lines, in order.
    static std::vector<std::string> Record(std::filesystem::path const& program)
    {
        std::vector<std::string> lines;
        auto const text = ReadTestFile(program.string() + ".record");
        std::size_t start = 0;
        while (start < text.size()) {
            auto const end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }

    // The exit code once the process has ended, STILL_ACTIVE when it runs for 20 seconds.
    static DWORD WaitForExit(HANDLE process)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        DWORD code = STILL_ACTIVE;
        while (GetExitCodeProcess(process, &code) && code == STILL_ACTIVE && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return code;
    }

    // Starts a command line with the usual start-up information; FALSE with the last error on failure.
    static BOOL Start(char const* application, std::string line, PROCESS_INFORMATION& started, char const* folder = nullptr,
        void* environment = nullptr)
    {
        STARTUPINFOA startup {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_SHOWDEFAULT;
        return CreateProcessA(application, line.empty() ? nullptr : line.data(), nullptr, nullptr, FALSE,
            NORMAL_PRIORITY_CLASS, environment, folder, &startup, &started);
    }

    static void Close(PROCESS_INFORMATION const& started)
    {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
    }

    TemporaryDrives m_drives;
    std::filesystem::path m_c;

private:
    static std::vector<std::string> Names(std::string const& relative)
    {
        std::vector<std::string> names;
        std::size_t start = 0;
        while (start <= relative.size()) {
            auto const end = relative.find('\\', start);
            names.push_back(relative.substr(start, end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return names;
    }
};
