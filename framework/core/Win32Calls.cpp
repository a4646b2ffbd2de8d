/*
 * Lets callers use String with the ANSI Win32 calls. Most functions only pass the text pointers on
 * and turn a BOOL into bool, so error details stay with the Win32 last-error value.
 * GetLogicalDriveStrings and GetVolumeInformation do more: they collect the output in fixed local
 * buffers and convert it to String. Handles are returned raw, so closing them is left to the
 * caller.
 */
#include "framework/core/Win32Calls.h"

#include <cctype>

namespace Ravo::Win32 {

namespace {

constexpr DWORD kBufferSize = 260;
// Each entry of GetLogicalDriveStringsA is "X:\" and a NUL.
constexpr DWORD kDriveEntrySize = 4;
// 65 entries of 4 bytes fill the 260-byte buffer exactly.
constexpr DWORD kMostDriveEntries = 65;

}

bool CopyFile(String const& source, String const& destination, BOOL failIfExists)
{
    return CopyFileA(source.CStr(), destination.CStr(), failIfExists) != FALSE;
}

bool CreateDirectory(String const& path, LPSECURITY_ATTRIBUTES securityAttributes)
{
    return CreateDirectoryA(path.CStr(), securityAttributes) != FALSE;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
    DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
    String const& face)
{
    // The caller owns the font and releases it with DeleteObject.
    return CreateFontA(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet, outPrecision,
        clipPrecision, quality, pitchAndFamily, face.CStr());
}

HANDLE CreateFile(String const& path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes,
    DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    // Failure is INVALID_HANDLE_VALUE and not null, so a null test does not detect it.
    return CreateFileA(path.CStr(), access, shareMode, securityAttributes, creationDisposition, flagsAndAttributes, templateFile);
}

bool DeleteFile(String const& path)
{
    return DeleteFileA(path.CStr()) != FALSE;
}

HANDLE FindFirstFile(String const& pattern, LPWIN32_FIND_DATAA findData)
{
    // A valid search handle is closed with FindClose, not CloseHandle.
    return FindFirstFileA(pattern.CStr(), findData);
}

bool FindNextFile(HANDLE find, LPWIN32_FIND_DATAA findData)
{
    // False also marks the normal end of the matches; GetLastError tells that from a real failure.
    return FindNextFileA(find, findData) != FALSE;
}

bool GetDiskFreeSpace(String const& root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
    LPDWORD totalClusters)
{
    return GetDiskFreeSpaceA(root.CStr(), sectorsPerCluster, bytesPerSector, freeClusters, totalClusters) != FALSE;
}

UINT GetDriveType(String const& root)
{
    return GetDriveTypeA(root.CStr());
}

DWORD GetFileAttributes(String const& path)
{
    // Failure gives INVALID_FILE_ATTRIBUTES, which has all bits set, so compare with it before
    // testing single flags.
    return GetFileAttributesA(path.CStr());
}

DWORD GetLogicalDriveStrings(String& drives)
{
    // Emptied before the call, so a failure leaves no letters from earlier use.
    drives = String();
    char buffer[kBufferSize] = {};
    DWORD const count = GetLogicalDriveStringsA(kBufferSize, buffer);
    if (count == 0)
        return 0;
    // Steps from one drive letter to the next; the extra NUL that ends the list stops the loop,
    // and the bounds keep the index inside the buffer.
    for (DWORD entry = 0; entry < kMostDriveEntries && entry * kDriveEntrySize < kBufferSize; ++entry) {
        char const letter = buffer[entry * kDriveEntrySize];
        if (letter == '\0')
            break;
        // The cast matters because toupper is undefined for negative char values other than EOF.
        drives += static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    }
    // The count leaves out the final NUL: for drives A and C it is 8, so the result is 2 and
    // drives holds "AC".
    return count / kDriveEntrySize;
}

bool GetVolumeInformation(String const& root, String& label, LPDWORD serialNumber, LPDWORD maximumComponentLength,
    LPDWORD fileSystemFlags, String& fileSystemName)
{
    char labelBuffer[kBufferSize] = {};
    char fileSystemBuffer[kBufferSize] = {};
    bool const done = GetVolumeInformationA(root.CStr(), labelBuffer, kBufferSize, serialNumber, maximumComponentLength,
                          fileSystemFlags, fileSystemBuffer, kBufferSize)
        != FALSE;
    // The buffers end in a NUL even when the call wrote all of them.
    labelBuffer[kBufferSize - 1] = '\0';
    fileSystemBuffer[kBufferSize - 1] = '\0';
    // Both outputs are assigned on either path, so old text in the caller's Strings does not
    // survive a failure.
    label = done ? String(labelBuffer) : String();
    fileSystemName = done ? String(fileSystemBuffer) : String();
    return done;
}

bool MoveFile(String const& from, String const& to)
{
    // Fails when the target already exists; nothing is replaced.
    return MoveFileA(from.CStr(), to.CStr()) != FALSE;
}

bool RemoveDirectory(String const& path)
{
    // The directory must be empty; its contents are not deleted.
    return RemoveDirectoryA(path.CStr()) != FALSE;
}

bool SetVolumeLabel(String const& root, String const& label)
{
    return SetVolumeLabelA(root.CStr(), label.CStr()) != FALSE;
}

bool SetWindowText(HWND window, String const& text)
{
    // For a window of this process the text goes as a message, so its window procedure runs before
    // this returns.
    return SetWindowTextA(window, text.CStr()) != FALSE;
}

}
