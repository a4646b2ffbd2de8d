/*
 * Answers questions about one drive and controls the removal of its media. Size, label and serial
 * queries go to the platform through the root path built from the drive letter. Lock, unlock and
 * eject first test the drive type and then part by system: Windows NT gets a control request on
 * the drive's own device, the Windows 95 family gets DOS register blocks sent through VWIN32. Both
 * ways run inside WithDevice, which opens the device, hands it to a function object and closes it
 * again.
 */
#include "framework/storage/Win32VolumeHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/core/Win32Calls.h"
#include "framework/core/Win32EngineHook.h"
#include "framework/storage/StorageEngine.h"
#include "framework/storage/Win32StorageEngine.h"

#include <win32/kernel.h>

namespace Ravo::Omk {

namespace {

// The MS-DOS generic block-device request (interrupt 21h, function 440Dh) through the
// VWIN32 device of the Windows 95 family: the register block that DeviceIoControl takes
// and returns, and the parameter block of the removable-media requests.
struct DosRegisters {
    // The block is passed to DeviceIoControl as raw memory, so the order and size of these fields
    // are part of the interface and must stay as they are.
    DWORD ebx = 0;
    DWORD edx = 0;
    DWORD ecx = 0;
    DWORD eax = 0;
    DWORD edi = 0;
    DWORD esi = 0;
    DWORD flags = 0;
};

struct RemovalParameters {
    // The caller sets operation and the system fills in lockCount, through the address in EDX.
    BYTE operation = 0;
    BYTE lockCount = 0;
};

constexpr DWORD kDosIoctl = 0x440D;
// Goes into ECX, as the eject code does, while EAX holds kDosIoctl for both.
constexpr DWORD kLockOrUnlockMedia = 0x0848;
constexpr DWORD kEjectMedia = 0x0849;
constexpr BYTE kLockOperation = 0;
constexpr BYTE kUnlockOperation = 1;
constexpr BYTE kQueryLockOperation = 2;
// Bit 0 of the flags, which DOS calls set to signal an error.
constexpr DWORD kCarryFlag = 1;
// What the query answers in EAX for a volume that is not locked.
constexpr DWORD kNotLockedAnswer = 1;
constexpr DWORD kNotLockedAnswerB0 = 0xB0;

// Opens a device, runs the requests on it and closes it.
// StorageEngineError::kPlatformOpenFailed with the shown name when the device does not open,
// Win32StorageEngineError::kMediaRequestFailed when the requests fail; false then.
template <class Requests>
bool WithDevice(String const& path, DWORD access, DWORD share, DWORD disposition, DWORD flags,
                String const& shownName, Requests requests)
{
    HANDLE const device = Win32::CreateFile(path, access, share, nullptr, disposition, flags, nullptr);
    if (device == INVALID_HANDLE_VALUE)
        return ReportFailure(StorageEngineError::kPlatformOpenFailed, shownName);
    // The result is kept until the device is closed, so a failed request leaves no open handle
    // behind.
    bool const done = requests(device);
    CloseHandle(device);
    if (!done)
        return ReportFailure(Win32StorageEngineError::kMediaRequestFailed);
    return true;
}

// The VWIN32 device of the Windows 95 family, as WithDevice.
template <class Requests>
bool WithDosDevice(Requests requests)
{
    // The device is a driver reached by name and not a file, so no access, sharing or disposition
    // is given. For such a driver the delete-on-close flag asks for it to be unloaded with its
    // last handle.
    return WithDevice("\\\\.\\vwin32", 0, 0, 0, FILE_FLAG_DELETE_ON_CLOSE, "VWIN32.VXD", requests);
}

// One request; out receives the registers that the system returns. The Windows 95 family
// is 32-bit, so a parameter block's address fits EDX.
bool SendDosRequest(HANDLE device, DosRegisters const& in, DosRegisters& out)
{
    // A copy, because DeviceIoControl takes a pointer to non-const input. The caller's block stays
    // as it was and can be sent again.
    DosRegisters request = in;
    DWORD returned = 0;
    // True means only that the call went through. Whether DOS carried out the request stands in
    // the flags of out, which CarryClear reads.
    return DeviceIoControl(device, VWIN32_DIOC_DOS_IOCTL, &request, sizeof request, &out, sizeof out, &returned,
                           nullptr)
        != FALSE;
}

// Keeps the address of parameters and not its content, so the block must live until the last send.
// Null, as for an eject, puts 0 into EDX.
DosRegisters MediaRequest(char driveLetter, DWORD function, RemovalParameters* parameters)
{
    DosRegisters registers;
    // DOS numbers drives from 1: 'A' gives 1 and 'C' gives 3. The letter must be upper case.
    registers.ebx = static_cast<DWORD>(driveLetter - 'A' + 1);
    registers.edx = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(parameters));
    registers.ecx = function;
    registers.eax = kDosIoctl;
    return registers;
}

bool CarryClear(DosRegisters const& registers)
{
    return (registers.flags & kCarryFlag) == 0;
}

// Set when the Win32 engine hook is installed; the Windows 95 family's way until then.
bool IsWindowsNT()
{
    return Win32EngineHook::IsWindowsNT;
}

}

