/*
 * Matches search criteria for volumes, folders and files of Monolith archives and makes the
 * handles for them. A volume handle owns the container file and the root chunk; the root folder's
 * handle comes from a volume, and further folders and files come from their parent folder's
 * handle. Folders and files pass through OpenEntry, which finds or creates the tree entry and then
 * its chunk. Handles on one entry share a single chunk object, registered in the entry, so they
 * work on the same state. Access flags are handed down from the volume through each folder.
 */
#include "framework/storage/MonolithStorageEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/TextHelpers.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/MonolithChunk.h"
#include "framework/storage/MonolithDirectoryChunk.h"
#include "framework/storage/MonolithDirectoryHandle.h"
#include "framework/storage/MonolithFileChunk.h"
#include "framework/storage/MonolithFileHandle.h"
#include "framework/storage/MonolithTreeChunk.h"
#include "framework/storage/MonolithTreeDirectory.h"
#include "framework/storage/MonolithTreeFile.h"
#include "framework/storage/MonolithVolumeHandle.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/ZobrChunkHeader.h"
#include "framework/storage/ZobrFile.h"

#include <memory>
#include <type_traits>

namespace Ravo::Omk {

using MonolithTreeDirectory = MonolithStorageEngine::MonolithTreeDirectory;
using MonolithTreeFile = MonolithStorageEngine::MonolithTreeFile;
using MonolithChunk = MonolithStorageEngine::MonolithChunk;
using MonolithDirectoryChunk = MonolithStorageEngine::MonolithDirectoryChunk;
using MonolithFileChunk = MonolithStorageEngine::MonolithFileChunk;

namespace {

// The text that names an entry in reports: the folder's native full name, its separator and
// the name.
String PathOf(DirectoryHandle& parent, String const& name)
{
    String path = parent.FullName(true, true);
    path += parent.Separator(true);
    path += name;
    return path;
}

// The chunk object of the entry that the handles on it share: the one open already, or
// chunk, which then becomes the shared one.
template <class Chunk, class Entry>
std::shared_ptr<Chunk> Shared(Entry& entry, std::shared_ptr<Chunk> chunk)
{
    // The cast relies on the entry holding a chunk object of its own kind. When one is open, the
    // caller's new object is dropped.
    if (std::shared_ptr<ZobrStorageEngine::ZobrChunk> open = entry.OpenChunk())
        return std::static_pointer_cast<Chunk>(open);
    entry.SetOpenChunk(chunk);
    return chunk;
}


// The reports by which opening a folder and opening a file differ.
struct EntryCodes {
    ErrorId exists;
    ErrorId missing;
    ErrorId createFailed;
    ErrorId notInTree;
};

constexpr EntryCodes kDirectoryCodes{StorageEngineError::kDirectoryExists, StorageEngineError::kNoSuchDirectory,
                                     StorageEngineError::kCreateDirectoryFailed,
                                     MonolithStorageEngineError::kDirectoryNotInTree};
constexpr EntryCodes kFileCodes{StorageEngineError::kFileExists, StorageEngineError::kNoSuchFile,
                                StorageEngineError::kCreateFileFailed, MonolithStorageEngineError::kFileNotInTree};

// Finds the entry name of parent, or makes its chunk and entry when it is missing and the
// criterion allows it, and gives the chunk object that the handles on it share. False after
// a report with the path as context. A chunk made before a later step fails stays in the
// archive with its entry.
template <class Entry, class Chunk>
bool OpenEntry(MonolithDirectoryHandle& parent, String const& name, String const& path,
               StorageSearchCriterion const& criterion, EntryCodes const& codes, std::uint32_t& index, Entry*& entry,
               std::shared_ptr<Chunk>& chunk)
{
    constexpr bool kDirectory = std::is_same_v<Entry, MonolithTreeDirectory>;
    bool const exists = kDirectory ? parent.HasDirectory(name) : parent.HasFile(name);
    if (exists && !criterion.m_mayOpenExisting)
        return ReportFailure(codes.exists, path);
    if (!exists && !criterion.m_mayCreate)
        return ReportFailure(codes.missing, path);
    MonolithTreeDirectory* parentEntry = parent.Entry();
    // Handles get their entry and chunk together in Take, so a parent with an entry also has a
    // chunk. Without an entry nothing is found, and the call ends with the missing or createFailed
    // report.
    if (parentEntry)
        chunk = std::make_shared<Chunk>(parent.Chunk());
    if (!exists) {
        // Depth is tested before Create, so a folder refused for its depth leaves no chunk behind
        // in the archive.
        bool const tooDeep = kDirectory && parentEntry && parentEntry->Depth() >= MonolithTreeDirectory::kMaxDepth;
        // The test of parentEntry must come first: chunk is null without it.
        if (!parentEntry || tooDeep || !chunk->Create())
            return ReportFailure(codes.createFailed, path);
        // The chunk is made before the entry, so a failed Create leaves no entry in the tree that
        // has no chunk.
        if (kDirectory ? parentEntry->AddDirectory(name) : parentEntry->AddFile(name))
            parentEntry->WriteTree();
    }
    bool found = false;
    // The lookup runs for a new entry too, as it yields the index and entry pointer that the
    // handle needs. The branch must be if constexpr, because the two finders take entry pointers
    // of different types.
    if constexpr (kDirectory)
        found = parentEntry && parentEntry->FindDirectory(name, index, entry);
    else
        found = parentEntry && parentEntry->FindFile(name, index, entry);
    if (!found)
        return ReportFailure(codes.notInTree, path);
    // Only the first handle on an entry opens the chunk from the container, by its index in the
    // tree. If one is open already, the new object stays closed and Shared replaces it.
    if (!entry->OpenChunk() && !parent.OpenChildChunk(*chunk, index, *entry))
        return ReportFailure(StorageEngineError::kNoSuchDirectory, path);
    chunk = Shared(*entry, chunk);
    return true;
}
}

MonolithStorageEngine::MonolithStorageEngine(std::uint32_t id, String const& name) : ZobrStorageEngine(id, name)
{
}

MonolithStorageEngine::~MonolithStorageEngine() = default;

// Engines are compared by id, not by address. A null handle, or one without an engine, gives
// false, so callers can pass optional criterion fields unchecked.
bool MonolithStorageEngine::MadeHere(ResourceHandle const* handle) const
{
    return handle && handle->Engine() && handle->Engine()->Id() == Id();
}

// The branches follow the order in which the New methods choose their source: a name with its
// parent goes before an open file or source handle.
bool MonolithStorageEngine::MatchSearchCriterion(ResourceSearchCriterion const& criterion)
{
    auto const* storage = AsStorageCriterion(criterion);
    if (!storage)
        return false;
    switch (storage->m_kind) {
    case StorageSearchCriterion::kVolume:
        if (storage->m_name && storage->m_parentDirectory) {
            // An archive that may be created need not exist yet, so its name is not checked here.
            if (storage->m_mayCreate)
                return true;
            String const& name = *storage->m_name;
            // A bare name such as "maps" is looked for as "maps" with kExtension appended.
            return storage->m_parentDirectory->HasFile(HasContainerExtension(name) ? name : name + kExtension);
        }
        if (storage->m_archiveFile) {
            if (storage->m_mayCreate)
                return true;
            String const* name = storage->m_archiveFile->FullName(false, false);
            // An open file is judged by its name alone; whether it holds an archive shows only
            // when NewVolume opens the root chunk.
            return name && HasContainerExtension(*name);
        }
        return MadeHere(storage->m_sourceVolume);
    case StorageSearchCriterion::kDirectory:
        if (storage->m_parent && storage->m_name)
            return MadeHere(storage->m_parent);
        // Without a name and parent the criterion asks for the root folder of a volume, as in
        // NewHandle.
        return MadeHere(storage->m_sourceVolume);
    case StorageSearchCriterion::kFile:
        if (storage->m_parent && storage->m_name)
            return MadeHere(storage->m_parent);
        return MadeHere(storage->m_sourceFile);
    default:
        return false;
    }
}

bool MonolithStorageEngine::MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion)
{
    return ReportFailure(ResourceSystemError::kNotSupported,
                         String("MonolithStorageEngine::MatchSearchCriterionThorough"));
}

