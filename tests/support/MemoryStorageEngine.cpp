/*
 * Serves volumes, directories and files from a tree of MemoryNode objects instead of a disk.
 * Requests come as search criteria: MatchSearchCriterion answers whether this engine is the one to
 * ask, and NewHandle makes the handle, with EntryFor finding or making the node for directories
 * and files. Folders and handles share nodes through shared_ptr, so handles on one file see each
 * other's writes, and a removed entry lives on until its last handle goes. Handles report their
 * making, destruction and transfers to the engine, which therefore has to outlive them.
 */
#include "tests/support/MemoryStorageEngine.h"

#include "framework/core/Error.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/File.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/VolumeHandle.h"

#include <algorithm>
#include <cstring>

namespace Ravo::Omk {

namespace {

String const kArchiveExtension(".zob");

// Compares bytes exactly, so "A.ZOB" does not end in ".zob". The length test comes first, because
// a shorter text would make memcmp start before its first character.
bool EndsWith(String const& text, String const& end)
{
    return text.Length() >= end.Length()
        && std::memcmp(text.CStr() + text.Length() - end.Length(), end.CStr(), end.Length()) == 0;
}

// The archive file's name for a volume name: the name itself when it ends in ".zob".
String ArchiveFileName(String const& name)
{
    // Both "maps" and "maps.zob" give "maps.zob", so callers may pass either form.
    return EndsWith(name, kArchiveExtension) ? name : name + kArchiveExtension;
}

// '*' matches any run of characters, '?' any one; everything else matches itself.
bool Matches(char const* pattern, char const* text)
{
    // A used-up pattern matches only a used-up text; "ab" does not match "abc".
    if (*pattern == '\0')
        return *text == '\0';
    // Tries the empty run first, then lets the star swallow one character and stays on it. For
    // "a*c" and "abbc" the star takes "bb" before 'c' fits. The check for the end of the text
    // stops the recursion.
    if (*pattern == '*')
        return Matches(pattern + 1, text) || (*text != '\0' && Matches(pattern, text + 1));
    // Without this test '?' would match the terminator and the next step would read past the text.
    if (*text == '\0')
        return false;
    return (*pattern == '?' || *pattern == *text) && Matches(pattern + 1, text + 1);
}

// Handle destructors reach the engine through this, so the engine must still exist when a handle
// is destroyed. The handle itself must not be null.
MemoryStorageEngine* MemoryEngineOf(ResourceHandle const* handle)
{
    return dynamic_cast<MemoryStorageEngine*>(handle->Engine());
}

// A drive or an opened archive. Both have a root node from which directory handles start; only an
// archive has m_archive open, and that is how the methods tell the two apart.
class MemoryVolumeHandle : public VolumeHandle {
public:
    MemoryVolumeHandle(MemoryStorageEngine* engine, String const& name, String const& nativeName,
                       std::shared_ptr<MemoryNode> root)
        : VolumeHandle(engine, name, nativeName, ":"), m_rootNode(std::move(root))
    {
        m_readable = true;
        // Copied once: changing the node's flag later does not change what this handle says of
        // itself.
        m_writeable = m_rootNode->writeable;
        engine->HandleMade();
    }

    ~MemoryVolumeHandle() override { MemoryEngineOf(this)->HandleDestroyed(); }

    File* ArchiveFile() override { return m_archive.IsOpen() ? &m_archive : nullptr; }

    // An archive volume answers to its file's name with or without the extension.
    bool IsNamed(String const& text) override
    {
        // The volume of an archive is named after the file, such as "maps.zob"; asked for "maps",
        // the first test fails and the second compares with "maps.zob".
        return VolumeHandle::IsNamed(text) || (m_archive.IsOpen() && SameName(m_name, text + kArchiveExtension));
    }

    std::shared_ptr<MemoryNode> const& RootNode() const { return m_rootNode; }
    File& Archive() { return m_archive; }

private:
    // Shared with the engine's drive or the archive's file node, so the tree stays alive as long
    // as this handle.
    std::shared_ptr<MemoryNode> m_rootNode;
    File m_archive;
};

// An open folder. It works on the shared node itself, so entries added or removed elsewhere show
// up at once in its lookups and listings.
class MemoryDirectoryHandle : public DirectoryHandle {
public:
    MemoryDirectoryHandle(MemoryStorageEngine* engine, String const& name, std::shared_ptr<MemoryNode> node)
        : DirectoryHandle(engine, name, name, "\\"), m_node(std::move(node))
    {
        m_readable = true;
        m_writeable = m_node->writeable;
        m_deletable = m_node->writeable;
        engine->HandleMade();
    }

