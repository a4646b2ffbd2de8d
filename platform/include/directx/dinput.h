#pragma once
// DirectInput at the level the framework's hook uses: the input object and its newer
// interface. The devices come with the input device engine.

#include <directx/com.h>
#include <win32/base.h>

inline constexpr HRESULT DI_OK = S_OK;
inline constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DIERR_NOINTERFACE = E_NOINTERFACE;
// The version asked for is newer than the layer's.
inline constexpr HRESULT DIERR_OLDDIRECTINPUTVERSION = HresultFromBits(0x8007047E);

// The version of the interfaces the layer offers.
inline constexpr DWORD DIRECTINPUT_VERSION = 0x0700;

extern const IID IID_IDirectInputA;
extern const IID IID_IDirectInput2A;

class IDirectInputA : public IUnknown {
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
