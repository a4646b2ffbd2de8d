#include "tools/zobrtool/ArchiveCommands.h"

#include "framework/core/String.h"
#include "framework/storage/Directory.h"
#include "framework/storage/Path.h"
#include "framework/storage/Volume.h"
#include "framework/storage/ZobrStorageEngine.h"
#include "tools/zobrtool/CommandContext.h"
#include "tools/zobrtool/HostPaths.h"
#include "tools/zobrtool/TreeWalk.h"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <ostream>
#include <vector>

namespace ZobrTool {

using namespace Ravo::Omk;
namespace fs = std::filesystem;

namespace {

// The number of files and folders, and the bytes of the files, of a tree.
struct Totals {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;

    void Count(Descriptor const& entry)
    {
        if (entry.m_isDirectory) {
            ++folders;
        } else {
            ++files;
            bytes += entry.m_size;
        }
    }
    std::string Text() const
    {
        return std::to_string(files) + (files == 1 ? " file, " : " files, ") + std::to_string(folders)
            + (folders == 1 ? " folder, " : " folders, ") + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    }
};

// Parses the archive's host path and checks its extension; false after a message.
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

// Opens the existing archive of the host path and its root folder; false after a message.
bool OpenArchive(CommandContext& context, std::string const& archive, Volume& volume, Directory& root)
{
    Path path;
    if (!ArchivePath(context, archive, path))
        return false;
    if (!path.m_directory->HasFile(path.m_name)) {
        context.Fail(archive, "no such file");
        return false;
    }
    if (!volume.Open(path, false)) {
        context.Fail(archive, "does not open as an archive");
        return false;
    }
    if (!root.Open(volume)) {
        context.Fail(archive, "the archive's root folder does not open");
        return false;
    }
    return true;
}

// True when the host path lies inside the folder, by its names or through links.
bool LiesInside(fs::path const& path, fs::path const& folder)
{
    auto const inside = [](fs::path const& from, fs::path const& to) {
        fs::path const relative = from.lexically_relative(to);
        return !relative.empty() && *relative.begin() != "..";
    };
    std::error_code error;
    fs::path const realPath = fs::weakly_canonical(path, error);
    fs::path const realFolder = error ? fs::path() : fs::weakly_canonical(folder, error);
    return inside(path, folder) || (!error && inside(realPath, realFolder));
}

// Counts the entries below the host folder as the drive shows them, links to folders
// followed; false, with why, when a link leads back to a folder on its own way (the drive
// would show the loop to the length limit of its paths) or a folder cannot be listed.
bool CountHostEntries(fs::path const& folder, std::uint64_t& count, std::string& why)
{
    std::error_code error;
    std::vector<fs::path> way { fs::weakly_canonical(folder, error) };
    count = 0;
    fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, error);
    for (fs::recursive_directory_iterator const end; !error && it != end; it.increment(error)) {
        ++count;
        std::error_code ignored;
        if (!it->is_directory(ignored))
            continue;
        fs::path const real = fs::weakly_canonical(it->path(), ignored);
        way.resize(std::size_t(it.depth()) + 1);
        if (std::find(way.begin(), way.end(), real) != way.end()) {
            why = "holds a link to a folder that holds it (" + it->path().lexically_relative(folder).string()
                + "); nothing packed";
            return false;
        }
        way.push_back(real);
    }
    if (error)
        why = "the folder cannot be listed on the host (" + error.message() + ")";
    return !error;
}

}

int PackFolder(CommandContext& context, std::string const& folder, std::string const& archive)
{
    Path sourcePath;
    if (!context.StoragePath(folder, sourcePath))
        return kFailed;
    if (!sourcePath.m_directory->HasDirectory(sourcePath.m_name))
        return context.Fail(folder, "no such folder");
    Directory source;
    if (!source.Open(sourcePath, false))
        return context.Fail(folder, "the folder does not open");

    Path archivePath;
    if (!ArchivePath(context, archive, archivePath))
        return kFailed;
    if (archivePath.m_directory->Exists(archivePath.m_name))
        return context.Fail(archive, "exists already (pack makes a new archive)");
    // An archive inside the folder would be copied into itself while it grows.
    fs::path const normalFolder = HostPaths::Normal(folder);
    if (LiesInside(HostPaths::Normal(archive), normalFolder))
        return context.Fail(archive, "lies inside the folder that it would hold");

    // The drive does not show every name of the host (names outside the code page, links
    // that lead nowhere or off the drive); packing without them would lose files unseen.
    std::string why;
    std::uint64_t onHost = 0;
    if (!CountHostEntries(normalFolder, onHost, why))
        return context.Fail(folder, why);
    Totals seen;
    bool const walked = WalkTree(source, [&seen](std::string const&, int, Descriptor const& entry, Directory const&) {
        seen.Count(entry);
        return WalkStep::kDescend;
    }, why);
    if (!walked)
        return context.Fail(folder, why);
    if (onHost != seen.files + seen.folders)
        return context.Fail(folder, "holds " + std::to_string(onHost) + " entries, of which the drive shows "
                                        + std::to_string(seen.files + seen.folders)
                                        + " (names outside the code page and links that lead nowhere or off the"
                                          " drive are not shown); nothing packed");
    context.ForgetReports();

    bool packed = false;
    {
        // The archive's handles close with these objects, before a failed archive is removed.
        Volume volume;
        Directory root;
        packed = volume.Open(archivePath, true) && root.Open(volume);
        BasicList<Descriptor*> entries;
        if (packed)
            source.Enumerate("*", entries);
        for (Descriptor* entry : entries) {
            if (packed && !root.Copy(entry->m_name, source, false, false))
                packed = false;
            delete entry;
        }
        packed = packed && volume.Verify();
    }
    if (!packed) {
        if (!archivePath.m_directory->HasFile(archivePath.m_name))
            return context.Fail(archive, "the archive cannot be made");
        int const code = context.Fail(archive, "packing failed; the half-made archive is removed");
        if (!archivePath.m_directory->Delete(archivePath.m_name))
            return context.Fail(archive, "the half-made archive cannot be removed");
        return code;
    }
    context.Out() << archive << ": packed " << seen.Text() << "\n";
    return kSucceeded;
}

