#pragma once
// Win32 kernel services for files, folders, drives and removable media, the standard
// output, Sleep, critical sections and named mutexes.
// Paths are ANSI texts ("C:\Data\config.ini", '\' or '/' between names); every
// failing call sets the last error (GetLastError) and returns the failure value.

#include <win32/base.h>

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

// Creation dispositions of CreateFileA.
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;

inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;

// Move methods of SetFilePointer.
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

// Drive types of GetDriveTypeA.
inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

// Control codes of DeviceIoControl on a drive's device ("\\.\X:").
inline constexpr DWORD IOCTL_STORAGE_MEDIA_REMOVAL = 0x002D4804;
inline constexpr DWORD IOCTL_STORAGE_EJECT_MEDIA = 0x002D4808;
inline constexpr DWORD FSCTL_LOCK_VOLUME = 0x00090018;
inline constexpr DWORD FSCTL_UNLOCK_VOLUME = 0x0009001C;
inline constexpr DWORD FSCTL_DISMOUNT_VOLUME = 0x00090020;
// The DOS request of the Windows 95 family's VWIN32 device (not emulated: the device is never found).
inline constexpr DWORD VWIN32_DIOC_DOS_IOCTL = 1;

// The input of IOCTL_STORAGE_MEDIA_REMOVAL: non-zero prevents removal, zero allows it.
struct PREVENT_MEDIA_REMOVAL {
    BYTE PreventMediaRemoval;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// Asynchronous transfers are not offered; the calls refuse a non-null OVERLAPPED.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// Drives and volumes.

// Writes "A:\", "C:\", ... each NUL-terminated, then a final NUL; returns the characters
// written without the final NUL, the buffer size needed when the buffer is too small.
DWORD WINAPI GetLogicalDriveStringsA(DWORD bufferLength, LPSTR buffer);
// The type of the drive of a root ("C:\" or "C:"; null for the current drive);
// DRIVE_NO_ROOT_DIR for letters that are not drives.
UINT WINAPI GetDriveTypeA(LPCSTR rootPathName);
// Cluster geometry of a drive; FALSE with ERROR_NOT_READY when the drive has no media.
BOOL WINAPI GetDiskFreeSpaceA(LPCSTR rootPathName, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
    LPDWORD numberOfFreeClusters, LPDWORD totalNumberOfClusters);
// Label, serial number and file-system name of a drive; any out argument may be null.
// FALSE with ERROR_NOT_READY without media, ERROR_INSUFFICIENT_BUFFER when a text does not fit.
BOOL WINAPI GetVolumeInformationA(LPCSTR rootPathName, LPSTR volumeNameBuffer, DWORD volumeNameSize,
    LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength, LPDWORD fileSystemFlags,
    LPSTR fileSystemNameBuffer, DWORD fileSystemNameSize);
// Sets (or, with null, clears) a drive's label; FALSE with ERROR_ACCESS_DENIED on CD drives.
BOOL WINAPI SetVolumeLabelA(LPCSTR rootPathName, LPCSTR volumeName);
// A control request on a device handle; FALSE with ERROR_NOT_SUPPORTED for codes the drive lacks.
BOOL WINAPI DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
    LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned, LPOVERLAPPED overlapped);

// Files.

// Opens or creates a file (GENERIC_READ/GENERIC_WRITE, FILE_SHARE_*, CREATE_NEW, CREATE_ALWAYS
// or OPEN_EXISTING), or a drive's device "\\.\X:". Never truncates an existing file unless
// CREATE_ALWAYS. Returns INVALID_HANDLE_VALUE on failure (ERROR_SHARING_VIOLATION when an
// open handle of this process does not share the access). Closed by CloseHandle.
HANDLE WINAPI CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
    LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition, DWORD flagsAndAttributes,
    HANDLE templateFile);
// Reads up to the count at the file pointer; TRUE with 0 bytes read at the end of the file.
BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD numberOfBytesToRead, LPDWORD numberOfBytesRead,
    LPOVERLAPPED overlapped);
// Writes at the file pointer; FALSE with ERROR_DISK_FULL when the disk fills.
BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD numberOfBytesToWrite, LPDWORD numberOfBytesWritten,
    LPOVERLAPPED overlapped);
