#pragma once
// DirectInput at the level the framework uses: the input object with its newer
// interface, and the system keyboard and mouse as devices whose state is read at once.
// Device state follows the focus of the layer's windows: no other program's input is
// read, whatever the cooperative level says.

#include <directx/com.h>
#include <win32/base.h>

inline constexpr HRESULT DI_OK = S_OK;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
// The device was taken away (the focus went elsewhere); it reads again after Acquire.
inline constexpr HRESULT DIERR_INPUTLOST = HresultFromBits(0x8007001E);
inline constexpr HRESULT DIERR_NOTACQUIRED = HresultFromBits(0x8007000C);
// The device is acquired: its data format and cooperative level no longer change.
inline constexpr HRESULT DIERR_ACQUIRED = HresultFromBits(0x800700AA);
inline constexpr HRESULT DIERR_DEVICENOTREG = HresultFromBits(0x80040154);
inline constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
// The version asked for is newer than the layer's.
inline constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = HresultFromBits(0x8007047E);

// The version of the interfaces the layer offers.
inline constexpr DWORD DIRECTINPUT_VERSION = 0x0700;

extern const IID IID_IDirectInputA;
extern const IID IID_IDirectInput2A;
extern const IID IID_IDirectInputDeviceA;
extern const IID IID_IDirectInputDevice2A;
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

// The data formats of the two devices: 256 bytes of key state (0x80 for a key down,
// indexed by DirectInput key number), or a DIMOUSESTATE of relative axes.
struct DIDATAFORMAT {
    DWORD dwSize;
    DWORD dwObjSize;
    DWORD dwFlags;
    DWORD dwDataSize;
    DWORD dwNumObjs;
    void const* rgodf;
};
using LPCDIDATAFORMAT = DIDATAFORMAT const*;
inline constexpr DWORD DIDF_RELAXIS = 0x2;
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;

// The mouse's motion since the last read (x, y in pixels; z the wheel, 120 a
// notch) and its buttons (0x80 when down): left, right, middle, first extra button.
struct DIMOUSESTATE {
    LONG lX;
    LONG lY;
    LONG lZ;
    BYTE rgbButtons[4];
};

inline constexpr DWORD DIDC_ATTACHED = 0x1;
inline constexpr DWORD DIDC_FORCEFEEDBACK = 0x100;
inline constexpr DWORD DIDEVTYPE_MOUSE = 2;
inline constexpr DWORD DIDEVTYPE_KEYBOARD = 3;

// dwSize must be sizeof (44).
struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
using LPDIDEVCAPS = DIDEVCAPS*;

// dwSize must be sizeof (580).
struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    CHAR tszInstanceName[260];
    CHAR tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
using LPDIDEVICEINSTANCEA = DIDEVICEINSTANCEA*;

// Cooperative levels: exactly one of each pair. Exclusive access is not offered.
inline constexpr DWORD DISCL_EXCLUSIVE = 0x1;
inline constexpr DWORD DISCL_NONEXCLUSIVE = 0x2;
inline constexpr DWORD DISCL_FOREGROUND = 0x4;
inline constexpr DWORD DISCL_BACKGROUND = 0x8;

// A device: its data format and cooperative level are set before it is acquired, and
// its state is read while it is acquired.
class IDirectInputDeviceA : public IUnknown {
public:
    // dwFlags DIDC_ATTACHED, the device type, the axes and buttons.
    virtual HRESULT GetCapabilities(LPDIDEVCAPS capabilities) = 0;
    // Fills the data format's size of bytes; DIERR_NOTACQUIRED before Acquire and
    // DIERR_INPUTLOST after a loss, until the next Acquire.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    // The device's own format only (c_dfDIKeyboard, c_dfDIMouse); DIERR_INVALIDPARAM for
    // another, DIERR_ACQUIRED while acquired.
    virtual HRESULT SetDataFormat(LPCDIDATAFORMAT format) = 0;
    // Foreground or background, non-exclusive, on a window; DIERR_UNSUPPORTED for exclusive
    // access, DIERR_INVALIDPARAM for other flags or windows, DIERR_ACQUIRED while acquired.
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    // The product name "Keyboard" or "Mouse".
    virtual HRESULT GetDeviceInfo(LPDIDEVICEINSTANCEA instance) = 0;
    // S_FALSE when acquired already.
    virtual HRESULT Acquire() = 0;
    // S_FALSE when not acquired.
    virtual HRESULT Unacquire() = 0;

protected:
    ~IDirectInputDeviceA() = default;
};
using LPDIRECTINPUTDEVICEA = IDirectInputDeviceA*;

// The same device through its newer interface.
class IDirectInputDevice2A : public IDirectInputDeviceA {
protected:
    ~IDirectInputDevice2A() = default;
};
using LPDIRECTINPUTDEVICE2A = IDirectInputDevice2A*;

class IDirectInputA : public IUnknown {
public:
    // The system keyboard or mouse (GUID_SysKeyboard, GUID_SysMouse), without an outer
    // object; DIERR_DEVICENOTREG for another device.
    virtual HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA* created, LPUNKNOWN outer) = 0;

protected:
    ~IDirectInputA() = default;
};
using LPDIRECTINPUTA = IDirectInputA*;

// The same object through its newer interface.
class IDirectInput2A : public IDirectInputA {
protected:
    ~IDirectInput2A() = default;
};
using LPDIRECTINPUT2A = IDirectInput2A*;

// An input object for the program's instance; needs an instance, a version up to
// DIRECTINPUT_VERSION and no outer object.
HRESULT WINAPI DirectInputCreateA(HINSTANCE instance, DWORD version, LPDIRECTINPUTA* directInput, LPUNKNOWN outer);