int ListArchive(CommandContext& context, std::string const& archive)
{
    Volume volume;
    Directory root;
    if (!OpenArchive(context, archive, volume, root))
        return kFailed;
    std::ostream& out = context.Out();
    Totals totals;
    std::string why;
    bool const walked = WalkTree(root, [&](std::string const& path, int, Descriptor const& entry, Directory const&) {
        totals.Count(entry);
        if (entry.m_isDirectory)
            out << std::setw(12) << "-" << "  " << path << "/\n";
        else
            out << std::setw(12) << entry.m_size << "  " << path << "\n";
        return WalkStep::kDescend;
    }, why);
    if (!walked)
        return context.Fail(archive, why);
    out << totals.Text() << "\n";
    return kSucceeded;
}

int ExtractArchive(CommandContext& context, std::string const& archive, std::string const& folder)
{
    Volume volume;
    Directory root;
    if (!OpenArchive(context, archive, volume, root))
        return kFailed;
    // The files are read without their checksums; a damaged archive would give wrong bytes.
    if (!volume.Verify())
        return context.Fail(archive, "the archive fails its verification (see zobrtool verify); nothing extracted");

    Path targetPath;
    if (!context.StoragePath(folder, targetPath))
        return kFailed;
    // A folder inside the archive itself would receive the entries while they are listed.
    Volume targetVolume;
    if (targetPath.m_directory->Volume(targetVolume) && targetVolume.TypedHandle() == volume.TypedHandle())
        return context.Fail(folder, "lies inside the archive");
    if (targetPath.m_directory->HasFile(targetPath.m_name))
        return context.Fail(folder, "is a file, not a folder");
    auto target = std::make_unique<Directory>();
    if (!target->Create(targetPath, true))
        return context.Fail(folder, "the folder cannot be made");
    context.ForgetReports();

    // The folders made so far on the way down: made[d] receives the entries of depth d.
    std::vector<std::unique_ptr<Directory>> made;
    made.push_back(std::move(target));
    Totals extracted;
    std::vector<std::string> kept;
    bool failed = false;
    std::string why;
    bool const walked = WalkTree(root, [&](std::string const& path, int depth, Descriptor const& entry,
                                           Directory const& parent) {
        made.resize(std::size_t(depth) + 1);
        Directory const& into = *made.back();
        if (entry.m_isDirectory) {
            if (into.HasFile(entry.m_name)) {
                kept.push_back(path);
                return WalkStep::kSkipChildren;
            }
            bool const existed = into.HasDirectory(entry.m_name);
            auto sub = std::make_unique<Directory>();
            if (!sub->Create(entry.m_name, into, true)) {
                context.Fail(folder + "/" + path, "the folder cannot be made");
                failed = true;
                return WalkStep::kSkipChildren;
            }
            made.push_back(std::move(sub));
            if (!existed)
                extracted.Count(entry);
            return WalkStep::kDescend;
        }
        if (into.Exists(entry.m_name)) {
            kept.push_back(path);
            return WalkStep::kDescend;
        }
        if (!into.Copy(entry.m_name, parent, false, false)) {
            context.Fail(folder + "/" + path, "the file cannot be extracted");
            failed = true;
            return WalkStep::kDescend;
        }
        extracted.Count(entry);
        return WalkStep::kDescend;
    }, why);
    if (!walked)
        return context.Fail(archive, why);
    for (std::string const& path : kept)
        context.Note(folder + "/" + path, "exists already and is left as it is");
    context.Out() << archive << ": extracted " << extracted.Text() << " into " << folder << "\n";
    return failed || !kept.empty() ? kFailed : kSucceeded;
}

}