Win32VolumeHandle::Win32VolumeHandle(ResourceEngine* engine, String const& name, String const& driveLetter)
    : VolumeHandle(engine, name, driveLetter, ":")
{
    // Set without asking the drive; an empty drive shows itself only when a query fails.
    m_readable = true;
    // Decided by the name alone, not by the media.
    m_writeable = name.Compare(0, 2, "CD", 2) != 0;
}

Win32VolumeHandle::~Win32VolumeHandle() = default;

String Win32VolumeHandle::RootPath() const
{
    String root = m_nativeName;
    // The volume queries want the closing backslash: "C" becomes "C:\".
    root += ":\\";
    return root;
}

bool Win32VolumeHandle::Lock()
{
    if (!Lockable())
        return ReportFailure(StorageEngineError::kNotLockable);
    return IsWindowsNT() ? RequestRemovalLock(true) : RequestDosLock();
}

bool Win32VolumeHandle::Unlock()
{
    if (!Lockable())
        return ReportFailure(StorageEngineError::kNotLockable);
    // The two ways do not count alike. Windows NT gets one request to allow removal, while the
    // Windows 95 way goes on until the drive reports no lock, so there one Unlock can undo several
    // Locks.
    return IsWindowsNT() ? RequestRemovalLock(false) : RequestDosUnlock();
}

bool Win32VolumeHandle::Insert()
{
    if (!Removable())
        return ReportFailure(StorageEngineError::kNotRemovable);
    return ReportFailure(ResourceSystemError::kNotSupported,
                         IsWindowsNT() ? "Win32VolumeHandle::Insert - WinNT" : "Win32VolumeHandle::Insert - Win9x");
}

bool Win32VolumeHandle::Remove()
{
    // A volume that cannot be removed answers as Insert does.
    if (!Removable())
        return ReportFailure(StorageEngineError::kNotRemovable);
    if (IsWindowsNT())
        return ReportFailure(ResourceSystemError::kNotSupported, "Win32VolumeHandle::Remove - WinNT");
    return RequestDosEject();
}

bool Win32VolumeHandle::Lockable()
{
    return Win32::GetDriveType(RootPath()) == DRIVE_CDROM;
}

bool Win32VolumeHandle::Removable()
{
    // Means CD-ROM drives only. A floppy drive, which Windows types as DRIVE_REMOVABLE, answers
    // false, and Insert and Remove then report kNotRemovable.
    return Win32::GetDriveType(RootPath()) == DRIVE_CDROM;
}

