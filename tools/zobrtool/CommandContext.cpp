/*
 * Gives the commands one way to reach host files and to report trouble. A host path is turned into
 * a storage path first, then checked, then opened, and a step that fails writes its message before
 * returning false or null. Messages carry the name given to SetCommand, so that has to be set
 * before a command runs.
 */
#include "tools/zobrtool/CommandContext.h"

#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"
#include "tools/zobrtool/HostPaths.h"
#include "tools/zobrtool/ToolServices.h"

#include <ostream>

namespace ZobrTool {

using namespace Ravo::Omk;

CommandContext::CommandContext(ToolServices& services, HostPaths const& paths, std::ostream& out,
                               std::ostream& error)
    : m_services(services)
    , m_paths(paths)
    , m_out(out)
    , m_error(error)
{
}

// Returning kFailed lets a command end with "return context.Fail(...)".
int CommandContext::Fail(std::string const& subject, std::string const& text)
{
    m_error << "zobrtool: " << m_command << ": " << subject << ": " << text << "\n";
    m_services.WriteReports(m_error);
    return kFailed;
}

void CommandContext::Note(std::string const& subject, std::string const& text)
{
    m_error << "zobrtool: " << m_command << ": " << subject << ": " << text << "\n";
}

void CommandContext::ForgetReports()
{
    m_services.TakeReports();
}

bool CommandContext::StoragePath(std::string const& hostPath, Path& path)
{
    std::string why;
    if (m_paths.ToStoragePath(hostPath, path, why))
        return true;
    Fail(hostPath, why);
    return false;
}

std::unique_ptr<File> CommandContext::OpenForReading(std::string const& hostPath)
{
    Path path;
    if (!StoragePath(hostPath, path))
        return nullptr;
    // Checked before opening so that a folder, a missing file and a file that refuses to open each
    // get their own message.
    if (!path.m_directory->HasFile(path.m_name)) {
        Fail(hostPath, path.m_directory->HasDirectory(path.m_name) ? "is a folder, not a file" : "no such file");
        return nullptr;
    }
    auto file = std::make_unique<File>();
    // Reading without writing, shared with other readers but not with writers.
    if (!file->Open(path, AccessStyle(true, false, true, false), false)) {
        Fail(hostPath, "cannot be opened for reading");
        return nullptr;
    }
    return file;
}

}
