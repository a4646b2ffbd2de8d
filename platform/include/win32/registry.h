#pragma once
// Win32 registry services over one text file ("[registry] file"): keys of the current
// user's and the machine's hives holding string values. Key and value names compare
// without regard to case and keep their spelling. Every function returns its error
// code (ERROR_SUCCESS on success) and leaves the last error alone.

#include <win32/kernel.h>

using REGSAM = DWORD;
using PHKEY = HKEY*;
using LSTATUS = LONG;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002));

// Access rights of an opened key.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Value types: only strings are stored.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
// What RegCreateKeyExA did.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

inline constexpr LONG ERROR_MORE_DATA = 234;
// The registry file holds lines that cannot be read; it is not written over.
inline constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;
// The key of an open handle is no longer in the registry.
inline constexpr LONG ERROR_KEY_DELETED = 1018;

// Opens a key below an open key (a null or empty sub key opens the key itself).
// ERROR_FILE_NOT_FOUND when the key does not exist.
LSTATUS WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Opens a key, creating it and its missing ancestors; the disposition tells which.
LSTATUS WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
    REGSAM desired, LPSECURITY_ATTRIBUTES securityAttributes, PHKEY result, LPDWORD disposition);
// Reads a value (a null or empty name is the key's default value) as REG_SZ with its
// terminating NUL. Without a buffer it gives the size in bytes in *size; a buffer too
// small gives ERROR_MORE_DATA with the size needed. ERROR_FILE_NOT_FOUND for a missing
// value, ERROR_KEY_DELETED when the key went away, ERROR_ACCESS_DENIED without
// KEY_QUERY_VALUE.
LSTATUS WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
    LPDWORD size);
// Stores a REG_SZ value; its text ends at the first NUL within the size. Line breaks
// cannot be stored (ERROR_INVALID_PARAMETER), nor other types (ERROR_NOT_SUPPORTED).
LSTATUS WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
    DWORD size);
// Removes a value; ERROR_FILE_NOT_FOUND when it does not exist.
LSTATUS WINAPI RegDeleteValueA(HKEY key, LPCSTR valueName);
// Closes an opened key; the predefined keys need no closing but may be closed.
LSTATUS WINAPI RegCloseKey(HKEY key);

// Private profile (ini) files: "[section]" lines and "key=value" lines, 8-bit text. A file
// named without a folder is one of the Windows folder (the machine's value "SystemRoot" of
// "Software\Microsoft\Windows\CurrentVersion", else "C:\WINDOWS"); a relative path is
// found from the current folder.

// Copies the value of the key in the section (names compared without regard to case; blanks
// around the value and one pair of double quotes around it left out), or the default (without
// its trailing blanks) when the file, the section or the key is missing. The text is cut to
// size - 1 characters; returns the characters copied. A null key gives the section's key
// names and a null section the file's section names, each ending in a NUL, with a final NUL.
DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
    LPCSTR fileName);
// Sets the key in the section: in its line, else at the end of the section, else in a new
// section at the end of the file, which is made when missing (its folder must exist). A null
// value removes the key, a null key the section; removing from a missing file makes none.
// The rest of the file stays as it was; new lines end in CR LF. FALSE with
// ERROR_INVALID_PARAMETER for a value, key or section holding CR or LF (which would add
// lines), a key holding '=' and a section holding ']'; ERROR_PATH_NOT_FOUND without the
// folder; ERROR_ACCESS_DENIED for a read-only file or drive.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
