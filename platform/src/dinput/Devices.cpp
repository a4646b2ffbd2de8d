// The system keyboard and mouse as DirectInput devices, read from the backend's
// keyboard and mouse. Each device keeps its own motion: a read gathers the backend's
// motion into every acquired mouse and hands out the reader's share.

#include "dinput/Devices.h"

#include "backend/Backend.h"
#include "core/Settings.h"
#include "user/Input.h"
#include "backend/KeyTable.h"

#include <plat/test.h>
#include <win32/user.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

const IID IID_IDirectInputDeviceA = { 0x7652BD42, 0x0001, 0x4C01, { 0x9A, 0x61, 0x64, 0x69, 0x6E, 0x70, 0x75, 0x11 } };
const IID IID_IDirectInputDevice2A = { 0x7652BD42, 0x0002, 0x4C01, { 0x9A, 0x61, 0x64, 0x69, 0x6E, 0x70, 0x75, 0x12 } };
const GUID GUID_SysKeyboard = { 0x7652BD43, 0x0001, 0x4C01, { 0x9A, 0x61, 0x64, 0x69, 0x6E, 0x70, 0x75, 0x21 } };
const GUID GUID_SysMouse = { 0x7652BD43, 0x0002, 0x4C01, { 0x9A, 0x61, 0x64, 0x69, 0x6E, 0x70, 0x75, 0x22 } };

// GetDeviceState demands exactly this data size, so a keyboard read fills 256 bytes, one for each
// key code.
const DIDATAFORMAT c_dfDIKeyboard = { sizeof(DIDATAFORMAT), 0, 0, 256, 0, nullptr };
const DIDATAFORMAT c_dfDIMouse = { sizeof(DIDATAFORMAT), 0, DIDF_RELAXIS, sizeof(DIMOUSESTATE), 0, nullptr };

// Callers state these sizes in their calls and the methods compare them exactly. The mouse state
// is three 4-byte axes and four button bytes, 16 in all.
static_assert(sizeof(DIMOUSESTATE) == 16);
static_assert(sizeof(DIDEVCAPS) == 44);
static_assert(sizeof(DIDEVICEINSTANCEA) == 580);

namespace plat::dinput {

namespace {

class Device;

// State shared by all devices and the test functions: the call log, planted answers, simulated
// losses, mouse capabilities and the list of living devices.
struct Record {
    std::vector<test::DirectInputDeviceCall> calls;
    // Planted answers by operation, each used once.
    std::map<std::string, std::deque<HRESULT>> planted;
    // Losses made by tests; a device is lost when these or the focus losses moved on
    // since it was acquired.
    unsigned losses = 0;
    bool recording = true;
    DWORD mouseAxes = 3;
    DWORD mouseButtons = 4;
    std::vector<Device*> devices;
};

Record& Calls()
{
    // Allocated once and never freed, so it is ready for static initialisers that run early and
    // still there for a device released during shutdown.
    static auto& record = *new Record;
    return record;
}

// Returns the test settings to their defaults. The device list stays because it mirrors living
// objects, and the loss count stays because acquired devices hold marks taken from it.
void Reset()
{
    auto& record = Calls();
    record.calls.clear();
    record.planted.clear();
    record.recording = true;
    record.mouseAxes = 3;
    record.mouseButtons = 4;
}

// The comma expression exists for its side effect: it registers Reset during static
// initialisation, and the value true is only there to initialise the constant.
bool const s_registered = (RegisterReset(Reset), true);

// Adds both sources of loss into one number, so a device needs to keep a single mark. With 1 test
// loss and 2 focus losses the mark is 3; one more of either makes it 4, and each device acquired
// at 3 counts as lost.
unsigned LossMark()
{
    return Calls().losses + user::FocusLosses();
}

// The planted answer of the operation's next call, or DI_OK.
HRESULT Planted(char const* operation)
{
    auto& planted = Calls().planted;
    if (planted.empty())
        return DI_OK;
    auto const found = planted.find(operation);
    if (found == planted.end() || found->second.empty())
        return DI_OK;
    HRESULT const result = found->second.front();
    // Answers are used in the order they were planted, and an emptied queue is removed so that the
    // quick test above works again.
    found->second.pop_front();
    if (found->second.empty())
        planted.erase(found);
    return result;
}

// Hands its result back unchanged, so a method can log and return in one statement.
HRESULT Logged(char const* device, char const* operation, HRESULT result)
{
    // Only tests read the log; a program would let it grow for ever.
    if (TestRun() && Calls().recording)
        Calls().calls.push_back({ device, operation, result });
    return result;
}

enum class Kind {
    Keyboard,
    Mouse,
};

// One class serves both kinds of device. A program sets a data format, acquires, then reads. Most
// methods start from a planted answer: a planted failure skips the work but is still logged. The
// destructor is private, so a device ends only through Release.
class Device final : public IDirectInputDevice2A {
public:
    explicit Device(Kind kind)
        : m_kind(kind)
    {
        // Listed from birth, so that GatherMotion can reach it and tests can count it.
        Calls().devices.push_back(this);
    }