    ~MemoryDirectoryHandle() override { MemoryEngineOf(this)->HandleDestroyed(); }

    bool Delete(String const& name) override
    {
        // Asks the node rather than m_deletable, so a folder made read-only after opening refuses
        // too. An entry's own writeable flag is not consulted, and a folder is removed together
        // with what it holds.
        if (!m_node->writeable)
            return ReportFailure(StorageEngineError::kDeleteRefused);
        if (!m_node->Remove(name))
            return ReportFailure(StorageEngineError::kNoSuchEntry, name);
        return true;
    }

    bool IsEmpty() override { return m_node->entries.empty(); }

    bool HasDirectory(String const& name) override
    {
        MemoryNode const* entry = m_node->Find(name);
        return entry && entry->isDirectory;
    }

    bool HasFile(String const& name) override
    {
        MemoryNode const* entry = m_node->Find(name);
        return entry && !entry->isDirectory;
    }

    int Enumerate(String const& pattern, BasicList<Descriptor*>& entries) override
    {
        int count = 0;
        for (auto const& entry : m_node->entries) {
            // The pattern is compared by exact characters, unlike lookups by name, which go
            // through SameName.
            if (!Matches(pattern.CStr(), entry->name.CStr()))
                continue;
            auto* descriptor = new Descriptor;
            descriptor->m_name = entry->name;
            descriptor->m_isDirectory = entry->isDirectory;
            descriptor->m_readable = true;
            // An entry counts as writeable only if its folder is as well; deletable follows the
            // same rule.
            descriptor->m_writeable = entry->writeable && m_node->writeable;
            descriptor->m_deletable = descriptor->m_writeable;
            descriptor->m_size = entry->data.size();
            entries.push_back(descriptor);
            ++count;
        }
        // Counts only the descriptors added by this call, not those already in the list.
        return count;
    }

    std::shared_ptr<MemoryNode> const& Node() const { return m_node; }

    // The native path of an entry, for reports.
    String PathOf(String const& name)
    {
        String path = FullName(true, true);
        path += Separator(true);
        path += name;
        return path;
    }

private:
    std::shared_ptr<MemoryNode> m_node;
};

// An open file. Transfers take their offset from the status object and leave m_position behind the
// last byte moved; the folder's node is kept too, because it sets the size limit and takes part in
// the right to write and rename.
class MemoryFileHandle : public FileHandle {
public:
    MemoryFileHandle(MemoryStorageEngine* engine, String const& name, std::shared_ptr<MemoryNode> node,
                     AccessStyle const& style, std::shared_ptr<MemoryNode> folder)
        : FileHandle(engine, name, name, style), m_node(std::move(node)), m_folder(std::move(folder))
    {
        m_readable = true;
        m_writeable = m_node->writeable && m_folder->writeable;
        m_deletable = m_writeable;
        engine->HandleMade();
    }

    ~MemoryFileHandle() override { MemoryEngineOf(this)->HandleDestroyed(); }

    AccessStatus* PerformRead(AccessStatus* status) override
    {
        // Counted before the style is checked, so refused reads count as transfers as well.
        MemoryEngineOf(this)->Transferred(false);
        std::uint32_t const asked = status->m_length;
        // Cleared first, so that a refused read reports no bytes moved.
        status->m_length = 0;
        if (!Style().m_read) {
            ReportFailure(StorageEngineError::kReadFailed);
            return status;
        }
        std::uint64_t const size = m_node->data.size();
        // An offset at or past the end leaves nothing to read; subtracting there without the test
        // would wrap around to a huge unsigned number.
        std::uint64_t const available = status->m_offset < size ? size - status->m_offset : 0;
        // In a file of 10 bytes, a read of 4 at offset 8 gets min(4, 2) = 2 bytes.
        std::uint32_t const count = static_cast<std::uint32_t>(std::min<std::uint64_t>(asked, available));
        if (count)
            std::memcpy(status->m_data, m_node->data.data() + status->m_offset, count);
        status->m_length = count;
        m_position = status->m_offset + count;
        // A short read leaves the state as it was; callers see it by the missing kComplete and the
        // smaller m_length. A read of 0 bytes completes.
        if (count == asked)
            status->m_state = AccessStatus::kComplete;
        return status;
    }