// Devices of GetStdHandle.
inline constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
inline constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
// The process's standard output or error as a handle that WriteFile writes to; the same
// handle on every call until it is closed. INVALID_HANDLE_VALUE with ERROR_INVALID_PARAMETER
// for any other device.
HANDLE WINAPI GetStdHandle(DWORD standardHandle);
// Moves the file pointer (the high part, when given, extends the distance to 64 bits and
// receives the result's high part); returns the new pointer's low part, or
// INVALID_SET_FILE_POINTER with the last error set (ERROR_SUCCESS when that is the real value).
DWORD WINAPI SetFilePointer(HANDLE file, LONG distanceToMove, PLONG distanceToMoveHigh, DWORD moveMethod);
// Cuts or extends the file to the file pointer; needs write access.
BOOL WINAPI SetEndOfFile(HANDLE file);
// The file's size: the low part returned, the high part stored when asked for;
// INVALID_FILE_SIZE on failure.
DWORD WINAPI GetFileSize(HANDLE file, LPDWORD fileSizeHigh);

// Folders and names.

// The FILE_ATTRIBUTE_* bits of a file or folder (a trailing '\' is accepted for folders);
// INVALID_FILE_ATTRIBUTES on failure.
DWORD WINAPI GetFileAttributesA(LPCSTR fileName);
// Sets the read-only attribute of a file, the owner's write permission, or clears it;
// the other attributes are not kept, and a folder's permissions stay. FALSE with
// ERROR_ACCESS_DENIED on a CD drive.
BOOL WINAPI SetFileAttributesA(LPCSTR fileName, DWORD attributes);
// Starts a search of one folder; the last name may hold the wildcards '*' and '?'. Returns
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches. Closed by FindClose.
HANDLE WINAPI FindFirstFileA(LPCSTR fileName, LPWIN32_FIND_DATAA findFileData);
// The next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL WINAPI FindNextFileA(HANDLE findFile, LPWIN32_FIND_DATAA findFileData);
// Ends a search; FALSE with ERROR_INVALID_HANDLE for a handle that is not one.
BOOL WINAPI FindClose(HANDLE findFile);
// Creates a folder; FALSE with ERROR_ALREADY_EXISTS when the name exists.
BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);
// Removes an empty folder; FALSE with ERROR_DIR_NOT_EMPTY otherwise.
BOOL WINAPI RemoveDirectoryA(LPCSTR pathName);
// Deletes a file; FALSE with ERROR_ACCESS_DENIED for read-only files and folders.
BOOL WINAPI DeleteFileA(LPCSTR fileName);
// Moves or renames a file or folder; FALSE with ERROR_ALREADY_EXISTS when the new name exists.
// Files move across drives by copying.
BOOL WINAPI MoveFileA(LPCSTR existingFileName, LPCSTR newFileName);
// Copies a file with its attributes and last write time; with failIfExists, FALSE with
// ERROR_FILE_EXISTS when the new name exists.
BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists);
// Writes the current folder ("C:\Data"); returns its length, or the size needed with the NUL
// when the buffer is too small.
DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
// Makes an existing folder the current folder, kept as the caller spelt it (made
// absolute); FALSE with ERROR_DIRECTORY for a file. The process's Linux folder stays:
// programs started later begin in the current folder all the same.
BOOL WINAPI SetCurrentDirectoryA(LPCSTR pathName);
// Writes the Windows path of the program's file: the one its starter gave, else the
// "[system] module" setting, else where the program lies on a drive. Returns its length,
// or, when the buffer is too small, the size with the text cut to fit and
// ERROR_INSUFFICIENT_BUFFER; 0 with ERROR_FILE_NOT_FOUND when none is known.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
// Writes the folder for temporary files, ending in '\'; returns as GetCurrentDirectoryA.
DWORD WINAPI GetTempPathA(DWORD bufferLength, LPSTR buffer);

// Suspends the calling thread for the milliseconds given (0 yields the time slice). On
// the virtual clock of tests it moves the clock forward (see <win32/mmsystem.h>), and
// waits as long in real time only while a child of the process runs and none has ended
// unseen: a wait that polls another program then takes the polls of that program's run.
void WINAPI Sleep(DWORD milliseconds);

// Threads and critical sections.

// A number that names the calling thread while it runs; never 0.
DWORD WINAPI GetCurrentThreadId();