ResourceHandle* MonolithStorageEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* storage = AsStorageCriterion(criterion);
    if (!storage)
        return nullptr;
    switch (storage->m_kind) {
    case StorageSearchCriterion::kVolume:
        return NewVolume(*storage);
    case StorageSearchCriterion::kDirectory:
        // NewDirectory dereferences both the name and the parent without a test of its own, so it
        // depends on this one.
        if (storage->m_name && storage->m_parent)
            return NewDirectory(*storage);
        return NewRootDirectory(*storage);
    case StorageSearchCriterion::kFile:
        return NewFile(*storage);
    default:
        return nullptr;
    }
}

ResourceHandle* MonolithStorageEngine::NewVolume(StorageSearchCriterion const& criterion)
{
    // A criterion with neither source gives null without a report; failures further down are
    // reported.
    bool const byName = criterion.m_name && criterion.m_parentDirectory;
    if (!byName && !criterion.m_archiveFile)
        return nullptr;
    auto file = std::make_unique<ZobrFile>();
    if (byName) {
        if (!file->Open(*criterion.m_name, criterion.m_parentDirectory, criterion.m_mayCreate))
            return ReportFailureNull(MonolithStorageEngineError::kNamedArchiveOpenFailed, *criterion.m_name);
    } else if (!file->Open(*criterion.m_archiveFile)) {
        String const* name = criterion.m_archiveFile->FullName(false, false);
        return ReportFailureNull(MonolithStorageEngineError::kArchiveFileOpenFailed, name ? *name : String());
    }
    // The root chunk refers to the file without owning it. Declared after it, root is destroyed
    // first when opening fails, while the file still exists.
    auto root = std::make_unique<MonolithChunk>(*file);
    // With m_mayCreate a container without a root chunk is given an empty archive here, also when
    // it came in as an open file.
    if (!root->Open(criterion.m_mayCreate, nullptr, ZobrChunk::kNoOffset))
        return ReportFailureNull(MonolithStorageEngineError::kArchiveOpenFailed, criterion.m_name);
    return new MonolithVolumeHandle(this, std::move(file), std::move(root));
}