    AccessStatus* PerformWrite(AccessStatus* status) override
    {
        MemoryEngineOf(this)->Transferred(true);
        std::uint32_t const asked = status->m_length;
        status->m_length = 0;
        if (!Style().m_write) {
            ReportFailure(StorageEngineError::kWriteFailed);
            return status;
        }
        // The limit belongs to the folder and applies to each file by itself. With a limit of 100,
        // writing 20 bytes at offset 90 stores 10, sets m_length to 10 and does not set kComplete.
        std::uint64_t const limit = m_folder->fileSizeLimit;
        std::uint64_t const room = status->m_offset < limit ? limit - status->m_offset : 0;
        std::uint32_t const count = static_cast<std::uint32_t>(std::min<std::uint64_t>(asked, room));
        std::uint64_t const end = status->m_offset + count;
        // Only grows the data, so a write inside the file keeps what follows it. The resize must
        // precede the copy; a gap between the old end and the offset is filled with zeros.
        if (m_node->data.size() < end)
            m_node->data.resize(end);
        if (count)
            std::memcpy(m_node->data.data() + status->m_offset, status->m_data, count);
        status->m_length = count;
        if (count == asked)
            status->m_state = AccessStatus::kComplete;
        m_position = end;
        return status;
    }

    bool SetSize(std::uint64_t size) override
    {
        // Unlike a write, which stores what fits, a size over the limit is refused as a whole and
        // the data stays unchanged.
        if (!Style().m_write || size > m_folder->fileSizeLimit)
            return ReportFailure(StorageEngineError::kWriteFailed);
        m_node->data.resize(size);
        // Cutting the file must not leave the position behind its new end.
        if (m_position > size)
            m_position = size;
        return true;
    }

    std::uint64_t Size() override { return m_node->data.size(); }

    // Renames the entry in its folder too, as a rename on disk does: only in a writeable
    // folder and to a name that no other entry has.
    bool Name(String const& newName) override
    {
        MemoryNode const* other = m_folder->Find(newName);
        // Finding this very node under the new name is no clash, so renaming a file to its own
        // name passes.
        if (!m_folder->writeable || (other && other != m_node.get()))
            return ReportFailure(StorageEngineError::kTransferFailed, newName);
        m_node->name = newName;
        return FileHandle::Name(newName);
    }

    std::shared_ptr<MemoryNode> const& Node() const { return m_node; }

private:
    std::shared_ptr<MemoryNode> m_node;
    std::shared_ptr<MemoryNode> m_folder;
};

// The folder's entry of that name and kind, opened or made as the criterion allows; null
// after the report that the Win32 engine would give.
std::shared_ptr<MemoryNode> EntryFor(MemoryDirectoryHandle& folder, String const& name, bool directory,
                                     StorageSearchCriterion const& criterion)
{
    MemoryNode& node = *folder.Node();
    std::shared_ptr<MemoryNode> entry = node.Entry(name);
    if (entry && entry->isDirectory == directory) {
        // The refusal of write access is tested before m_mayOpenExisting, so it is the error
        // reported when both would apply.
        bool const writes = criterion.m_accessStyle && criterion.m_accessStyle->m_write;
        if (writes && entry->refusesWriteOpen) {
            ReportFailure(StorageEngineError::kPlatformOpenFailed, folder.PathOf(name));
            return nullptr;
        }
        if (criterion.m_mayOpenExisting)
            return entry;
        ReportFailure(directory ? StorageEngineError::kDirectoryExists : StorageEngineError::kFileExists,
                      folder.PathOf(name));
    } else if (!criterion.m_mayCreate) {
        // Also reached when the name belongs to the other kind: asking for a file "A" where a
        // folder "A" stands reports kNoSuchFile.
        ReportFailure(directory ? StorageEngineError::kNoSuchDirectory : StorageEngineError::kNoSuchFile,
                      folder.PathOf(name));
    } else if (entry || !node.writeable) {
        // Creation is allowed, but the name is taken by the other kind or the folder is read-only.
        ReportFailure(directory ? StorageEngineError::kCreateDirectoryFailed : StorageEngineError::kCreateFileFailed,
                      folder.PathOf(name));
    } else {
        if (directory)
            node.AddFolder(name.CStr());
        else
            node.AddFile(name.CStr());
        // The Add methods return a plain reference, so the node is looked up again to get a
        // shared_ptr to it.
        return node.Entry(name);
    }
    return nullptr;
}

}

std::shared_ptr<MemoryNode> MemoryNode::Entry(String const& entryName) const
{
    for (auto const& entry : entries) {
        // The first match in order of adding wins; no match gives null.
        if (SameName(entry->name, entryName))
            return entry;
    }
    return nullptr;
}

MemoryNode* MemoryNode::Find(String const& entryName) const
{
    // The pointer does not keep the node alive: it is good only while the folder or a handle still
    // holds the entry.
    return Entry(entryName).get();
}

MemoryNode& MemoryNode::AddFolder(char const* folderName)
{
    // Adding a name twice returns the entry already there, so a test can go on filling it.
    if (MemoryNode* existing = Find(folderName))
        return *existing;
    auto folder = std::make_shared<MemoryNode>();
    folder->name = folderName;
    folder->isDirectory = true;
    entries.push_back(folder);
    // Stays valid when entries grows, since the vector moves only the shared pointers and not the
    // nodes.
    return *folder;
}

// Does not check for the name; callers that need it unique look first, as EntryFor does.
MemoryNode& MemoryNode::AddFile(char const* fileName, std::vector<unsigned char> bytes)
{
    auto file = std::make_shared<MemoryNode>();
    file->name = fileName;
    file->data = std::move(bytes);
    entries.push_back(file);
    return *file;
}

// Makes two nodes: the file in this folder and, in its archive field, a separate folder for the
// contents. The contents' root is returned, not the file, and a non-null archive is what marks a
// file as openable as a volume.
MemoryNode& MemoryNode::AddArchive(char const* archiveName)
{
    MemoryNode& file = AddFile(ArchiveFileName(archiveName).CStr());
    file.archive = std::make_shared<MemoryNode>();
    file.archive->isDirectory = true;
    return *file.archive;
}

bool MemoryNode::Remove(String const& entryName)
{
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](auto const& entry) { return SameName(entry->name, entryName); });
    if (found == entries.end())
        return false;
    // Gives up only the folder's share; a handle open on the entry can still read and write its
    // data.
    entries.erase(found);
    return true;
}

