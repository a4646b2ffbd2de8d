#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace Ravo::Omk {
class File;
class Path;
}

namespace ZobrTool {

class HostPaths;
class ToolServices;

// The exit codes of the tool.
inline constexpr int kSucceeded = 0;
inline constexpr int kFailed = 1;
inline constexpr int kWrongUsage = 2;

// What every command works with: the framework's services, the host paths, and the streams
// for its output and its error messages.
class CommandContext {
public:
    CommandContext(ToolServices& services, HostPaths const& paths, std::ostream& out, std::ostream& error);

    // Writes "zobrtool: <command>: <subject>: <text>" and the framework's reports since the
    // last one; returns kFailed.
    int Fail(std::string const& subject, std::string const& text);
    // Writes the message without the reports and forgets them.
    void Note(std::string const& subject, std::string const& text);
    // Forgets the framework's reports made so far.
    void ForgetReports();

    // Parses the host path; false after a message naming it.
    bool StoragePath(std::string const& hostPath, Ravo::Omk::Path& path);
    // Opens the host path's file for reading (others may read it too); null after a message.
    std::unique_ptr<Ravo::Omk::File> OpenForReading(std::string const& hostPath);

    // The command's name, for the messages.
    void SetCommand(std::string const& command) { m_command = command; }

    // The framework's services, and the stream of the command's output.
    ToolServices& Services() { return m_services; }
    std::ostream& Out() { return m_out; }

private:
    ToolServices& m_services;
    HostPaths const& m_paths;
    std::ostream& m_out;
    std::ostream& m_error;
    std::string m_command;
};

}
