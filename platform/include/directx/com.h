#pragma once
// The component-object basics the DirectX interfaces stand on: reference-counted
// interfaces found by identifier, and the generic HRESULT values.

#include <win32/base.h>

namespace Ravo::Win32 {

// Every interface: QueryInterface answers another interface of the same object with
// one more reference; Release frees the object with its last reference.
class IUnknown {
public:
    // The interface of the id with one more reference in *object; E_NOINTERFACE and null
    // for an interface the object lacks.
    virtual HRESULT QueryInterface(REFIID interfaceId, void** object) = 0;
    // One more reference; returns the new count.
    virtual ULONG AddRef() = 0;
    // One reference less, freeing the object at 0; returns the new count.
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

}

using Ravo::Win32::IUnknown;
using LPUNKNOWN = IUnknown*;

constexpr HRESULT HresultFromBits(DWORD value) { return static_cast<HRESULT>(value); }

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = HresultFromBits(0x80004001);
inline constexpr HRESULT E_NOINTERFACE = HresultFromBits(0x80004002);
inline constexpr HRESULT E_POINTER = HresultFromBits(0x80004003);
inline constexpr HRESULT E_FAIL = HresultFromBits(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = HresultFromBits(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = HresultFromBits(0x80070057);

constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

inline bool operator==(GUID const& a, GUID const& b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i])
            return false;
    }
    return true;
}
