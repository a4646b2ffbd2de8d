#pragma once
// Levers for tests. Compiled into the layer; used only by tests.

#include <win32/base.h>

#include <chrono>
#include <vector>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plat::test {

// Puts the whole layer back to a fresh state and loads the given settings text
// (the format of the settings file; empty for the built-in defaults). Under test the
// display backend is headless unless the settings name another.
void Reset(const std::string& settingsText = {});

// Replaces the command line that GetCommandLineA returns.
void SetCommandLine(const std::string& commandLine);

// Number of messages waiting in the calling thread's posted-message queue.
std::size_t PostedMessageCount();

// Puts media into a configured drive: the Linux folder that holds its files, or
// "none" (or empty) for an empty drive. False when the letter is not a drive or the
// folder is not a folder.
bool SetDriveMedia(char letter, const std::string& folder);

// How many removal locks a drive holds (IOCTL_STORAGE_MEDIA_REMOVAL); 0 for letters
// that are not drives.
unsigned DriveLockCount(char letter);

// Makes GetDiskFreeSpaceA answer these sizes for a drive (clusters of 4096 bytes)
// in place of the file system's.
void SetDiskSpace(char letter, std::uint64_t totalBytes, std::uint64_t freeBytes);

// How many times the layer has read a folder's listing since the last Reset.
std::size_t FolderScanCount();
// Runs a function with the Linux path of each folder the layer makes, at once after making
// it (a change from outside at that moment); none from each Reset on.
void OnFolderMade(std::function<void(std::string const&)> made);
// Whether the layer watches folders for changes reported by the system (from each Reset
// on it does, where the system reports them). Off, it checks folders on the disk at each
// use, as it does where changes are not reported.
void WatchFolders(bool on);

// How many times a function of <win32/kernel.h> was called since the last Reset,
// by its name ("SetFilePointer", "MoveFileA", "DeviceIoControl", ...).
std::size_t FileCallCount(const std::string& function);

// How many times a priority call of <win32/kernel.h> was made since the last Reset (from any
// thread), by its name, with the value for the setters: "GetPriorityClass",
// "SetPriorityClass(256)", "SetThreadPriority(15)". Each Reset also puts the process class
// and every thread's priority back to normal.
std::size_t PriorityCallCount(const std::string& call);
// The texts given to OutputDebugStringA since the last Reset, one per call.
std::vector<std::string> DebugOutput();

// Clocks. The virtual clock starts at 0 and moves only by AdvanceClock and Sleep.
void UseVirtualClock(bool on = true);
void AdvanceClock(std::chrono::nanoseconds elapsed);
// The performance counter's rate from now on; 0 or less makes both performance
// functions fail, as on a machine without the counter.
void SetPerformanceFrequency(std::int64_t countsPerSecond);
// Makes timeBeginPeriod refuse every request.
void FailTimeBeginPeriod(bool fail);
// The timeBeginPeriod requests not yet ended.
int TimePeriodRequests();

// Window-system events, delivered by the next PeekMessageA or GetMessageA the way the
// backend delivers the system's own. Positions are in client coordinates; buttons are
// 1 left, 2 middle, 3 right; clicks counts the presses of a quick series (2 is a double
// click). Keys go to the focus window.
void MouseMove(HWND window, int x, int y);
void MouseButton(HWND window, int button, bool down, int clicks = 1);
void Key(unsigned virtualKey, bool down, bool repeat = false);
// Typed characters in the ANSI code page.
void Text(const std::string& cp1252);
void Focus(HWND window, bool gained);
// The user asks the window system to close the window.
void RequestClose(HWND window);
void Minimise(HWND window);
void Restore(HWND window);

