#include "tools/zobrtool/ArchiveCommands.h"

#include "framework/core/String.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/CRC32.h"
#include "framework/storage/MonolithFileChunk.h"
#include "framework/storage/MonolithFileHandle.h"
#include "framework/storage/Path.h"
#include "tools/zobrtool/ArchiveSupport.h"
#include "tools/zobrtool/CommandContext.h"
#include "tools/zobrtool/EntryNames.h"
#include "tools/zobrtool/HostPaths.h"
#include "tools/zobrtool/Interruption.h"
#include "tools/zobrtool/TreeWalk.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace ZobrTool {

using namespace Ravo::Omk;
namespace fs = std::filesystem;

namespace {

// An entry that was not extracted, and why.
struct Refusal {
    std::string path;
    std::string why;
};

// A folder of the target receiving the entries of one archive folder: its names as the
// archive gave them to the entries made there, so that a second entry whose name the drive
// takes for the same one is told from an entry that was there before.
struct Receiver {
    std::unique_ptr<Directory> folder;
    std::set<std::string> made;
};

// The name on the drive of the entry that the name finds in the folder (the drive finds
// names without regard to case), or the name itself when the listing does not show it.
std::string NameOnDrive(Directory const& folder, std::string const& name)
{
    BasicList<Descriptor*> listed;
    folder.Enumerate(name.c_str(), listed);
    std::string found = name;
    bool taken = false;
    for (Descriptor* entry : listed) {
        if (!taken)
            found = entry->m_name.CStr();
        taken = true;
        delete entry;
    }
    return found;
}

// The first component of the path below the host folder that is a symbolic link, or empty.
std::string LinkOnTheWay(fs::path const& folder, std::string const& path)
{
    fs::path at = folder;
    std::string below;
    for (fs::path const& name : fs::path(path)) {
        at /= name;
        if (!below.empty())
            below += '/';
        below += name.string();
        std::error_code error;
        if (fs::is_symlink(fs::symlink_status(at, error)))
            return below;
    }
    return {};
}

// Copies the archive's file into the folder under a name of its own, and gives it its name
// only once its bytes are complete and match the archive's checksum; false, with why and
// nothing left behind, otherwise.
bool ExtractFile(Descriptor const& entry, Directory const& parent, Directory const& into, std::string& why)
{
    File source;
    if (!source.Open(entry.m_name, parent, AccessStyle(true, false, true, false), false)) {
        why = "cannot be opened in the archive";
        return false;
    }
    auto const* handle = dynamic_cast<MonolithFileHandle*>(source.TypedHandle());
    if (!handle || !handle->Chunk()) {
        why = "is no file of the archive";
        return false;
    }
    std::uint32_t const stored = handle->Chunk()->Crc();

    std::string const base = std::string(".") + entry.m_name.CStr() + ".extracting";
    std::string workName;
    auto work = std::make_unique<File>();
    for (int attempt = 1; !work->IsOpen() && attempt < 100; ++attempt) {
        workName = attempt == 1 ? base : base + std::to_string(attempt);
        if (!into.Exists(workName.c_str()))
            work->Create(workName.c_str(), into, AccessStyle(true, true, false, false), false);
    }
    if (!work->IsOpen()) {
        why = "the file cannot be made";
        return false;
    }

    CRC32 crc;
    std::uint64_t total = 0;
    std::vector<std::uint8_t> block(std::min<std::uint64_t>(kCopyBlock, std::max<std::uint64_t>(entry.m_size, 1)));
    bool written = true;
    while (written && total < entry.m_size && !Interruption::Came()) {
        AccessStatus* status = source.Read(std::min<std::uint64_t>(block.size(), entry.m_size - total), block.data());
        std::uint64_t const count = status ? status->m_length : 0;
        if (status)
            status->Release();
        if (count == 0)
            break;
        crc.Update(block.data(), count);
        AccessStatus* put = work->Write(count, block.data());
        written = put && put->IsComplete() && put->m_length == count;
        if (put)
            put->Release();
        total += count;
    }
    if (Interruption::Came())
        why = "interrupted; the partial file is removed";
    else if (!written)
        why = "cannot be written (is the disk full?)";
    else if (total != entry.m_size)
        why = "the archive holds " + std::to_string(total) + " of its " + std::to_string(entry.m_size) + " bytes";
    else if (crc.Value() != stored)
        why = "its bytes do not match the archive's checksum";
    else if (!work->Name(entry.m_name))
        why = "cannot take its name in the folder";
    else
        return true;
    work.reset();
    into.Delete(workName.c_str());
    return false;
}

}

