/*
 * Keeps a folder's place in the tree of handles and copies or moves entries between two folders by
 * way of the storage system. Copy chooses CopyDirectory or CopyFile, and CopyDirectory calls Copy
 * again for each entry, so the two together carry a whole subtree. The Add methods take a
 * reference before they list a child and the Remove methods unlist it before they close it, while
 * the Forget methods drop the pointer and close nothing. The destructor ends whatever links are
 * left. Full names are built by walking up through the parents to the volume.
 */
#include "framework/storage/DirectoryHandle.h"

#include "framework/core/Error.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/VolumeHandle.h"

#include <memory>
#include <new>

namespace Ravo::Omk {

namespace {

// The generic file copy moves the data through one buffer of this size.
constexpr std::uint64_t kCopyChunk = 0x100000;

// Opens a handle of class T for the generic copy; reports ResourceSystemError::kOpenFailed
// when the system gives none and ResourceSystemError::kNoHandle "Destination" when it is of
// another class.
template <class T>
T* OpenForCopy(StorageSystem* system, StorageSearchCriterion const& criterion)
{
    ResourceHandle* handle = system->Open(criterion, nullptr);
    if (!handle)
        return ReportFailureNull(ResourceSystemError::kOpenFailed);
    // A handle of the wrong class still came from a successful open, so it is closed here before
    // null is returned. A handle that is returned is the caller's to close.
    T* typed = dynamic_cast<T*>(handle);
    if (!typed) {
        ReportFailure(ResourceSystemError::kNoHandle, "Destination");
        system->Close(handle, nullptr);
    }
    return typed;
}

// The symbolic full name of the entry name of directory.
String EntryText(DirectoryHandle& directory, String const& name)
{
    // The text is a copy, so the appends leave the handle's own result text alone and a second
    // call on the same directory cannot change it.
    String text = directory.FullName(true, false);
    text += directory.Separator(false);
    text += name;
    return text;
}

}

DirectoryHandle::DirectoryHandle(ResourceEngine* engine, String const& name, String const& nativeName,
                                 String const& separator)
    : ResourceHandle(engine, kHandleKind), m_name(name), m_nativeName(nativeName), m_separator(separator)
{
}

DirectoryHandle::~DirectoryHandle()
{
    // Every link is cut on both sides before a reference is released, so that no close that
    // starts here can come back to this handle.
    StorageSystem* system = StorageSystemOf(this);
    // The field is cleared before the close, and the parent drops its pointer without closing
    // anything, since this handle is already being destroyed. Without a storage system the links
    // are still cut but nothing is closed.
    if (m_parent) {
        DirectoryHandle* parent = m_parent;
        m_parent = nullptr;
        parent->ForgetDirectory(this);
        if (system)
            system->Close(parent, nullptr);
    }
    if (m_volume) {
        VolumeHandle* volume = m_volume;
        m_volume = nullptr;
        // The volume may have another root by now, so its pointer is cleared only when it still
        // names this handle.
        if (volume->m_root == this)
            volume->m_root = nullptr;
        if (system)
            system->Close(volume, nullptr);
    }
    // Each child leaves the list before its close, and the loop asks the list afresh every time,
    // so a close that changes the list leaves no stale iterator behind.
    while (!m_childVolumes.empty()) {
        VolumeHandle* volume = m_childVolumes.front();
        m_childVolumes.pop_front();
        if (system)
            system->Close(volume, nullptr);
    }
    while (!m_childDirectories.empty()) {
        DirectoryHandle* directory = m_childDirectories.front();
        m_childDirectories.pop_front();
        // With its parent link gone, a child destroyed by this close skips the parent branch of
        // its own destructor and does not call back here.
        directory->m_parent = nullptr;
        if (system)
            system->Close(directory, nullptr);
    }
    while (!m_openFiles.empty()) {
        // The list is taken out of the set before any of its files is closed. ForgetFile then
        // cannot find it, so nothing erases from it while the loop below walks it, and the
        // unique_ptr frees it afterwards.
        std::unique_ptr<FileList> files(*m_openFiles.begin());
        m_openFiles.erase(m_openFiles.begin());
        for (FileHandle* file : *files) {
            file->m_directory = nullptr;
            if (system)
                system->Close(file, nullptr);
        }
    }
}

bool DirectoryHandle::Delete(String const& name)
{
    return ReportFailure(StorageEngineError::kDeleteRefused);
}

bool DirectoryHandle::Move(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite)
{
    // A failed copy deletes nothing.
    if (Copy(name, source, mergeDirectories, overwrite) && source->Delete(name))
        return true;
    return ReportFailure(StorageEngineError::kTransferFailed);
}

bool DirectoryHandle::Copy(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite)
{
    if (!StorageSystemOf(this))
        return ReportFailure(ResourceSystemError::kNoSystem);
    if (!source)
        return ReportFailure(ResourceSystemError::kNoHandle);
    // An entry copied onto itself, or a folder into its own subtree, would be emptied or never
    // end, and a move would then delete it.
    if (IsWithinFolder(EntryText(*this, name), EntryText(*source, name)))
        return ReportFailure(StorageEngineError::kTransferFailed, name);
    // The source decides which kind of copy is made, and a directory is looked for first. Whether
    // a directory may go into an existing one is not tested here but left to the open in
    // CopyDirectory.
    if (source->HasDirectory(name))
        return CopyDirectory(name, source, mergeDirectories, overwrite);
    if (!source->HasFile(name))
        return ReportFailure(StorageEngineError::kNoSuchFile, name);
    // An existing file is refused here before anything is opened. CopyFile also passes overwrite
    // on to the open, so a file that appears after this test is still subject to it.
    if (!HasFile(name) || overwrite)
        return CopyFile(name, source, overwrite);
    return ReportFailure(StorageEngineError::kTransferFailed, name);
}

bool DirectoryHandle::CopyDirectory(String const& name, DirectoryHandle* source, bool mergeDirectories,
                                    bool overwrite)
{
    StorageSystem* system = StorageSystemOf(this);

    StorageSearchCriterion wanted;
    wanted.m_kind = StorageSearchCriterion::kDirectory;
    wanted.m_mayCreate = true;
    // Without mergeDirectories the request does not allow an existing directory, so the copy stops
    // at the open, before any entry is touched.
    wanted.m_mayOpenExisting = mergeDirectories;
    wanted.m_name = &name;
    wanted.m_parent = this;
    DirectoryHandle* destination = OpenForCopy<DirectoryHandle>(system, wanted);
    if (!destination)
        return false;

    StorageSearchCriterion existing;
    existing.m_kind = StorageSearchCriterion::kDirectory;
    existing.m_mayOpenExisting = true;
    existing.m_name = &name;
    existing.m_parent = source;
    DirectoryHandle* from = OpenForCopy<DirectoryHandle>(system, existing);
    // From here on two handles are open, and every way out has to close the ones it holds.
    if (!from) {
        system->Close(destination, nullptr);
        return false;
    }

    // The list is complete before the first entry is copied, so entries made during the copy do
    // not join the walk. Each Descriptor belongs to this method and is deleted once its entry has
    // been tried.
    BasicList<Descriptor*> entries;
    from->Enumerate("*", entries);
    bool copied = true;
    for (Descriptor* entry : entries) {
        // The call is virtual, so a destination with its own Copy uses it for each entry. A
        // failure is remembered but does not end the loop: with three entries and the second
        // failing, the third is still copied and the result is false. Move then keeps the source.
        if (!destination->Copy(entry->m_name, from, mergeDirectories, overwrite))
            copied = false;
        delete entry;
    }
    system->Close(from, nullptr);
    system->Close(destination, nullptr);
    return copied;
}

bool DirectoryHandle::CopyFile(String const& name, DirectoryHandle* source, bool overwrite)
{
    StorageSystem* system = StorageSystemOf(this);

    AccessStyle const writeOnly(false, true, false, false);
    StorageSearchCriterion wanted;
    wanted.m_kind = StorageSearchCriterion::kFile;
    wanted.m_mayCreate = true;
    wanted.m_mayOpenExisting = overwrite;
    wanted.m_name = &name;
    wanted.m_parent = this;
    // The criterion holds addresses, so the name and the style must live until the open returns.
    wanted.m_accessStyle = &writeOnly;
    FileHandle* destination = OpenForCopy<FileHandle>(system, wanted);
    if (!destination)
        return false;

    AccessStyle const readShared(true, false, true, true);
    StorageSearchCriterion existing;
    existing.m_kind = StorageSearchCriterion::kFile;
    existing.m_mayOpenExisting = true;
    existing.m_name = &name;
    existing.m_parent = source;
    existing.m_accessStyle = &readShared;
    FileHandle* from = OpenForCopy<FileHandle>(system, existing);
    if (!from) {
        system->Close(destination, nullptr);
        return false;
    }

    // A destination that cannot take the source's size would keep old bytes at its end.
    std::uint64_t const size = from->Size();
    // Sizing comes before the first write. A source of 5 bytes copied over a file of 9 would
    // otherwise leave 4 old bytes behind it.
    bool failed = !destination->SetSize(size);

    std::uint64_t written = 0;
    // The nothrow form gives null instead of an exception, so a lack of memory takes the same way
    // out as other failures and both files are closed.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[kCopyChunk]);
    if (!failed && !buffer) {
        failed = true;
        ReportFailure(StorageEngineError::kNoReadBuffer);
    }
    std::uint64_t offset = 0;
    // Copies one chunk per turn. A source of 0x280000 bytes is read as 0x100000, 0x100000 and
    // 0x80000; the third write is shorter than a chunk and ends the loop with written at 0x280000.
    // A source of exactly one chunk needs a second read that gives length 0, because a null status
    // counts as a failure.
    while (!failed) {
        AccessStatus* read = from->Read(offset, kCopyChunk, buffer.get());
        if (!read) {
            failed = true;
            break;
        }
        // The offset and length are taken out before Release, after which the status is no longer
        // used. The write goes to the offset that the read reported.
        std::uint64_t const readOffset = read->m_offset;
        std::uint32_t const count = read->m_length;
        read->Release();
        if (count == 0)
            break;
        AccessStatus* write = destination->Write(readOffset, count, buffer.get());
        if (!write) {
            failed = true;
            break;
        }
        std::uint32_t const moved = write->m_length;
        // Only a complete write of a full chunk asks for another turn. A short one is either the
        // last piece or a failure, and the comparison with size at the end tells which.
        bool const whole = write->IsComplete() && moved == kCopyChunk;
        write->Release();
        written += moved;
        if (!whole)
            break;
        offset = readOffset + moved;
    }

    system->Close(from, nullptr);
    system->Close(destination, nullptr);
    // If 6 of 10 bytes were written, the loop ended without setting failed, and this comparison
    // turns the result into false. A source that grew during the copy can fail it too. An empty
    // source passes with 0 equal to 0.
    return !failed && written == size;
}

// With the two lookups that follow, the base behaves as an empty folder. Copying out of a handle
// whose class overrides neither lookup ends in StorageEngineError::kNoSuchFile.
bool DirectoryHandle::IsEmpty()
{
    return true;
}

bool DirectoryHandle::HasDirectory(String const& name)
{
    return false;
}

bool DirectoryHandle::HasFile(String const& name)
{
    return false;
}

int DirectoryHandle::Enumerate(String const& pattern, BasicList<Descriptor*>& entries)
{
    return 0;
}

bool DirectoryHandle::Readable()
{
    return m_readable;
}

bool DirectoryHandle::Writeable()
{
    return m_writeable;
}

bool DirectoryHandle::Deletable()
{
    return m_deletable;
}

bool DirectoryHandle::Archived()
{
    return m_archived;
}

bool DirectoryHandle::Hidden()
{
    return m_hidden;
}

bool DirectoryHandle::Name(String const& newName)
{
    // Only the handle's own names change here; the base renames nothing in storage.
    m_nativeName = newName;
    m_name = m_nativeName;
    return true;
}

String const& DirectoryHandle::FullName(bool full, bool native)
{
    // AppendFullName adds to the text it is given, so what an earlier call left has to go first.
    m_resultText = String();
    if (full)
        AppendFullName(m_resultText, native);
    else
        m_resultText = native ? m_nativeName : m_name;
    return m_resultText;
}

void DirectoryHandle::AppendFullName(String& text, bool native)
{
    // One text grows from the top down, rather than each directory copying its parent's.
    if (m_parent) {
        m_parent->AppendFullName(text, native);
        text += m_parent->Separator(native);
    } else if (m_volume) {
        text += m_volume->FullName(true, native);
        text += m_volume->Separator(native);
    }
    text += native ? m_nativeName : m_name;
}

String const& DirectoryHandle::Separator(bool native)
{
    // One static text serves every directory, so the returned reference outlives the handle.
    static String const symbolic("/");
    return native ? m_separator : symbolic;
}

DirectoryHandle* DirectoryHandle::Parent()
{
    return m_parent;
}

VolumeHandle* DirectoryHandle::Volume()
{
    return m_volume;
}

std::uint64_t DirectoryHandle::ReadThroughLimit()
{
    if (m_parent)
        return m_parent->ReadThroughLimit();
    if (m_volume)
        return m_volume->ReadThroughLimit();
    return 0;
}

bool DirectoryHandle::AddVolume(VolumeHandle* volume)
{
    // The reference is taken first, so a failure leaves the list unchanged and each listed volume
    // has a close owed to it.
    if (!TakeReference(volume))
        return false;
    m_childVolumes.push_back(volume);
    return true;
}

bool DirectoryHandle::RemoveVolume(VolumeHandle* volume)
{
    if (RemoveChild(m_childVolumes, volume))
        return true;
    // A volume that was not listed has not been closed either, so it can still be asked for its
    // name.
    return ReportFailure(StorageEngineError::kNotChildVolume, volume->FullName(false, false));
}

bool DirectoryHandle::AddDirectory(DirectoryHandle* directory)
{
    if (!TakeReference(directory))
        return false;
    m_childDirectories.push_back(directory);
    return true;
}

bool DirectoryHandle::RemoveDirectory(DirectoryHandle* directory)
{
    if (RemoveChild(m_childDirectories, directory))
        return true;
    return ReportFailure(StorageEngineError::kNotChildDirectory, directory->FullName(false, false));
}

bool DirectoryHandle::TakeReference(ResourceHandle* child)
{
    StorageSystem* system = StorageSystemOf(this);
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    return system->Reopen(child, nullptr) != nullptr;
}

template <class Child>
bool DirectoryHandle::RemoveChild(BasicList<Child*>& children, Child* child)
{
    for (auto it = children.begin(); it != children.end(); ++it) {
        // Children are matched by id, not by address. The iterator is not used after the erase,
        // because the method returns at once.
        if ((*it)->Id() != child->Id())
            continue;
        // Out of the list before the close, which may come back here.
        children.erase(it);
        if (StorageSystem* system = StorageSystemOf(this))
            system->Close(child, nullptr);
        return true;
    }
    return false;
}

bool DirectoryHandle::AddFile(FileHandle* file)
{
    if (!TakeReference(file))
        return false;
    // Files of the same name share one list. A new list starts with its first file and then
    // belongs to the set until it runs empty, so the set holds no empty list between calls.
    if (FileList* files = FindFileList(file->FullName(false, false))) {
        files->push_back(file);
    } else {
        auto created = std::make_unique<FileList>();
        created->push_back(file);
        m_openFiles.insert(created.release());
    }
    return true;
}

bool DirectoryHandle::RemoveFile(FileHandle* file)
{
    // The name is copied because the lookup calls FullName again, possibly on this very file.
    String const name = file->FullName(false, false);
    FileList* files = FindFileList(name);
    if (!files)
        return ReportFailure(StorageEngineError::kNoOpenFile, name);
    for (auto it = files->begin(); it != files->end(); ++it) {
        if ((*it)->Id() != file->Id())
            continue;
        files->erase(it);
        // An emptied list leaves the set before it is deleted, and all of this precedes the close,
        // which may destroy the file or come back here.
        if (files->empty()) {
            m_openFiles.erase(files);
            delete files;
        }
        if (StorageSystem* system = StorageSystemOf(this))
            system->Close(file, nullptr);
        return true;
    }
    // Reached when other handles of this name are open but this one is not among them.
    return ReportFailure(StorageEngineError::kFileNotListed, name);
}

BasicList<FileHandle*> const* DirectoryHandle::OpenFilesNamed(String const& name) const
{
    // The result points at the live list. It changes as files are added or removed, and it is gone
    // once the last file of that name is removed.
    return FindFileList(name);
}

std::size_t DirectoryHandle::OpenFileCount() const
{
    // Counts handles, not names: two handles on "x" and one on "y" give 3.
    std::size_t count = 0;
    for (FileList const* files : m_openFiles)
        count += files->size();
    return count;
}

DirectoryHandle::FileList* DirectoryHandle::FindFileList(String const& name) const
{
    for (FileList* files : m_openFiles) {
        // A list stores no name; its first file speaks for it, so the files of one list must agree
        // in name. The test for empty guards the call to front.
        if (!files->empty() && SameName(files->front()->FullName(false, false), name))
            return files;
    }
    return nullptr;
}

void DirectoryHandle::ForgetDirectory(DirectoryHandle* directory)
{
    m_childDirectories.remove_if([&](DirectoryHandle* child) { return child->Id() == directory->Id(); });
}

void DirectoryHandle::ForgetFile(FileHandle* file)
{
    // Every list is searched by id, so the file is not asked for its name. Returning straight
    // after the erase matters, since both iterators may be invalid by then.
    for (auto set = m_openFiles.begin(); set != m_openFiles.end(); ++set) {
        FileList* files = *set;
        for (auto it = files->begin(); it != files->end(); ++it) {
            if ((*it)->Id() != file->Id())
                continue;
            files->erase(it);
            if (files->empty()) {
                m_openFiles.erase(set);
                delete files;
            }
            return;
        }
    }
}

}
