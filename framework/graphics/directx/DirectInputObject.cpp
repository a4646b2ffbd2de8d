/*
 * Holds a DirectInput object and the extra interfaces asked of it. Create and Release check the
 * state and leave the work to the engine hook, which as a friend can reach m_directInput and
 * ReleaseAll. Interfaces go back before the object they came from.
 */
#include "framework/graphics/directx/DirectInputObject.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceEngineHook.h"
#include "framework/graphics/directx/DirectXEngineHook.h"

#include <algorithm>

namespace Ravo::Omk {

std::uint32_t DirectInputObject::s_lastNumber = 0;

DirectInputObject::DirectInputObject()
    : m_number(++s_lastNumber)
{
}

DirectInputObject::~DirectInputObject()
{
    if (m_directInput) {
        if (DirectXEngineHook::Installed()) {
            if (!DirectXEngineHook::UnregisterInputObject(this))
                ReportFailure(DirectXEngineHookError::kInputObjectReleaseFailed);
        }
        // Runs even when the hook is absent or has failed. If the object has already been emptied,
        // the list is empty and the pointer null, so nothing is released twice.
        ReleaseAll();
    }
    m_interfaces.clear();
}

bool DirectInputObject::Create()
{
    if (m_directInput)
        return ReportFailure(DirectXEngineHookError::kInputObjectCreated);
    if (!DirectXEngineHook::Installed())
        return ReportFailure(ResourceEngineHookError::kNotInstalled);
    if (!DirectXEngineHook::RegisterInputObject(this))
        return ReportFailure(DirectXEngineHookError::kInputObjectRegisterFailed);
    return true;
}

bool DirectInputObject::Release()
{
    if (!m_directInput)
        return ReportFailure(DirectXEngineHookError::kNoDirectInput);
    if (!DirectXEngineHook::Installed())
        return ReportFailure(ResourceEngineHookError::kNotInstalled);
    if (!DirectXEngineHook::UnregisterInputObject(this))
        return ReportFailure(DirectXEngineHookError::kInputObjectReleaseFailed);
    return true;
}

IUnknown* DirectInputObject::QueryInterface(REFIID interfaceId)
{
    void* found = nullptr;
    if (!m_directInput || FAILED(m_directInput->QueryInterface(interfaceId, &found)) || !found)
        return ReportFailureNull(DirectXEngineHookError::kQueryInterfaceFailed);
    auto* object = static_cast<IUnknown*>(found);
    // COM has already counted a reference for the caller. Asking twice for one interface adds two
    // entries, and each needs its own ReleaseInterface.
    m_interfaces.push_back(object);
    return object;
}

bool DirectInputObject::ReleaseInterface(IUnknown* object)
{
    auto const found = std::find(m_interfaces.begin(), m_interfaces.end(), object);
    if (found == m_interfaces.end())
        return ReportFailure(DirectXEngineHookError::kInterfaceNotHeld);
    m_interfaces.erase(found);
    object->Release();
    return true;
}

void DirectInputObject::ReleaseAll()
{
    // The front entry is its own first match in ReleaseInterface, so each pass removes exactly one
    // and the loop ends.
    while (!m_interfaces.empty())
        ReleaseInterface(m_interfaces.front());
    if (m_directInput)
        m_directInput->Release();
    m_directInput = nullptr;
}

}
