#pragma once
// The ANSI Win32 calls that the framework makes with Strings. Each passes the text of
// its String arguments (the empty text for a string without text) and returns what the
// call returns; the bool ones tell whether it returned non-zero.

#include "framework/core/String.h"

#include <win32/gdi.h>
#include <win32/kernel.h>
#include <win32/user.h>

namespace Ravo::Win32 {

using Omk::String;

bool CopyFile(String const& source, String const& destination, BOOL failIfExists);
bool CreateDirectory(String const& path, LPSECURITY_ATTRIBUTES securityAttributes);
// The font, or null.
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
    DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
    String const& face);
// The file handle, or INVALID_HANDLE_VALUE.
HANDLE CreateFile(String const& path, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes,
    DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
bool DeleteFile(String const& path);
// The search handle, or INVALID_HANDLE_VALUE.
HANDLE FindFirstFile(String const& pattern, LPWIN32_FIND_DATAA findData);
bool FindNextFile(HANDLE find, LPWIN32_FIND_DATAA findData);
bool GetDiskFreeSpace(String const& root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector, LPDWORD freeClusters,
    LPDWORD totalClusters);
UINT GetDriveType(String const& root);
DWORD GetFileAttributes(String const& path);
// Empties drives and appends the upper-cased letter of each drive; returns the call's
// character count divided by 4, or 0 (drives left empty) when the call fails.
DWORD GetLogicalDriveStrings(String& drives);
// The label and the file-system name come back in the two Strings, both empty when the
// call fails.
bool GetVolumeInformation(String const& root, String& label, LPDWORD serialNumber, LPDWORD maximumComponentLength,
    LPDWORD fileSystemFlags, String& fileSystemName);
bool MoveFile(String const& from, String const& to);
bool RemoveDirectory(String const& path);
bool SetVolumeLabel(String const& root, String const& label);
bool SetWindowText(HWND window, String const& text);

}