ResourceHandle* MonolithStorageEngine::NewRootDirectory(StorageSearchCriterion const& criterion)
{
    if (!criterion.m_sourceVolume)
        return nullptr;
    auto* volume = dynamic_cast<MonolithVolumeHandle*>(criterion.m_sourceVolume);
    if (!volume)
        return ReportFailureNull(MonolithStorageEngineError::kForeignVolume);
    MonolithChunk* root = volume->RootChunk();
    if (!root || !root->Tree())
        return ReportFailureNull(MonolithStorageEngineError::kNoVolumeTree);
    // The entry lives in the tree under the volume's root chunk, and the folder handle only points
    // to it.
    MonolithTreeDirectory& entry = *root->Tree()->RootDirectory();
    auto chunk = std::static_pointer_cast<MonolithDirectoryChunk>(entry.OpenChunk());
    if (!chunk) {
        // The first folder chunk of the root chunk, which must be as long as the tree says
        // and hold children.
        chunk = std::make_shared<MonolithDirectoryChunk>(*root);
        // The root folder has no parent entry to give its offset, so the chunk is searched for
        // instead. In a new archive both sizes are 20, the length of a folder chunk without
        // children.
        if (!chunk->Open(false, nullptr, ZobrChunk::kNoOffset) || chunk->Size() != entry.Size() ||
            (chunk->Flags() & ZobrChunkHeader::kDataFlag) != 0) {
            return ReportFailureNull(StorageEngineError::kNoSuchDirectory);
        }
        // The chunk is shared only after it has passed the checks, so a later call cannot pick up
        // a rejected one.
        entry.SetOpenChunk(chunk);
    }
    auto* handle = new MonolithDirectoryHandle(this, String());
    // The root folder has no place among siblings, hence index 0. Its flags are limited by the
    // volume's, and those of the entries below by their folder's.
    handle->Take(0, &entry, chunk, volume->Readable(), volume->Writeable());
    return handle;
}