int ExtractArchive(CommandContext& context, std::string const& archive, std::string const& folder)
{
    OpenedArchive opened;
    if (!OpenArchive(context, archive, opened))
        return kFailed;
    // The files are read without their checksums; a damaged archive would give wrong bytes.
    if (!opened.volume.Verify())
        return context.Fail(archive, "the archive fails its verification (see zobrtool verify); nothing extracted");

    Path targetPath;
    if (!context.StoragePath(folder, targetPath))
        return kFailed;
    // A folder inside the archive itself would receive the entries while they are listed.
    Volume targetVolume;
    if (targetPath.m_directory->Volume(targetVolume) && targetVolume.TypedHandle() == opened.volume.TypedHandle())
        return context.Fail(folder, "lies inside the archive");
    if (targetPath.m_directory->HasFile(targetPath.m_name))
        return context.Fail(folder, "is a file, not a folder");
    auto target = std::make_unique<Directory>();
    if (!target->Create(targetPath, true))
        return context.Fail(folder, "the folder cannot be made");
    context.ForgetReports();
    fs::path const hostTarget = HostPaths::Normal(folder);

    // A signal ends the run after the file being copied is removed.
    Interruption interruption;
    // receivers[d] receives the entries of depth d.
    std::vector<Receiver> receivers(1);
    receivers.front().folder = std::move(target);
    Totals extracted;
    std::vector<Refusal> refused;
    std::string why;
    bool const walked = WalkTree(opened.root, [&](std::string const& path, int depth, Descriptor const& entry,
                                                  Directory const& parent) {
        receivers.resize(std::size_t(depth) + 1);
        if (Interruption::Came())
            return WalkStep::kStop;
        Receiver& receiver = receivers.back();
        Directory const& into = *receiver.folder;
        std::string const name = entry.m_name.CStr();
        WalkStep const skip = entry.m_isDirectory ? WalkStep::kSkipChildren : WalkStep::kDescend;
        auto const refuse = [&](std::string const& reason) {
            refused.push_back({ path + (entry.m_isDirectory ? "/" : ""), reason });
            if (!entry.m_isDirectory)
                return skip;
            // The entries of a folder that is not extracted are not either.
            Directory inside;
            std::string ignored;
            if (inside.Open(entry.m_name, parent, false)) {
                WalkTree(inside, [&](std::string const& below, int, Descriptor const& child, Directory const&) {
                    refused.push_back({ path + "/" + below + (child.m_isDirectory ? "/" : ""),
                                        "lies in a folder that is not extracted" });
                    return WalkStep::kDescend;
                }, ignored);
            }
            return skip;
        };

        if (!IsDriveName(name))
            return refuse("the name cannot be a name on the drive");
        if (std::string const link = LinkOnTheWay(hostTarget, path); !link.empty())
            return refuse("the folder holds a link at " + Printable(link) + ", which extract does not follow");
        if (into.Exists(entry.m_name)) {
            std::string const onDrive = NameOnDrive(into, name);
            if (receiver.made.count(onDrive))
                return refuse("takes the place of " + Printable(onDrive)
                              + " extracted before it (names on the drive do not tell case apart)");
            if (!entry.m_isDirectory || !into.HasDirectory(entry.m_name))
                return refuse("exists already and is left as it is");
        }
        if (entry.m_isDirectory) {
            bool const existed = into.HasDirectory(entry.m_name);
            Receiver sub;
            sub.folder = std::make_unique<Directory>();
            if (!sub.folder->Create(entry.m_name, into, true))
                return refuse("the folder cannot be made");
            receiver.made.insert(NameOnDrive(into, name));
            receivers.push_back(std::move(sub));
            if (!existed)
                extracted.Count(entry);
            return WalkStep::kDescend;
        }
        std::string failure;
        if (!ExtractFile(entry, parent, into, failure))
            return refuse(failure);
        receiver.made.insert(name);
        extracted.Count(entry);
        return WalkStep::kDescend;
    }, why);
    context.ForgetReports();
    for (Refusal const& refusal : refused)
        context.Note(Printable(folder + "/" + refusal.path), refusal.why);
    if (Interruption::Came()) {
        int const code = context.Fail(Printable(archive), "interrupted");
        interruption.Finish();
        return code;
    }
    if (!walked)
        return context.Fail(Printable(archive), why);
    context.Out() << Printable(archive) << ": extracted " << extracted.Text() << " into " << Printable(folder) << "\n";
    if (refused.empty())
        return kSucceeded;
    return context.Fail(Printable(archive), std::to_string(refused.size())
                                                + (refused.size() == 1 ? " entry" : " entries") + " not extracted");
}

}
