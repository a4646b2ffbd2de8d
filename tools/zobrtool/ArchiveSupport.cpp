/*
 * Shared steps for commands that work on archives: checking the name, opening, and adding up
 * entries. Opening goes from file to volume to root folder, each layer resting on the one before,
 * and stops at the first that fails. The failing step has then already written its message, so
 * callers only need to return.
 */
#include "tools/zobrtool/ArchiveSupport.h"

#include "framework/storage/MonolithStorageEngine.h"
#include "framework/storage/Path.h"
#include "framework/storage/ZobrStorageEngine.h"
#include "tools/zobrtool/CommandContext.h"
#include "tools/zobrtool/ToolServices.h"

namespace ZobrTool {

using namespace Ravo::Omk;

void Totals::Count(Descriptor const& entry)
{
    if (entry.m_isDirectory) {
        ++folders;
    } else {
        ++files;
        bytes += entry.m_size;
    }
}

std::string Totals::Text() const
{
    // Only a count of exactly 1 takes the singular: "1 file, 0 folders, 1 byte".
    return std::to_string(files) + (files == 1 ? " file, " : " files, ") + std::to_string(folders)
        + (folders == 1 ? " folder, " : " folders, ") + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
}

bool ArchivePath(CommandContext& context, std::string const& archive, Path& path)
{
    if (!context.StoragePath(archive, path))
        return false;
    if (!ZobrStorageEngine::HasContainerExtension(path.m_name)) {
        context.Fail(archive, "the name of an archive ends in \".zob\"");
        return false;
    }
    return true;
}

bool OpenArchive(CommandContext& context, std::string const& archive, OpenedArchive& opened)
{
    // Used for the check of the name only; OpenForReading parses the host path again.
    Path path;
    if (!ArchivePath(context, archive, path))
        return false;
    opened.file = context.OpenForReading(archive);
    if (!opened.file)
        return false;
    if (!opened.volume.Open(*opened.file)) {
        // Asked before Fail, which writes the reports out. A damaged tree gets its own message, as
        // the file is then an archive after all.
        bool const damagedTree = context.Services().Reported(MonolithStorageEngineError::kTreeDamaged);
        context.Fail(archive, damagedTree ? "the archive's tree of names and sizes is damaged (its checksum does not "
                                            "match; see zobrtool verify)"
                                          : "does not open as an archive");
        return false;
    }
    if (!opened.root.Open(opened.volume)) {
        context.Fail(archive, "the archive's root folder does not open");
        return false;
    }
    return true;
}

}