    HRESULT QueryInterface(REFIID interfaceId, void** object) override
    {
        HRESULT result = Planted("QueryInterface");
        // A null pointer outranks a planted answer. Otherwise the output is cleared even when a
        // failure was planted, so the caller never keeps a stale pointer.
        if (object == nullptr)
            result = E_POINTER;
        else if (*object = nullptr; SUCCEEDED(result)) {
            if (interfaceId == IID_IDirectInputDeviceA || interfaceId == IID_IDirectInputDevice2A) {
                AddRef();
                *object = static_cast<IDirectInputDevice2A*>(this);
            } else {
                result = E_NOINTERFACE;
            }
        }
        return Log("QueryInterface", result);
    }

    ULONG AddRef() override { return ++m_references; }

    ULONG Release() override
    {
        // The count is kept in a local because the member is gone once the object is deleted.
        ULONG const left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

    HRESULT GetCapabilities(LPDIDEVCAPS capabilities) override
    {
        HRESULT result = Planted("GetCapabilities");
        if (capabilities == nullptr)
            result = E_POINTER;
        else if (capabilities->dwSize != sizeof(DIDEVCAPS))
            result = DIERR_INVALIDPARAM;
        if (SUCCEEDED(result)) {
            *capabilities = DIDEVCAPS {};
            // Clearing the record also wiped the size the caller had filled in, so it is put back.
            capabilities->dwSize = sizeof(DIDEVCAPS);
            capabilities->dwFlags = DIDC_ATTACHED;
            if (m_kind == Kind::Keyboard) {
                capabilities->dwDevType = DIDEVTYPE_KEYBOARD;
                capabilities->dwButtons = static_cast<DWORD>(backend::KeyCount());
            } else {
                capabilities->dwDevType = DIDEVTYPE_MOUSE;
                capabilities->dwAxes = Calls().mouseAxes;
                capabilities->dwButtons = Calls().mouseButtons;
            }
        }
        return Log("GetCapabilities", result);
    }

    HRESULT GetDeviceState(DWORD size, void* data) override
    {
        HRESULT result = Planted("GetDeviceState");
        if (SUCCEEDED(result)) {
            // The order decides the answer: a device never acquired reports that first, and a lost
            // one reports DIERR_INPUTLOST even if the buffer is wrong too. After a loss m_acquired
            // stays true, so the error persists until Acquire is called again.
            if (!m_acquired)
                result = DIERR_NOTACQUIRED;
            else if (m_lossMark != LossMark())
                result = DIERR_INPUTLOST;
            else if (data == nullptr || m_format == nullptr || size != m_format->dwDataSize)
                result = DIERR_INVALIDPARAM;
        }
        // The size has been matched to the device's own format by now, so the buffer is taken to
        // hold 256 key bytes or one DIMOUSESTATE.
        if (SUCCEEDED(result)) {
            if (m_kind == Kind::Keyboard)
                backend::Current().ReadKeys(std::span<std::uint8_t, 256>(static_cast<std::uint8_t*>(data), 256));
            else
                ReadMouse(*static_cast<DIMOUSESTATE*>(data));
        }
        return Log("GetDeviceState", result);
    }

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override
    {
        HRESULT result = Planted("SetDataFormat");
        // Only the size and flags of the caller's format are compared. The device then keeps a
        // pointer to the layer's own constant, so the caller's record need not outlive the call.
        DIDATAFORMAT const& own = m_kind == Kind::Keyboard ? c_dfDIKeyboard : c_dfDIMouse;
        if (SUCCEEDED(result)) {
            if (m_acquired)
                result = DIERR_ACQUIRED;
            else if (format == nullptr || format->dwDataSize != own.dwDataSize || format->dwFlags != own.dwFlags)
                result = DIERR_INVALIDPARAM;
            else
                m_format = &own;
        }
        return Log("SetDataFormat", result);
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override
    {
        HRESULT result = Planted("SetCooperativeLevel");
        // Each pair must have exactly one flag set; comparing the two tests for inequality rejects
        // both none and both at once.
        bool const oneAccess = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
        bool const oneGround = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
        if (SUCCEEDED(result)) {
            if (m_acquired)
                result = DIERR_ACQUIRED;
            else if (!IsWindow(window) || !oneAccess || !oneGround
                || (flags & ~(DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND)) != 0)
                result = DIERR_INVALIDPARAM;
            // The layer takes no device from the rest of the system.
            else if ((flags & DISCL_EXCLUSIVE) != 0)
                result = DIERR_UNSUPPORTED;
        }
        return Log("SetCooperativeLevel", result);
    }

    HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) override
    {
        HRESULT result = Planted("GetDeviceInfo");
        if (instance == nullptr)
            result = E_POINTER;
        else if (instance->dwSize != sizeof(DIDEVICEINSTANCEA))
            result = DIERR_INVALIDPARAM;
        if (SUCCEEDED(result)) {
            *instance = DIDEVICEINSTANCEA {};
            instance->dwSize = sizeof(DIDEVICEINSTANCEA);
            // There is one system device of each kind, so instance and product share the same
            // identifier and name.
            bool const keyboard = m_kind == Kind::Keyboard;
            instance->guidInstance = keyboard ? GUID_SysKeyboard : GUID_SysMouse;
            instance->guidProduct = instance->guidInstance;
            instance->dwDevType = keyboard ? DIDEVTYPE_KEYBOARD : DIDEVTYPE_MOUSE;
            char const* name = keyboard ? "Keyboard" : "Mouse";
            std::strcpy(instance->tszInstanceName, name);
            std::strcpy(instance->tszProductName, name);
        }
        return Log("GetDeviceInfo", result);
    }

    // Needs a data format first. A device that is acquired and not lost answers S_FALSE and keeps
    // its gathered motion; one that was lost starts afresh, which is how a program recovers from
    // DIERR_INPUTLOST.
    HRESULT Acquire() override
    {
        HRESULT result = Planted("Acquire");
        if (SUCCEEDED(result)) {
            if (m_format == nullptr)
                result = DIERR_INVALIDPARAM;
            else if (m_acquired && m_lossMark == LossMark())
                result = S_FALSE;
            else
                Start();
        }
        return Log("Acquire", result);
    }

    HRESULT Unacquire() override
    {
        // Takes no planted answer. Giving up a device that was not acquired is no error, only
        // S_FALSE.
        HRESULT const result = m_acquired ? DI_OK : S_FALSE;
        m_acquired = false;
        return Log("Unacquire", result);
    }

    Kind GetKind() const { return m_kind; }
    // A lost mouse does not count as acquired, so it gathers no motion until it is acquired again.
    bool IsAcquired() const { return m_acquired && m_lossMark == LossMark(); }
    void AddMotion(backend::MouseReading const& reading)
    {
        m_motion.lX += reading.dx;
        m_motion.lY += reading.dy;
        m_motion.lZ += reading.wheel;
    }

private:
    ~Device()
    {
        auto& devices = Calls().devices;
        devices.erase(std::find(devices.begin(), devices.end(), this));
    }

    // Acquired from now on, with no motion yet.
    void Start()
    {
        // Movement from before this moment is drained from the backend and shared among the mice
        // already acquired. Otherwise this device's first read would include it.
        if (m_kind == Kind::Mouse)
            GatherMotion();
        m_acquired = true;
        m_lossMark = LossMark();
        // Must come after the gathering: a mouse being acquired again may still hold motion from
        // before it was lost.
        m_motion = DIMOUSESTATE {};
    }

    // The backend's motion since the last read, shared out to every acquired mouse.
    static backend::MouseReading GatherMotion()
    {
        // Reading uses up the backend's motion, so one reading has to be added to every acquired
        // mouse; otherwise the first reader would take the movement from the others.
        backend::MouseReading const reading = backend::Current().ReadMouse();
        for (Device* device : Calls().devices) {
            if (device->GetKind() == Kind::Mouse && device->IsAcquired())
                device->AddMotion(reading);
        }
        return reading;
    }

    void ReadMouse(DIMOUSESTATE& state)
    {
        // Say mice A and B are acquired and the pointer moves 5: A reads 5 and B stores 5. After 3
        // more, B reads 8, and A's next read gives 3. Buttons are not accumulated; they come
        // straight from the newest reading.
        backend::MouseReading const reading = GatherMotion();
        state = m_motion;
        for (int button = 0; button < 4; ++button)
            state.rgbButtons[button] = reading.buttons[button] ? 0x80 : 0;
        // Motion is relative, so what was handed out must not be reported twice.
        m_motion = DIMOUSESTATE {};
    }

    HRESULT Log(char const* operation, HRESULT result)
    {
        return Logged(m_kind == Kind::Keyboard ? "Keyboard" : "Mouse", operation, result);
    }

    Kind m_kind;
    ULONG m_references = 1;
    // Null until SetDataFormat succeeds; it survives Unacquire, so the device can be acquired
    // again without setting it anew.
    DIDATAFORMAT const* m_format = nullptr;
    bool m_acquired = false;
    // The LossMark value at acquisition, meaningful only while m_acquired is true.
    unsigned m_lossMark = 0;
    DIMOUSESTATE m_motion {};
};

}

// Only the two system devices exist and aggregation is refused. The output is cleared before
// anything else can fail, and the new device's first reference belongs to the caller.
HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA* created, LPUNKNOWN outer)
{
    HRESULT result = Planted("CreateDevice");
    char const* name = device == GUID_SysKeyboard ? "Keyboard" : device == GUID_SysMouse ? "Mouse" : "";
    if (created == nullptr)
        result = E_POINTER;
    else if (*created = nullptr; SUCCEEDED(result)) {
        if (outer != nullptr)
            result = DIERR_INVALIDPARAM;
        else if (*name == '\0')
            result = DIERR_DEVICENOTREG;
        else
            *created = new Device(device == GUID_SysKeyboard ? Kind::Keyboard : Kind::Mouse);
    }
    return Logged(name, "CreateDevice", result);
}

}

