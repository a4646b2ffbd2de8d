#pragma once

#include "framework/core/BasicList.h"

#include <directx/dinput.h>

#include <cstdint>

namespace Ravo::Omk {

// One DirectInput object, made through the DirectX engine hook, and the interfaces
// obtained from it, each holding one reference.
class DirectInputObject {
public:
    // The next number of the class's counter (the first is 1), no DirectInput object.
    DirectInputObject();
    DirectInputObject(DirectInputObject const&) = delete;
    DirectInputObject& operator=(DirectInputObject const&) = delete;
    // Releases the interfaces and the DirectInput object, through the hook when one is
    // installed.
    virtual ~DirectInputObject();

    // Makes the DirectInput object through the hook. False (reported) when it exists
    // already, without a hook, or when the hook fails.
    virtual bool Create();
    // Releases the interfaces and the DirectInput object through the hook. False
    // (reported) without a DirectInput object, without a hook, or when the hook fails.
    virtual bool Release();
    // Another interface of the DirectInput object, kept with one reference; null
    // (reported) when there is none.
    virtual IUnknown* QueryInterface(REFIID interfaceId);
    // Releases an interface that QueryInterface gave; false (reported) for another.
    virtual bool ReleaseInterface(IUnknown* object);

    std::uint32_t Number() const { return m_number; }
    IDirectInputA* GetDirectInput() const { return m_directInput; }
    BasicList<IUnknown*> const& Interfaces() const { return m_interfaces; }

private:
    friend class DirectXEngineHook;

    // Releases the kept interfaces, first one first, and the DirectInput object.
    void ReleaseAll();

    std::uint32_t m_number;
    IDirectInputA* m_directInput = nullptr;
    BasicList<IUnknown*> m_interfaces;

    static std::uint32_t s_lastNumber;
};

}
