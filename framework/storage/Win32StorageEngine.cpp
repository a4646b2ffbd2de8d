/*
 * Makes, matches and deletes the handles that stand for Windows drives, folders and files.
 * MatchSearchCriterion tells from the shape of a criterion whether it belongs here; NewHandle
 * branches on the same kind to one of three private builders. The volume builder turns a symbolic
 * name into a drive letter, while the other two work out a native path, test whether the entry
 * exists and then open or create it as the criterion permits. Failures are reported where they are
 * found and come back as null or false. The free functions at the end build native paths for
 * entries and renames.
 */
#include "framework/storage/Win32StorageEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/TextHelpers.h"
#include "framework/core/Win32Calls.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/DirectoryHandle.h"
#include "framework/storage/FileHandle.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/VolumeHandle.h"
#include "framework/storage/Win32DirectoryHandle.h"
#include "framework/storage/Win32FileHandle.h"
#include "framework/storage/Win32VolumeHandle.h"

#include <win32/kernel.h>

#include <algorithm>

namespace Ravo::Omk {

namespace {

// A volume name as the scan format "%*[FHCR]D%d%c" reads it with exactly one field
// converted: kind letters, 'D', a decimal number (after optional white space and one
// sign) and nothing after it.
struct VolumeName {
    // The first letter of the name alone. Further kind letters are accepted but have no effect, so
    // "HCD2" gives 'H' and 2.
    char kind = 0;
    // The number's low 16 bits.
    std::uint16_t number = 0;
};

bool IsKindLetter(char c)
{
    return c == 'F' || c == 'H' || c == 'C' || c == 'R';
}

// The range from '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return.
// The test does not depend on the locale.
bool IsScanSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Moves one index over the name and fills scanned only after the whole text has fitted, so a false
// answer leaves it untouched. "HD12" gives 'H' and 12, and "HD +1" gives 'H' and 1; "D0", "HD" and
// "HD1x" are refused.
bool ScanVolumeName(String const& name, VolumeName& scanned)
{
    char const* text = name.CStr();
    std::uint32_t const length = name.Length();
    std::uint32_t i = 0;
    // 'D' is not a kind letter, so the run stops at it by itself.
    while (i < length && IsKindLetter(text[i]))
        ++i;
    if (i == 0 || i >= length || text[i] != 'D')
        return false;
    ++i;
    while (i < length && IsScanSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Remembered so that a name with a sign but no digit after it, such as "HD-", can be told from
    // a number.
    std::uint32_t const digits = i;
    // Only the low 16 bits count, so the value is kept modulo 2^16 and never overflows.
    std::uint16_t value = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9') {
        // The sum is at most 655359 before the cast, which fits an unsigned int. "HD65537"
        // therefore scans as number 1.
        value = static_cast<std::uint16_t>(value * 10u + static_cast<unsigned>(text[i] - '0'));
        ++i;
    }
    if (i == digits || i != length)
        return false;
    scanned.kind = text[0];
    // A negative number wraps: "HD-1" becomes 65535, which is more drives than there are letters,
    // so it resolves to nothing.
    scanned.number = negative ? static_cast<std::uint16_t>(0u - value) : value;
    return true;
}

// Kind 'F' ends in the default branch, because ResolveVolumeName settles floppy names before it
// asks here.
bool IsDriveOfKind(UINT type, char kind)
{
    switch (kind) {
    case 'H':
        return type == DRIVE_FIXED;
    case 'C':
        return type == DRIVE_CDROM;
    case 'R':
        // Removable, network and RAM drives are counted together in one sequence. A drive of
        // unknown type, or without a root, belongs to no kind and is passed over.
        return type == DRIVE_REMOVABLE || type == DRIVE_REMOTE || type == DRIVE_RAMDISK;
    default:
        return false;
    }
}

// A character that the platform refuses in a name.
bool IsRefusedInName(char c)
{
    switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
        return true;
    default:
        return false;
    }
}

String RootOf(char letter)
{
    char const root[] = {letter, ':', '\\', '\0'};
    return String(root);
}

}