namespace plat::test {

std::vector<DirectInputDeviceCall> DirectInputDeviceCalls()
{
    // Returns a copy, so later calls or a clear do not change what a test already holds.
    return dinput::Calls().calls;
}

void ClearDirectInputDeviceCalls()
{
    dinput::Calls().calls.clear();
}

void RecordDirectInputDeviceCalls(bool record)
{
    dinput::Calls().recording = record;
}

// Makes the next count calls of the named operation return the result, on whichever device they
// come. Repeated plantings queue up behind each other.
void FailDirectInputDeviceCall(std::string const& operation, HRESULT result, int count)
{
    auto& planted = dinput::Calls().planted[operation];
    for (int i = 0; i < count; ++i)
        planted.push_back(result);
}

void LoseDirectInputDevices()
{
    // Nothing is changed in the devices themselves: each one notices at its next call that its
    // mark no longer matches.
    ++dinput::Calls().losses;
}

void SetMouseCapabilities(DWORD axes, DWORD buttons)
{
    dinput::Calls().mouseAxes = axes;
    dinput::Calls().mouseButtons = buttons;
}

int LiveDirectInputDevices()
{
    // Counts devices created and not yet destroyed, so a test can tell whether all references were
    // released.
    return static_cast<int>(dinput::Calls().devices.size());
}

}