// A recursive lock for the threads of the process: the owner may enter again, and
// leaves once per entry. The layer keeps the lock itself behind LockSemaphore; the
// owner and the recursion count may be read by the caller.
struct CRITICAL_SECTION {
    void* LockSemaphore;
    // The id of the thread inside (0 when none).
    DWORD OwningThread;
    // How many times the owner has entered without leaving.
    LONG RecursionCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

// Makes the lock, owned by no thread; freed by DeleteCriticalSection.
void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section);
// Waits until no other thread is inside, then enters.
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section);
// Leaves once; a thread that is not inside changes nothing.
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section);
// Frees the lock; the section must not be entered then.
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section);

// Process and thread priorities. The layer records each value and reads it back; it never
// changes the scheduler, so a busy loop at a raised priority cannot starve the machine.
inline constexpr DWORD IDLE_PRIORITY_CLASS = 0x00000040;
inline constexpr DWORD BELOW_NORMAL_PRIORITY_CLASS = 0x00004000;
inline constexpr DWORD NORMAL_PRIORITY_CLASS = 0x00000020;
inline constexpr DWORD ABOVE_NORMAL_PRIORITY_CLASS = 0x00008000;
inline constexpr DWORD HIGH_PRIORITY_CLASS = 0x00000080;
inline constexpr DWORD REALTIME_PRIORITY_CLASS = 0x00000100;
inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;
// The pseudo handle of the calling process, (HANDLE)-1; it cannot fail.
HANDLE WINAPI GetCurrentProcess();
// The pseudo handle of the calling thread, (HANDLE)-2; it cannot fail.
HANDLE WINAPI GetCurrentThread();
// The process's priority class (NORMAL_PRIORITY_CLASS at the start); 0 with
// ERROR_INVALID_HANDLE for a handle other than GetCurrentProcess's.
DWORD WINAPI GetPriorityClass(HANDLE process);
// Records the process's priority class; FALSE with ERROR_INVALID_HANDLE for a handle other
// than GetCurrentProcess's, ERROR_INVALID_PARAMETER for a value that is no class.
BOOL WINAPI SetPriorityClass(HANDLE process, DWORD priorityClass);
// The calling thread's priority (THREAD_PRIORITY_NORMAL at its start);
// THREAD_PRIORITY_ERROR_RETURN with ERROR_INVALID_HANDLE for a handle other than
// GetCurrentThread's.
int WINAPI GetThreadPriority(HANDLE thread);
// Records the calling thread's priority; FALSE with ERROR_INVALID_HANDLE for a handle other
// than GetCurrentThread's, ERROR_INVALID_PARAMETER for a value that is no priority.
BOOL WINAPI SetThreadPriority(HANDLE thread, int priority);

// Debugger output: writes the text to standard error, each line after "[debug] ", and keeps
// it for the tests (plat::test::DebugOutput); a null text writes nothing. It cannot fail.
void WINAPI OutputDebugStringA(LPCSTR outputString);

// The system's locale: the ANSI code page ("[system] codepage": 1252 by default, 28591,
// or 932, which is only reported: the layer converts texts as Windows-1252 then) and the
// user's language, "[system] language" (1031, 1033 or 1036), else by LC_ALL,
// LC_MESSAGES or LANG: "de" 1031, "fr" 1036, any other 1033.
using LANGID = WORD;
// The ANSI code page; it cannot fail.
UINT WINAPI GetACP();
// The user's language; it cannot fail.
LANGID WINAPI GetUserDefaultLangID();

// Execution states: keeping the system and the display from sleeping.
using EXECUTION_STATE = DWORD;
inline constexpr EXECUTION_STATE ES_SYSTEM_REQUIRED = 0x00000001;
inline constexpr EXECUTION_STATE ES_DISPLAY_REQUIRED = 0x00000002;
inline constexpr EXECUTION_STATE ES_CONTINUOUS = 0x80000000;
// With ES_CONTINUOUS the state holds until changed (the display or system flag keeps the
// screen saver off); without it the flags only reset the idle timers. Returns the
// previous continuous state; 0 for unknown flags.
EXECUTION_STATE WINAPI SetThreadExecutionState(EXECUTION_STATE flags);

// A mutex shared by name between the processes of the user (names compare with case).
// A name that a process holds, this one included, gives a handle with the last error
// ERROR_ALREADY_EXISTS; a new one sets ERROR_SUCCESS. The name is held until the
// creating process closes its last handle or ends, however it ends. Null with
// ERROR_ACCESS_DENIED when the runtime folder is not this user's alone. The initial
// owner flag is accepted and changes nothing.
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