// Message boxes. Headless, each box takes the next answer: those of "[message_box]
// answers" first, then those queued here (IDOK or IDCANCEL), and IDOK when none is left;
// a box of OK alone always answers IDOK but takes its answer all the same. The queue
// lasts until the next Reset.
void QueueMessageBoxAnswer(int answer);
// A box as MessageBoxA showed it: the owner's top-level window, the texts, the type given
// and the answer (0 when none could be shown).
struct ShownMessageBox {
    HWND owner = nullptr;
    std::string text;
    std::string title;
    UINT type = 0;
    int answer = 0;
};
// Every box since the last Reset, in order.
std::vector<ShownMessageBox> MessageBoxes();

// How many records other processes sent this one's channel were dropped since the last
// Reset (from another user, not a whole record, a message that may not cross).
std::size_t DroppedChannelRecords();

// The faults of the registry file's lines, as the registry last read it ("line 3: ...").
std::vector<std::string> RegistryFaults();

// How many times DefWindowProcA ran since the last Reset.
std::size_t DefaultProcedureCalls();

// "headless" or "sdl".
std::string BackendName();
// The native window of a visible top-level window (an X11 window id), or 0.
std::uint64_t NativeWindowId(HWND window);

// What the headless backend shows of a window: the client image last presented, as
// ARGB8888 rows (0xAARRGGBB), and the logical size while it is full screen.
struct PresentedFrame {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    // How many presents reached the window.
    std::size_t presents = 0;
    bool fullScreen = false;
    int logicalWidth = 0;
    int logicalHeight = 0;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)]; }
};
// Empty (no presents, not full screen) for a window that never showed an image.
PresentedFrame Frame(HWND window);
// The requests of the window table to the headless backend to minimise ("Minimise") or
// to bring to the front ("Raise") a window, in order, since the last Reset.
std::vector<std::pair<std::string, HWND>> WindowSystemCalls();
// Whether the pointer is shown (the headless backend's state).
bool CursorVisible();
// Whether the headless backend keeps the screen saver off (SetThreadExecutionState).
bool KeptAwake();
// Whether the headless backend holds the mouse capture for the layer's windows.
bool MouseCaptured();

// The headless audio sink: the format it was opened at and every byte it pulled since,
// at the clock's pace while playing (none when its device is "null" or a WAV file). It
// stays readable after the sink is closed.
struct CapturedAudio {
    bool open = false;
    bool paused = true;
    int rate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<std::uint8_t> bytes;
};
CapturedAudio Audio();
// Sends the headless sink's sound, from its next open until the next Reset, where the
// text says, as the "[audio] device" setting does: "null", "wav:<Linux path>", or empty
// for the memory that Audio reads.
void UseAudioDevice(std::string const& device);
// The headless sink's next `count` opens fail, as a sound device that cannot be opened.
void FailAudioOpen(int count);

// The emulated display and DirectDraw.
// One DirectDraw call as the layer answered it: the operation's name ("Blt", "Lock",
// "CreateSurface", ...), its flags, its rectangles (empty when none was given) and result.
struct DirectDrawCall {
    std::string operation;
    DWORD flags = 0;
    RECT destination {};
    RECT source {};
    HRESULT result = 0;
};
std::vector<DirectDrawCall> DirectDrawCalls();
void ClearDirectDrawCalls();
// The next `count` calls of the operation answer `result` and do nothing else.
void FailDirectDrawCall(std::string const& operation, HRESULT result, int count = 1);
// Every surface in emulated video memory (primaries included) becomes lost.
void SimulateSurfaceLoss();
// The desktop takes another depth (15, 16, 24 or 32; others change nothing), as when the
// user changes it: the surfaces are lost and every top-level window gets WM_DISPLAYCHANGE.
void SimulateDisplayChange(int bits);

// GDI: the next `count` calls of a function ("GetDC", "CreateDIBSection") fail as when
// the system has no resources left.
void FailGdiCall(std::string const& function, int count = 1);

// Writes the window's frame (as Frame gives it) as an RGBA PNG; false when the window
// has no frame or the file cannot be written.
bool CaptureWindow(HWND window, std::string const& pngPath);
// The whole emulated screen on show, as ARGB8888 rows.
PresentedFrame PrimaryPixels();

