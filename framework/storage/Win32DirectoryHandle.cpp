#include "framework/storage/Win32DirectoryHandle.h"

#include "framework/core/Error.h"
#include "framework/core/Win32Calls.h"
#include "framework/core/Win32String.h"
#include "framework/storage/Descriptor.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/StorageFronts.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/StorageSystem.h"
#include "framework/storage/Win32StorageEngine.h"

#include <win32/kernel.h>

namespace Ravo::Omk {

namespace {

bool Has(DWORD attributes, DWORD bit)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & bit) != 0;
}

// One text that every folder shares.
String const& NativeSeparator()
{
    static String const separator("\\");
    return separator;
}

bool IsDotName(String const& name)
{
    return name == "." || name == "..";
}

std::uint64_t Combine(DWORD high, DWORD low)
{
    return (std::uint64_t(high) << 32) | low;
}

// The found name of find data; the platform ends it with a NUL within the field.
Win32String FoundName(WIN32_FIND_DATAA& data)
{
    data.cFileName[MAX_PATH - 1] = '\0';
    return Win32String(data.cFileName);
}

// True when the file at destination may be deleted to make room for the file at source:
// they are two files, and nothing holds the source open (its move would fail once the
// destination is gone). An open of the source that shares nothing keeps out every other
// open of the same file, so the destination then opens only when it is another file; two
// names that differ only in case, or two folder handles on one folder, come out the same.
bool MayReplace(String const& source, String const& destination)
{
    HANDLE const held = Win32::CreateFile(source, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (held == INVALID_HANDLE_VALUE)
        return false;
    HANDLE const other =
        Win32::CreateFile(destination, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    bool const distinct = other != INVALID_HANDLE_VALUE;
    if (distinct)
        CloseHandle(other);
    CloseHandle(held);
    return distinct;
}

}

Win32DirectoryHandle::Win32DirectoryHandle(StorageEngine* engine, String const& name, DWORD attributes)
    : DirectoryHandle(engine, name, name, NativeSeparator()), m_storageEngine(engine)
{
    m_readable = true;
    m_writeable = true;
    m_deletable = true;
    m_archived = Has(attributes, FILE_ATTRIBUTE_ARCHIVE);
    m_hidden = Has(attributes, FILE_ATTRIBUTE_HIDDEN);
}

Win32DirectoryHandle::~Win32DirectoryHandle() = default;

DWORD Win32DirectoryHandle::EntryAttributes(String const& name)
{
    if (!m_storageEngine || !m_storageEngine->IsValidName(name) || !IsSafeComponent(name))
        return INVALID_FILE_ATTRIBUTES;
    return Win32::GetFileAttributes(NativeEntryPath(*this, name));
}

bool Win32DirectoryHandle::Delete(String const& name)
{
    // The empty name would name this folder itself ("C:\Data\").
    if (!StorageFronts::AcceptEntryName(this, name))
        return false;
    String const path = NativeEntryPath(*this, name);
    // A name that does not exist goes the folder way too (the failure value has every bit
    // set); opening it then fails with the storage system's reports.
    if ((Win32::GetFileAttributes(path) & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return DeleteFolder(name, path);
    return Win32::DeleteFile(path);
}

bool Win32DirectoryHandle::DeleteFolder(String const& name, String const& path)
{
    StorageSystem* system = StorageSystemOf(this);
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    StorageSearchCriterion criterion;
    criterion.m_kind = StorageSearchCriterion::kDirectory;
    criterion.m_mayOpenExisting = true;
    criterion.m_name = &name;
    criterion.m_parent = this;
    ResourceHandle* handle = system->Open(criterion, nullptr);
    if (!handle)
        return ReportFailure(ResourceSystemError::kOpenFailed);
    auto* folder = dynamic_cast<Win32DirectoryHandle*>(handle);
    if (!folder) {
        ReportFailure(ResourceSystemError::kNoHandle, "Subdir");
        system->Close(handle, nullptr);
        return false;
    }
    // A failing entry does not stop the others; the folder then stays, and so does the
    // entry, which RemoveDirectoryA below tells.
    BasicList<Descriptor*> entries;
    folder->Enumerate("*", entries);
    for (Descriptor* entry : entries) {
        folder->Delete(entry->m_name);
        delete entry;
    }
    system->Close(folder, nullptr);
    return Win32::RemoveDirectory(path);
}

bool Win32DirectoryHandle::Move(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite)
{
    if (!source || source->EngineId() != EngineId())
        return DirectoryHandle::Move(name, source, mergeDirectories, overwrite);
    if (!StorageFronts::AcceptEntryName(this, name))
        return false;
    String const from = NativeEntryPath(*source, name);
    String const to = NativeEntryPath(*this, name);
    if (!source->HasFile(name) || from.CStr()[0] != to.CStr()[0])
        return DirectoryHandle::Move(name, source, mergeDirectories, overwrite);
    if (HasFile(name)) {
        if (!overwrite)
            return ReportFailure(StorageEngineError::kFileExists);
        // The platform cannot replace a file in one step: the destination goes first, so it
        // must not be the source itself, nor a file the source cannot take the place of.
        if (!MayReplace(from, to))
            return ReportFailure(StorageEngineError::kTransferFailed, name);
        if (!Delete(name))
            return ReportFailure(StorageEngineError::kTransferFailed);
    }
    if (!Win32::MoveFile(from, to))
        return ReportFailure(StorageEngineError::kTransferFailed);
    return true;
}

bool Win32DirectoryHandle::Copy(String const& name, DirectoryHandle* source, bool mergeDirectories, bool overwrite)
{
    if (!source || source->EngineId() != EngineId())
        return DirectoryHandle::Copy(name, source, mergeDirectories, overwrite);
    if (!StorageFronts::AcceptEntryName(this, name))
        return false;
    if (!source->HasFile(name))
        return DirectoryHandle::Copy(name, source, mergeDirectories, overwrite);
    String const from = NativeEntryPath(*source, name);
    String const to = NativeEntryPath(*this, name);
    if (!Win32::CopyFile(from, to, overwrite ? FALSE : TRUE))
        return ReportFailure(StorageEngineError::kTransferFailed);
    return true;
}

bool Win32DirectoryHandle::IsEmpty()
{
    String pattern = FullName(true, true);
    pattern += "\\*";
    WIN32_FIND_DATAA data{};
    HANDLE const search = Win32::FindFirstFile(pattern, &data);
    if (search == INVALID_HANDLE_VALUE)
        return true;
    bool empty = true;
    do {
        if (!IsDotName(FoundName(data))) {
            empty = false;
            break;
        }
    } while (Win32::FindNextFile(search, &data));
    FindClose(search);
    return empty;
}

bool Win32DirectoryHandle::HasDirectory(String const& name)
{
    DWORD const attributes = DirectoryAttributes(name);
    m_found = attributes != INVALID_FILE_ATTRIBUTES;
    m_foundName = name;
    m_foundAttributes = attributes;
    return m_found;
}

DWORD Win32DirectoryHandle::FoundDirectoryAttributes(String const& name)
{
    if (m_found && m_foundName == name)
        return m_foundAttributes;
    return DirectoryAttributes(name);
}

DWORD Win32DirectoryHandle::DirectoryAttributes(String const& name)
{
    if (IsDotName(name))
        return INVALID_FILE_ATTRIBUTES;
    DWORD const attributes = EntryAttributes(name);
    return Has(attributes, FILE_ATTRIBUTE_DIRECTORY) ? attributes : INVALID_FILE_ATTRIBUTES;
}

bool Win32DirectoryHandle::HasFile(String const& name)
{
    DWORD const attributes = EntryAttributes(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int Win32DirectoryHandle::Enumerate(String const& pattern, BasicList<Descriptor*>& entries)
{
    if (pattern.FindFirstOf("\\/:") != String::kNotFound) {
        ReportFailure(StorageEngineError::kInvalidName, pattern);
        return 0;
    }
    String const folder = FullName(true, true);
    String path = folder;
    path += "\\";
    path += pattern;
    WIN32_FIND_DATAA data{};
    HANDLE const search = Win32::FindFirstFile(path, &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    bool const writeable = Writeable();
    int count = 0;
    bool atStart = true;
    do {
        Win32String const name = FoundName(data);
        if (atStart && IsDotName(name))
            continue;
        atStart = false;
        String entryPath = folder;
        entryPath += "\\";
        entryPath += name;
        DWORD attributes = Win32::GetFileAttributes(entryPath);
        // An entry gone since the search started keeps what the search found.
        if (attributes == INVALID_FILE_ATTRIBUTES)
            attributes = data.dwFileAttributes;
        auto* entry = new Descriptor;
        entry->m_name = name;
        entry->m_isDirectory = Has(attributes, FILE_ATTRIBUTE_DIRECTORY);
        entry->m_readable = true;
        entry->m_writeable = !Has(attributes, FILE_ATTRIBUTE_READONLY) && writeable;
        entry->m_deletable = entry->m_writeable;
        entry->m_archived = Has(attributes, FILE_ATTRIBUTE_ARCHIVE);
        entry->m_hidden = Has(attributes, FILE_ATTRIBUTE_HIDDEN);
        entry->m_creationTime = Combine(data.ftCreationTime.dwHighDateTime, data.ftCreationTime.dwLowDateTime);
        entry->m_lastWriteTime = Combine(data.ftLastWriteTime.dwHighDateTime, data.ftLastWriteTime.dwLowDateTime);
        entry->m_lastAccessTime = Combine(data.ftLastAccessTime.dwHighDateTime, data.ftLastAccessTime.dwLowDateTime);
        entry->m_size = Combine(data.nFileSizeHigh, data.nFileSizeLow);
        entries.push_back(entry);
        ++count;
    } while (Win32::FindNextFile(search, &data));
    FindClose(search);
    return count;
}

bool Win32DirectoryHandle::Name(String const& newName)
{
    String to;
    if (!NativeRenamePath(*this, Parent(), newName, StorageEngineError::kRootRename, to))
        return false;
    String const from = FullName(true, true);
    if (!Win32::MoveFile(from, to))
        return ReportFailure(StorageEngineError::kTransferFailed);
    m_nativeName = newName;
    m_name = m_nativeName;
    return true;
}

}