Win32VolumeHandle::ClusterCounts Win32VolumeHandle::QueryDiskSpace()
{
    DWORD sectorsPerCluster = 0;
    DWORD bytesPerSector = 0;
    DWORD freeClusters = 0;
    DWORD totalClusters = 0;
    if (!Win32::GetDiskFreeSpace(RootPath(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters)) {
        ReportFailure(Win32StorageEngineError::kDiskSpaceFailed);
        // Zeros make the products in Size and Free come out as 0, so a failed query differs from a
        // full drive only by its report.
        return ClusterCounts();
    }
    // Widened before multiplying, and the counts are stored in 64 bits as well: 1000000 clusters
    // of 32768 bytes make 32768000000, which is past the 32-bit range.
    return ClusterCounts{std::uint64_t(sectorsPerCluster) * bytesPerSector, freeClusters, totalClusters};
}

std::uint64_t Win32VolumeHandle::Size()
{
    ClusterCounts const counts = QueryDiskSpace();
    return counts.totalClusters * counts.bytesPerCluster;
}

std::uint64_t Win32VolumeHandle::Free()
{
    // A query of its own, so the result can belong to a later moment than a Size read just before.
    ClusterCounts const counts = QueryDiskSpace();
    return counts.freeClusters * counts.bytesPerCluster;
}

std::uint32_t Win32VolumeHandle::ClusterSize()
{
    return static_cast<std::uint32_t>(QueryDiskSpace().bytesPerCluster);
}

std::uint32_t Win32VolumeHandle::ReadAhead()
{
    ReportFailure(ResourceSystemError::kNotSupported, "Win32VolumeHandle::ReadAhead");
    return 0;
}

bool Win32VolumeHandle::SetLabel(String const& label)
{
    if (!Win32::SetVolumeLabel(RootPath(), label))
        return ReportFailure(Win32StorageEngineError::kSetLabelFailed, label);
    return true;
}

String const& Win32VolumeHandle::Label()
{
    // Cleared first, so that a failed query does not hand out the text of an earlier call.
    m_resultText = String();
    String fileSystem;
    if (!Win32::GetVolumeInformation(RootPath(), m_resultText, nullptr, nullptr, nullptr, fileSystem))
        ReportFailure(Win32StorageEngineError::kVolumeInformationFailed);
    return m_resultText;
}

std::uint32_t Win32VolumeHandle::Serial()
{
    DWORD serial = 0;
    // Local texts take the label and file system that are not wanted here, so a reference returned
    // by Label keeps its value.
    String label;
    String fileSystem;
    if (!Win32::GetVolumeInformation(RootPath(), label, &serial, nullptr, nullptr, fileSystem)) {
        ReportFailure(Win32StorageEngineError::kVolumeInformationFailed);
        return 0;
    }
    return serial;
}

bool Win32VolumeHandle::RequestRemovalLock(bool prevent)
{
    String device("\\\\.\\");
    device += m_nativeName;
    // The path ends at the colon, as in "\\.\C:". With a backslash after it the platform would
    // take it for the root folder and not for the volume.
    device += ":";
    return WithDevice(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0, device,
                      [prevent](HANDLE handle) {
                          // One field serves both directions: 1 prevents removal and 0 allows it
                          // again.
                          PREVENT_MEDIA_REMOVAL removal{static_cast<BYTE>(prevent ? 1 : 0)};
                          DWORD returned = 0;
                          return DeviceIoControl(handle, IOCTL_STORAGE_MEDIA_REMOVAL, &removal, sizeof removal,
                                                 nullptr, 0, &returned, nullptr)
                              != FALSE;
                      });
}

bool Win32VolumeHandle::RequestDosLock()
{
    return WithDosDevice([this](HANDLE device) {
        RemovalParameters parameters;
        parameters.operation = kLockOperation;
        DosRegisters result;
        // Both tests are needed: the first says that the call reached the driver, the second that
        // DOS granted the lock.
        return SendDosRequest(device, MediaRequest(DriveLetter(), kLockOrUnlockMedia, &parameters), result)
            && CarryClear(result);
    });
}

bool Win32VolumeHandle::RequestDosUnlock()
{
    return WithDosDevice([this](HANDLE device) {
        RemovalParameters parameters;
        // The query comes first because it is what supplies lockCount for the loop below.
        parameters.operation = kQueryLockOperation;
        // Built once and sent for the query and for every unlock. It holds the address of
        // parameters, so changing operation afterwards changes what the next send asks for.
        DosRegisters const request = MediaRequest(DriveLetter(), kLockOrUnlockMedia, &parameters);
        DosRegisters result;
        // A set carry flag is accepted when EAX says that the volume is not locked, since there is
        // nothing to undo then.
        bool done = SendDosRequest(device, request, result)
            && (CarryClear(result) || result.eax == kNotLockedAnswer || result.eax == kNotLockedAnswerB0);
        // Every lock that the drive holds is undone; the count is one byte, so the loop is bounded.
        parameters.operation = kUnlockOperation;
        // Nothing here writes lockCount; the loop relies on the system to lower it in the block.
        // If it starts at 2 and each unlock takes one off, two rounds are sent.
        for (int round = 0; done && parameters.lockCount > 0 && round < 256; ++round)
            done = SendDosRequest(device, request, result) && CarryClear(result);
        return done;
    });
}

bool Win32VolumeHandle::RequestDosEject()
{
    return WithDosDevice([this](HANDLE device) {
        DosRegisters result;
        return SendDosRequest(device, MediaRequest(DriveLetter(), kEjectMedia, nullptr), result);
    });
}

char Win32VolumeHandle::DriveLetter() const
{
    return m_nativeName.CStr()[0];
}

}