Win32StorageEngine::Win32StorageEngine(std::uint32_t id, String const& name) : StorageEngine(id, name)
{
}

Win32StorageEngine::~Win32StorageEngine() = default;

// A criterion that AsStorageCriterion does not accept, or one of another kind, gives null without
// a report, so null alone does not prove that an error was reported. The resource plays no part in
// the choice.
ResourceHandle* Win32StorageEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource* resource)
{
    auto const* storage = AsStorageCriterion(criterion);
    if (!storage)
        return nullptr;
    switch (storage->m_kind) {
    case StorageSearchCriterion::kVolume:
        return NewVolumeHandle(*storage);
    case StorageSearchCriterion::kDirectory:
        return NewDirectoryHandle(*storage);
    case StorageSearchCriterion::kFile:
        return NewFileHandle(*storage);
    default:
        return nullptr;
    }
}

ResourceHandle* Win32StorageEngine::NewVolumeHandle(StorageSearchCriterion const& criterion)
{
    if (!criterion.m_name)
        return nullptr;
    // The drive is not asked for its media here: the first operation that needs it finds out.
    String const letter = ResolveVolumeName(*criterion.m_name);
    if (letter.IsEmpty())
        return ReportFailureNull(StorageEngineError::kNoSuchDrive, *criterion.m_name);
    // The letter is resolved once, before the handle is made. The handle's platform calls work
    // from that letter and not from the volume name.
    return new Win32VolumeHandle(this, *criterion.m_name, letter);
}

// Name and parent together take precedence over a source volume. An existing folder needs
// m_mayOpenExisting and a missing one needs m_mayCreate; a criterion with neither pair nor volume
// gives null without a report.
ResourceHandle* Win32StorageEngine::NewDirectoryHandle(StorageSearchCriterion const& criterion)
{
    if (criterion.m_name && criterion.m_parent) {
        String const& name = *criterion.m_name;
        DirectoryHandle& parent = *criterion.m_parent;
        // The native path is made only when it is needed: an opened folder has no use for it.
        auto const path = [&] { return NativeEntryPath(parent, name); };
        // A folder of this engine tells the attributes with the answer.
        auto* const folder = dynamic_cast<Win32DirectoryHandle*>(&parent);
        // Doubles as the "not found" answer for a parent of this engine. For any other parent it
        // keeps this value and HasDirectory decides instead.
        DWORD attributes = INVALID_FILE_ATTRIBUTES;
        if (folder)
            attributes = criterion.m_foundByCaller ? folder->FoundDirectoryAttributes(name) : folder->DirectoryAttributes(name);
        if (folder ? attributes != INVALID_FILE_ATTRIBUTES : parent.HasDirectory(name)) {
            if (!criterion.m_mayOpenExisting)
                return ReportFailureNull(StorageEngineError::kDirectoryExists, path());
            // The attributes are in hand already, so the platform is not asked a second time.
            if (folder)
                return new Win32DirectoryHandle(this, name, attributes);
        } else if (!criterion.m_mayCreate) {
            return ReportFailureNull(StorageEngineError::kNoSuchDirectory, path());
        } else if (!Win32::CreateDirectory(path(), nullptr)) {
            return ReportFailureNull(StorageEngineError::kCreateDirectoryFailed, path());
        }
        // Reached by a folder just created and by one found through a parent of another type; in
        // both cases the attributes are still to be read.
        return new Win32DirectoryHandle(this, name, Win32::GetFileAttributes(path()));
    }
    if (criterion.m_sourceVolume) {
        // The root of the volume ("C:\"); no folder is created or tested.
        String path = criterion.m_sourceVolume->FullName(true, true);
        path += ":\\";
        // A root has no entry name, hence the empty text. Whatever GetFileAttributes answers goes
        // to the handle without a test.
        return new Win32DirectoryHandle(this, String(), Win32::GetFileAttributes(path));
    }
    return nullptr;
}