// DirectInput.
// The version each DirectInputCreateA asked for since the last Reset, in order.
std::vector<DWORD> DirectInputVersions();
// The next DirectInputCreateA answers the result (a failure) and makes nothing.
void FailDirectInputCreate(HRESULT result);
// The input objects not yet released to their last reference.
int LiveDirectInputObjects();
// One call of a DirectInput device (or CreateDevice) as the layer answered it: the
// device ("Keyboard", "Mouse", or empty for an unknown one), the operation's name and
// the result.
struct DirectInputDeviceCall {
    std::string device;
    std::string operation;
    HRESULT result = 0;
};
std::vector<DirectInputDeviceCall> DirectInputDeviceCalls();
void ClearDirectInputDeviceCalls();
// Whether the calls are written down (from each Reset on they are); a benchmark turns it
// off, so that the log does not grow.
void RecordDirectInputDeviceCalls(bool record);
// The next `count` calls of the operation ("CreateDevice", "QueryInterface", "Acquire",
// "GetDeviceState", ...) of any device answer `result` and do nothing else.
void FailDirectInputDeviceCall(std::string const& operation, HRESULT result, int count = 1);
// Every acquired device is lost, as after a focus loss: its reads answer DIERR_INPUTLOST
// until it is acquired again.
void LoseDirectInputDevices();
// The axes and buttons the mouse reports from now on (3 and 4 at first).
void SetMouseCapabilities(DWORD axes, DWORD buttons);
// The devices not yet released to their last reference.
int LiveDirectInputDevices();
// The headless backend's keyboard and mouse, which its devices read: a key held down or
// let go (by DirectInput key number), motion and wheel notches gathered until the next
// read, a button (0 left, 1 right, 2 middle, 3 the first extra one) held or let go.
void HoldKey(unsigned keyNumber, bool down);
void MoveMouse(int dx, int dy, int wheelNotches = 0);
void HoldMouseButton(int button, bool down);
// Movie services: makes a routine of <quicktime/qt.h>, by its name ("NewMovieTrack",
// "AddMovieResource", ...), fail with an error on count calls once the next `after` calls
// have succeeded.
void FailMovieRoutine(const std::string& routine, int error, int count = 1, int after = 0);
// The version that Gestalt('qtim') answers from now on.
void SetMovieServicesVersion(long version);
// The frames the movie decoders gave since the last Reset.
std::size_t MovieFramesDecoded();
// The bytes of decoded frames kept for steps and backward play, across every movie, and
// their bound (64 MiB after each Reset): over it, the frames used longest ago go first.
std::size_t MovieFrameCacheBytes();
void SetMovieFrameCacheLimit(std::size_t bytes);

// Processes and the shell, each call since the last Reset.
// A CreateProcessA as the layer took it: the program's Windows path, the arguments of the
// command line, the Windows start folder (empty: the process's own), the show command of
// the start-up information (-1 when it gave none) and the new process's id (0 when it did
// not start).
struct ProcessStart {
    std::string application;
    std::string commandLine;
    std::string program;
    std::vector<std::string> arguments;
    std::string folder;
    DWORD creationFlags = 0;
    int showCommand = -1;
    DWORD processId = 0;
};
std::vector<ProcessStart> ProcessStarts();
// A ShellExecuteA or ShellExecuteExA: its texts (null texts empty), the opener started
// for it (its Linux program and arguments; empty when the call started none, or only
// recorded it) and the result (above 32 for success).
struct ShellOpen {
    std::string verb;
    std::string file;
    std::string parameters;
    std::string directory;
    int showCommand = 0;
    std::vector<std::string> opener;
    bool recordedOnly = false;
    INT_PTR result = 0;
};
std::vector<ShellOpen> ShellOpens();

}