MemoryStorageEngine::MemoryStorageEngine(std::uint32_t id, String const& name) : StorageEngine(id, name)
{
}

MemoryStorageEngine::~MemoryStorageEngine() = default;

// The writeable flag covers only the root folder; nodes added below carry flags of their own. The
// returned root is the place to add the drive's contents.
MemoryNode& MemoryStorageEngine::AddDrive(char const* name, char const* driveLetter, bool writeable)
{
    auto root = std::make_shared<MemoryNode>();
    root->isDirectory = true;
    root->writeable = writeable;
    m_drives.push_back(DriveEntry{name, driveLetter, root});
    return *root;
}

MemoryNode* MemoryStorageEngine::Drive(char const* name) const
{
    for (DriveEntry const& drive : m_drives) {
        if (SameName(drive.name, name))
            return drive.root.get();
    }
    return nullptr;
}

// Compares engine ids, not addresses. Null handles and handles without an engine are not owned, so
// callers can pass a failed dynamic_cast straight in.
bool MemoryStorageEngine::Owns(ResourceHandle const* handle) const
{
    return handle && handle->Engine() && handle->Engine()->Id() == Id();
}

bool MemoryStorageEngine::MatchSearchCriterion(ResourceSearchCriterion const& criterion)
{
    auto const* storage = dynamic_cast<StorageSearchCriterion const*>(&criterion);
    if (!storage)
        return false;
    switch (storage->m_kind) {
    case StorageSearchCriterion::kVolume:
        // A name without a parent directory means a drive; with one, it means an archive file in
        // that directory.
        if (storage->m_name && !storage->m_parentDirectory)
            return Drive(storage->m_name->CStr()) != nullptr;
        if (storage->m_name && storage->m_parentDirectory) {
            auto* folder = dynamic_cast<MemoryDirectoryHandle*>(storage->m_parentDirectory->TypedHandle());
            if (!Owns(folder))
                return false;
            MemoryNode const* file = folder->Node()->Find(ArchiveFileName(*storage->m_name));
            // A plain file of that name is not enough, it must carry an archive tree.
            return file && file->archive;
        }
        if (storage->m_archiveFile) {
            auto* file = dynamic_cast<MemoryFileHandle*>(storage->m_archiveFile->TypedHandle());
            return Owns(file) && file->Node()->archive;
        }
        return Owns(storage->m_sourceVolume);
    case StorageSearchCriterion::kDirectory:
        // Only the parent is checked, not whether the entry exists; a missing entry is reported by
        // EntryFor when the handle is made.
        if (storage->m_name && storage->m_parent)
            return Owns(storage->m_parent);
        return Owns(storage->m_sourceVolume);
    case StorageSearchCriterion::kFile:
        if (storage->m_name && storage->m_parent)
            return Owns(storage->m_parent);
        return Owns(storage->m_sourceFile);
    default:
        return false;
    }
}