// Takes name and folder from the criterion itself or, failing that, from its source file, which
// amounts to opening that file again under this criterion's access style.
ResourceHandle* Win32StorageEngine::NewFileHandle(StorageSearchCriterion const& criterion)
{
    String name;
    DirectoryHandle* directory = nullptr;
    if (criterion.m_name && criterion.m_parent) {
        name = *criterion.m_name;
        directory = criterion.m_parent;
    } else if (criterion.m_sourceFile) {
        name = criterion.m_sourceFile->FullName(false, false);
        directory = criterion.m_sourceFile->Directory();
    }
    // Also reached when the source file has no folder. Nothing has been reported by then.
    if (!directory)
        return nullptr;

    String path = directory->FullName(true, true);
    path += directory->Separator(true);
    path += name;
    AccessStyle const style = criterion.m_accessStyle ? *criterion.m_accessStyle : AccessStyle();

    // This one answer decides which permission is needed, which disposition OpenFile uses and
    // which error is reported.
    bool const exists = directory->HasFile(name);
    if (exists ? !criterion.m_mayOpenExisting : !criterion.m_mayCreate)
        return ReportFailureNull(exists ? StorageEngineError::kFileExists : StorageEngineError::kNoSuchFile, path);
    HANDLE const file = OpenFile(path, style, !exists);
    // OpenFile has reported the platform's failure already. This second report adds whether the
    // file was being opened or created.
    if (!file)
        return ReportFailureNull(exists ? StorageEngineError::kPlatformOpenFailed : StorageEngineError::kCreateFileFailed, path);
    // From here on the platform file belongs to the handle.
    return new Win32FileHandle(this, name, style, file, Win32::GetFileAttributes(path), directory->Writeable());
}

// The handle must not be null. True comes back whether it was deleted or kept, so the result does
// not tell a caller if the pointer is still valid.
bool Win32StorageEngine::DeleteHandle(ResourceHandle* handle, Resource* resource)
{
    if (handle->ReferenceCount() != 0)
        return true;
    // A file handle closes its platform file as it goes.
    delete handle;
    return true;
}

bool Win32StorageEngine::MatchSearchCriterion(ResourceSearchCriterion const& criterion)
{
    auto const* storage = AsStorageCriterion(criterion);
    if (!storage)
        return false;
    // Accepts null, and compares engine ids and not engine addresses.
    auto const ours = [this](ResourceHandle const* handle) { return handle && handle->EngineId() == Id(); };
    switch (storage->m_kind) {
    case StorageSearchCriterion::kVolume:
        // Only the form of the name counts here. "HD9" matches on a machine with one fixed drive,
        // and NewVolumeHandle then reports kNoSuchDrive.
        if (storage->m_name && !storage->m_parentDirectory)
            return IsVolumeName(*storage->m_name);
        return ours(storage->m_sourceVolume);
    case StorageSearchCriterion::kDirectory:
        // When name and parent are both given the parent alone decides; the source volume is not
        // looked at as a second chance.
        if (storage->m_name && storage->m_parent)
            return ours(storage->m_parent);
        return ours(storage->m_sourceVolume);
    case StorageSearchCriterion::kFile:
        if (storage->m_name && storage->m_parent)
            return ours(storage->m_parent);
        return ours(storage->m_sourceFile);
    default:
        return false;
    }
}

bool Win32StorageEngine::MatchSearchCriterionThorough(ResourceSearchCriterion const& criterion)
{
    return ReportFailure(ResourceSystemError::kNotSupported, "Win32StorageEngine::MatchSearchCriterionThorough");
}

bool Win32StorageEngine::IsValidName(String const& name)
{
    char const* const text = name.CStr();
    // Over an empty range none_of is true, which is how the empty name passes.
    return std::none_of(text, text + name.Length(), IsRefusedInName);
}

