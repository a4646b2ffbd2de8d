#include "tools/zobrtool/ArchiveCommands.h"

#include "framework/core/String.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/FileZobrStore.h"
#include "framework/storage/MonolithArchiveWriter.h"
#include "framework/storage/Path.h"
#include "tools/zobrtool/ArchiveSupport.h"
#include "tools/zobrtool/CommandContext.h"
#include "tools/zobrtool/EntryNames.h"
#include "tools/zobrtool/HostPaths.h"
#include "tools/zobrtool/Interruption.h"
#include "tools/zobrtool/TreeWalk.h"

#include <plat/codepage.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>
#include <vector>

namespace ZobrTool {

using namespace Ravo::Omk;
namespace fs = std::filesystem;

namespace {

// An archive's files are found by 32-bit offsets and copied in transfers of 32-bit lengths.
constexpr std::uint64_t kLargestFile = (std::uint64_t(1) << 32) - 1;

bool IsInside(fs::path const& path, fs::path const& folder)
{
    fs::path const relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// True when the host path lies inside the folder, by its names or through links.
bool LiesInside(fs::path const& path, fs::path const& folder)
{
    std::error_code error;
    fs::path const realPath = fs::weakly_canonical(path, error);
    fs::path const realFolder = error ? fs::path() : fs::weakly_canonical(folder, error);
    return IsInside(path, folder) || (!error && IsInside(realPath, realFolder));
}

// Lists the entries below the host folder (their paths below it, each folder before its
// entries), links to folders followed; false, with why, for a link that leads nowhere or out of the folder (packing
// would copy what lies outside, or lose the entry unseen), for a link back to a folder on
// its own way (the drive would show the loop to the length limit of its paths), or when a
// folder cannot be listed.
bool ScanHostFolder(fs::path const& folder, std::vector<std::string>& entries, std::string& why)
{
    std::error_code error;
    fs::path const realFolder = fs::weakly_canonical(folder, error);
    std::vector<fs::path> way { realFolder };
    entries.clear();
    fs::recursive_directory_iterator it(folder, fs::directory_options::follow_directory_symlink, error);
    for (fs::recursive_directory_iterator const end; !error && it != end; it.increment(error)) {
        entries.push_back(it->path().lexically_relative(folder).string());
        std::string const name = PrintableHostName(entries.back());
        std::error_code ignored;
        if (it->is_symlink(ignored)) {
            fs::path const target = fs::canonical(it->path(), ignored);
            if (ignored) {
                why = "holds a link that leads nowhere (" + name + "); nothing packed";
                return false;
            }
            if (target != realFolder && !IsInside(target, realFolder)) {
                why = "holds a link that leads out of the folder (" + name + " -> " + Printable(target.string())
                    + "); nothing packed";
                return false;
            }
        }
        if (!it->is_directory(ignored))
            continue;
        fs::path const real = fs::weakly_canonical(it->path(), ignored);
        way.resize(std::size_t(it.depth()) + 1);
        if (std::find(way.begin(), way.end(), real) != way.end()) {
            why = "holds a link to a folder that holds it (" + name + "); nothing packed";
            return false;
        }
        way.push_back(real);
    }
    if (error)
        why = "the folder cannot be listed on the host (" + error.message() + ")";
    return !error;
}

// Makes a new file beside the archive to build it in, under a name that no entry has.
std::unique_ptr<File> CreateWorkFile(Path const& archivePath, std::string& name)
{
    std::string const base = std::string(".") + archivePath.m_name.CStr() + ".packing";
    for (int attempt = 1; attempt < 100; ++attempt) {
        name = attempt == 1 ? base : base + std::to_string(attempt);
        if (archivePath.m_directory->Exists(name.c_str()))
            continue;
        auto file = std::make_unique<File>();
        if (file->Create(name.c_str(), *archivePath.m_directory, AccessStyle(true, true, false, false), false))
            return file;
    }
    return nullptr;
}

// Copies the file's bytes into the archive; false, with why, when it cannot be read whole.
bool PackFile(MonolithArchiveWriter& writer, Descriptor const& entry, Directory const& parent, std::string& why)
{
    File file;
    if (!file.Open(entry.m_name, parent, AccessStyle(true, false, true, false), false)) {
        why = "cannot be opened for reading";
        return false;
    }
    if (!writer.BeginFile(entry.m_name)) {
        why = "cannot be written into the archive";
        return false;
    }
    std::vector<std::uint8_t> block(std::min<std::uint64_t>(kCopyBlock, std::max<std::uint64_t>(entry.m_size, 1)));
    std::uint64_t total = 0;
    for (;;) {
        if (Interruption::Came()) {
            why = "interrupted";
            return false;
        }
        AccessStatus* status = file.Read(block.size(), block.data());
        std::uint64_t const count = status ? status->m_length : 0;
        if (status)
            status->Release();
        if (count == 0)
            break;
        total += count;
        if (total > kLargestFile) {
            why = "has grown to 4 GiB or more, more than an archive holds";
            return false;
        }
        if (!writer.WriteFileData(block.data(), count)) {
            why = "cannot be written into the archive";
            return false;
        }
    }
    if (total != file.Size()) {
        why = "cannot be read whole (" + std::to_string(total) + " of " + std::to_string(file.Size()) + " bytes)";
        return false;
    }
    if (!writer.EndFile()) {
        why = "cannot be written into the archive";
        return false;
    }
    return true;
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

    // The drive does not show every name of the host (names outside the code page, names
    // with a backslash); packing without them would lose files unseen.
    std::string why;
    std::vector<std::string> onHost;
    if (!ScanHostFolder(normalFolder, onHost, why))
        return context.Fail(folder, why);
    Totals seen;
    std::set<std::string> shown;
    std::string tooLarge;
    bool const walked = WalkTree(source, [&](std::string const& path, int, Descriptor const& entry, Directory const&) {
        seen.Count(entry);
        shown.insert(plat::AnsiToUtf8(path));
        if (!entry.m_isDirectory && entry.m_size > kLargestFile) {
            tooLarge = path;
            return WalkStep::kStop;
        }
        return WalkStep::kDescend;
    }, why);
    if (!tooLarge.empty())
        return context.Fail(folder + "/" + Printable(tooLarge),
                            "is 4 GiB or larger, more than an archive holds; nothing packed");
    if (!walked)
        return context.Fail(folder, why);
    for (std::string const& entry : onHost) {
        if (!shown.count(entry))
            return context.Fail(folder + "/" + PrintableHostName(entry),
                                "the drive does not show this name (a byte outside the code page, or a backslash); "
                                "nothing packed");
    }
    if (onHost.size() != seen.files + seen.folders)
        return context.Fail(folder, "holds " + std::to_string(onHost.size()) + " entries, of which the drive shows "
                                        + std::to_string(seen.files + seen.folders) + "; nothing packed");
    context.ForgetReports();

    // The archive is built under a name of its own and takes its name only when complete.
    Interruption interruption;
    std::string workName;
    std::unique_ptr<File> work = CreateWorkFile(archivePath, workName);
    if (!work)
        return context.Fail(archive, "the archive cannot be made");
    auto store = std::make_unique<FileZobrStore>(std::move(work));
    MonolithArchiveWriter writer(*store);
    std::string failedEntry;
    std::string failure;
    int openFolders = 0;
    bool packed = writer.Begin();
    packed = packed && WalkTree(source, [&](std::string const& path, int depth, Descriptor const& entry,
                                            Directory const& parent) {
        for (; openFolders > depth; --openFolders) {
            if (!writer.EndFolder())
                return WalkStep::kStop;
        }
        bool added = false;
        if (Interruption::Came())
            failure = "interrupted";
        else if (!entry.m_isDirectory)
            added = PackFile(writer, entry, parent, failure);
        else if (!(added = writer.BeginFolder(entry.m_name)))
            failure = "cannot be written into the archive";
        else
            ++openFolders;
        if (added)
            return WalkStep::kDescend;
        failedEntry = path;
        return WalkStep::kStop;
    }, why);
    packed = packed && writer.Finish() && store->StorageFile().Name(archivePath.m_name);
    store.reset();

    if (!packed) {
        if (!failedEntry.empty())
            context.Note(folder + "/" + Printable(failedEntry), failure);
        int const code = context.Fail(archive, Interruption::Came()
                                                   ? "interrupted; the half-made archive is removed"
                                                   : "packing failed; the half-made archive is removed");
        if (!archivePath.m_directory->Delete(workName.c_str()))
            context.Fail(workName, "the half-made archive cannot be removed");
        interruption.Finish();
        return code;
    }
    context.Out() << Printable(archive) << ": packed " << seen.Text() << "\n";
    return kSucceeded;
}

}