ResourceHandle* MemoryStorageEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* storage = dynamic_cast<StorageSearchCriterion const*>(&criterion);
    if (!storage)
        return nullptr;
    switch (storage->m_kind) {
    case StorageSearchCriterion::kVolume: {
        if (storage->m_name && !storage->m_parentDirectory) {
            for (DriveEntry const& drive : m_drives) {
                // Each handle gets the same root, so separately opened handles on a drive see one
                // tree.
                if (SameName(drive.name, *storage->m_name))
                    return new MemoryVolumeHandle(this, drive.name, drive.letter, drive.root);
            }
            return ReportFailureNull(StorageEngineError::kNoSuchDrive, *storage->m_name);
        }
        // An archive: the volume keeps a File of its own open on the archive file.
        auto volume = std::unique_ptr<MemoryVolumeHandle>();
        if (storage->m_name && storage->m_parentDirectory) {
            auto* folder = dynamic_cast<MemoryDirectoryHandle*>(storage->m_parentDirectory->TypedHandle());
            String const fileName = ArchiveFileName(*storage->m_name);
            MemoryNode* file = folder ? folder->Node()->Find(fileName) : nullptr;
            if (!file || !file->archive)
                return nullptr;
            volume = std::make_unique<MemoryVolumeHandle>(this, fileName, fileName, file->archive);
            // If the open fails, the unique_ptr destroys the volume, whose destructor reports to
            // the engine and keeps the count of handles made and destroyed in balance.
            if (!volume->Archive().Open(fileName, *storage->m_parentDirectory, AccessStyle(), false))
                return nullptr;
        } else if (storage->m_archiveFile) {
            auto* file = dynamic_cast<MemoryFileHandle*>(storage->m_archiveFile->TypedHandle());
            if (!file || !file->Node()->archive)
                return nullptr;
            String const fileName = file->FullName(false, false);
            volume = std::make_unique<MemoryVolumeHandle>(this, fileName, fileName, file->Node()->archive);
            if (!volume->Archive().Open(*storage->m_archiveFile, AccessStyle()))
                return nullptr;
        } else {
            return nullptr;
        }
        return volume.release();
    }
    case StorageSearchCriterion::kDirectory: {
        if (storage->m_name && storage->m_parent) {
            auto* parent = dynamic_cast<MemoryDirectoryHandle*>(storage->m_parent);
            // A parent from another engine fails the cast and gives null without a report;
            // EntryFor reports its own failures.
            std::shared_ptr<MemoryNode> entry = parent ? EntryFor(*parent, *storage->m_name, true, *storage) : nullptr;
            return entry ? new MemoryDirectoryHandle(this, *storage->m_name, entry) : nullptr;
        }
        // Without a name the request is for the volume's root folder, whose handle has an empty
        // name.
        if (auto* volume = dynamic_cast<MemoryVolumeHandle*>(storage->m_sourceVolume))
            return new MemoryDirectoryHandle(this, String(), volume->RootNode());
        return nullptr;
    }
    case StorageSearchCriterion::kFile: {
        String name;
        MemoryDirectoryHandle* directory = nullptr;
        if (storage->m_name && storage->m_parent) {
            name = *storage->m_name;
            directory = dynamic_cast<MemoryDirectoryHandle*>(storage->m_parent);
        } else if (storage->m_sourceFile) {
            // Opening from a file handle looks the name up again in its directory, so the
            // criterion's rules on opening, creating and writing apply as for a request by name.
            name = storage->m_sourceFile->FullName(false, false);
            directory = dynamic_cast<MemoryDirectoryHandle*>(storage->m_sourceFile->Directory());
        }
        std::shared_ptr<MemoryNode> entry = directory ? EntryFor(*directory, name, false, *storage) : nullptr;
        if (!entry)
            return nullptr;
        AccessStyle const style = storage->m_accessStyle ? *storage->m_accessStyle : AccessStyle();
        // The folder's node goes along because writes and renames are checked against it.
        return new MemoryFileHandle(this, name, entry, style, directory->Node());
    }
    default:
        return nullptr;
    }
}

}