ResourceHandle* MonolithStorageEngine::NewDirectory(StorageSearchCriterion const& criterion)
{
    String const& name = *criterion.m_name;
    auto* parent = dynamic_cast<MonolithDirectoryHandle*>(criterion.m_parent);
    // The path is built through the general DirectoryHandle before the cast result is tested, so
    // the report on a foreign parent can name it.
    String const path = PathOf(*criterion.m_parent, name);
    if (!parent)
        return ReportFailureNull(MonolithStorageEngineError::kForeignParent, path);
    std::uint32_t index = 0;
    MonolithTreeDirectory* entry = nullptr;
    std::shared_ptr<MonolithDirectoryChunk> chunk;
    if (!OpenEntry(*parent, name, path, criterion, kDirectoryCodes, index, entry, chunk))
        return nullptr;
    auto* handle = new MonolithDirectoryHandle(this, entry->Name());
    handle->Take(index, entry, chunk, parent->Readable(), parent->Writeable());
    return handle;
}

ResourceHandle* MonolithStorageEngine::NewFile(StorageSearchCriterion const& criterion)
{
    String name;
    DirectoryHandle* above = nullptr;
    if (criterion.m_name && criterion.m_parent) {
        name = *criterion.m_name;
        above = criterion.m_parent;
    } else if (criterion.m_sourceFile) {
        name = criterion.m_sourceFile->FullName(false, false);
        // A source file stands for the entry of the same name in its own folder. If it has no
        // folder, the cast below gives null and the call ends as a foreign parent.
        above = criterion.m_sourceFile->Directory();
    } else {
        return nullptr;
    }
    auto* parent = dynamic_cast<MonolithDirectoryHandle*>(above);
    if (!parent) {
        String const context = criterion.m_parent ? PathOf(*criterion.m_parent, name)
            : criterion.m_sourceFile                ? String(criterion.m_sourceFile->FullName(true, true))
                                                    : name;
        return ReportFailureNull(MonolithStorageEngineError::kForeignParent, context);
    }
    std::uint32_t index = 0;
    MonolithTreeFile* entry = nullptr;
    std::shared_ptr<MonolithFileChunk> chunk;
    if (!OpenEntry(*parent, name, PathOf(*parent, name), criterion, kFileCodes, index, entry, chunk))
        return nullptr;
    // Without a style in the criterion the handle gets a default-constructed one.
    AccessStyle const style = criterion.m_accessStyle ? *criterion.m_accessStyle : AccessStyle();
    auto* handle = new MonolithFileHandle(this, entry->Name(), style);
    handle->Take(index, entry, chunk, parent->Readable(), parent->Writeable());
    return handle;
}

bool MonolithStorageEngine::DeleteHandle(ResourceHandle* handle, Resource* resource)
{
    // A handle still in use is left alone, and the answer is true all the same. At count 0 only
    // the three handle classes of this engine are deleted.
    if (handle->ReferenceCount() != 0)
        return true;
    if (dynamic_cast<MonolithVolumeHandle*>(handle) || dynamic_cast<MonolithDirectoryHandle*>(handle) ||
        dynamic_cast<MonolithFileHandle*>(handle))
        delete handle;
    return true;
}

MonolithStorageEngine* CreateMonolithStorageEngine(MonolithStorageEngine* given)
{
    return CreateOnBase(given, CreateZobrStorageEngine, MonolithStorageEngine::kId,
                        DefaultResourceName("Monolith Storage Engine"));
}

}