HANDLE Win32StorageEngine::OpenFile(String const& nativePath, AccessStyle const& style, bool create)
{
    // With neither flag set the access is 0, which lets the platform open the file for queries
    // such as its attributes but not for its data.
    DWORD const access = (style.m_read ? GENERIC_READ : 0) | (style.m_write ? GENERIC_WRITE : 0);
    // With neither flag set no one else can open the file for reading or writing while this handle
    // is open.
    DWORD const share = (style.m_shareRead ? FILE_SHARE_READ : 0) | (style.m_shareWrite ? FILE_SHARE_WRITE : 0);
    // Never a truncating disposition: the configuration writers cut their files with SetSize.
    HANDLE const file =
        Win32::CreateFile(nativePath, access, share, nullptr, create ? CREATE_NEW : OPEN_EXISTING, 0, nullptr);
    // CreateFile marks failure with INVALID_HANDLE_VALUE, which is not null. It is turned into
    // null here so that callers can test the result plainly.
    if (file == INVALID_HANDLE_VALUE)
        return ReportFailureNull(StorageEngineError::kPlatformOpenFailed, nativePath);
    return file;
}

bool Win32StorageEngine::IsVolumeName(String const& name)
{
    VolumeName scanned;
    return ScanVolumeName(name, scanned);
}

// Walks the drive letters in order and counts down over those of the wanted kind. With A floppy, C
// fixed, D CD-ROM and E fixed, "HD1" skips A, lowers the count to 0 at C, passes over D and
// returns "E".
String Win32StorageEngine::ResolveVolumeName(String const& name)
{
    VolumeName scanned;
    if (!ScanVolumeName(name, scanned))
        return String();
    String letters;
    // Read as one character per drive, in letter order, such as "ACDE".
    Win32::GetLogicalDriveStrings(letters);
    std::uint32_t const count = letters.Length();
    char const* letter = letters.CStr();

    if (scanned.kind == 'F') {
        if (scanned.number == 0) {
            // Number 0 is the first floppy drive present: A, or B on a machine that has no A.
            if (count > 0 && (letter[0] == 'A' || letter[0] == 'B'))
                return String(letter[0] == 'A' ? "A" : "B");
            return String();
        }
        // B in second place means that A comes before it, so number 1 needs both drives.
        if (scanned.number == 1 && count >= 2 && letter[1] == 'B')
            return String("B");
        return String();
    }

    // The floppy drives are known by their letters and are not counted with the others.
    std::uint32_t first = 0;
    // Windows calls floppy drives removable too, so without this step "RD0" could name A.
    while (first < count && (letter[first] == 'A' || letter[first] == 'B'))
        ++first;
    std::uint16_t remaining = scanned.number;
    for (std::uint32_t i = first; i < count; ++i) {
        if (!IsDriveOfKind(Win32::GetDriveType(RootOf(letter[i])), scanned.kind))
            continue;
        // Tested before the decrement, so the unsigned count never wraps.
        if (remaining == 0)
            return letters.Substr(i, 1);
        --remaining;
    }
    return String();
}

Win32StorageEngine* CreateWin32StorageEngine(Win32StorageEngine* given)
{
    return CreateOnBase(given, CreateStorageEngine, kWin32StorageEngineId, DefaultResourceName("Win32 Storage Engine"));
}

String NativeEntryPath(DirectoryHandle& directory, String const& name)
{
    // Built in a text of its own: a copy of the folder's full name would be copied again to grow.
    String path;
    directory.AppendFullName(path, true);
    path += "\\";
    path += name;
    return path;
}

// Checks the engine, then the name, then the folder, and sets path only when all three pass. It
// computes text alone; the rename itself is left to the caller.
bool NativeRenamePath(ResourceHandle const& handle, DirectoryHandle* folder, String const& newName, ErrorId noFolder,
                      String& path)
{
    auto* engine = dynamic_cast<Win32StorageEngine*>(handle.Engine());
    if (!engine)
        return ReportFailure(StorageEngineError::kForeignEngine);
    // No report is added here, since AcceptEntryName makes its own.
    if (!engine->AcceptEntryName(newName))
        return false;
    if (!folder)
        return ReportFailure(noFolder);
    path = NativeEntryPath(*folder, newName);
    return true;
}

}
