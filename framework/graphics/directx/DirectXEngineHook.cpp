/*
 * Keeps one process-wide registry of DirectX windows and input objects, reached through static
 * functions that work on the installed instance in s_instance. Registering a window sets its back
 * pointer to the hook and unregistering clears it, while registering an input object also creates
 * its DirectInput object. Both sets are ordered by number, so lookups go by number and not by
 * address. Uninstalling empties the registry through the same static functions, so s_instance must
 * still be set while OnUninstall runs.
 */
#include "framework/graphics/directx/DirectXEngineHook.h"

#include "framework/core/Error.h"
#include "framework/graphics/directx/DirectInputObject.h"
#include "framework/graphics/directx/DirectXWindow.h"

#include <directx/dinput.h>

namespace Ravo::Omk {

namespace {

// The DirectInput version every input object is made for.
constexpr DWORD kDirectInputVersion = 0x0700;

}

DirectXEngineHook* DirectXEngineHook::s_instance = nullptr;

bool DirectInputObjectSort::operator()(DirectInputObject const* a, DirectInputObject const* b) const
{
    // Two objects with equal numbers count as one entry, so a number must stay unchanged while its
    // object is registered.
    return a->Number() < b->Number();
}

bool DirectXWindowSort::operator()(DirectXWindow const* a, DirectXWindow const* b) const
{
    return a->Number() < b->Number();
}

DirectXEngineHook::DirectXEngineHook(HINSTANCE instance)
    : m_instance(instance)
{
}

DirectXEngineHook::~DirectXEngineHook() = default;

bool DirectXEngineHook::OnInstall()
{
    if (m_instance == nullptr)
        return ReportFailure(DirectXEngineHookError::kNoInstance);
    return true;
}

// Each call erases the entry it is given, so begin() is read afresh every round. Without
// s_instance the calls would erase nothing and the loops would not end.
bool DirectXEngineHook::OnUninstall()
{
    // The objects' DirectInput objects were made here and go with the hook.
    while (!m_inputObjects.empty())
        UnregisterInputObject(*m_inputObjects.begin());
    while (!m_windows.empty())
        UnregisterWindow(*m_windows.begin());
    if (m_exclusiveWindow)
        ReleaseExclusiveWindow(m_exclusiveWindow);
    return true;
}

bool CreateDirectXEngineHook(HINSTANCE instance)
{
    return DirectXEngineHook::InstallHook(DirectXEngineHook::s_instance, instance);
}

bool DestroyDirectXEngineHook()
{
    return DirectXEngineHook::UninstallHook(DirectXEngineHook::s_instance);
}

bool DirectXEngineHook::RegisterExclusiveWindow(DirectXWindow* window)
{
    if (!s_instance)
        return ReportNotInstalled();
    s_instance->m_exclusiveWindow = window;
    window->m_hook = s_instance;
    return true;
}

bool DirectXEngineHook::ReleaseExclusiveWindow(DirectXWindow* window)
{
    if (!s_instance)
        return ReportNotInstalled();
    // A reference to the member, so that assigning null below empties the registry's slot; window
    // is a separate copy of the pointer and stays usable afterwards.
    DirectXWindow*& exclusive = s_instance->m_exclusiveWindow;
    if (!exclusive)
        return ReportFailure(DirectXEngineHookError::kNoExclusiveWindow);
    if (exclusive->Number() != window->Number())
        return ReportFailure(DirectXEngineHookError::kOtherExclusiveWindow);
    exclusive = nullptr;
    window->m_hook = nullptr;
    window->m_exclusive = false;
    return true;
}

bool DirectXEngineHook::RegisterWindow(DirectXWindow* window)
{
    if (!s_instance)
        return ReportNotInstalled();
    // A refused insert leaves the window's hook pointer and exclusive byte untouched.
    if (!s_instance->m_windows.insert(window).second)
        return ReportFailure(DirectXEngineHookError::kWindowRegistered);
    window->m_hook = s_instance;
    window->m_exclusive = false;
    return true;
}

bool DirectXEngineHook::UnregisterWindow(DirectXWindow* window)
{
    if (!s_instance)
        return ReportNotInstalled();
    if (s_instance->m_windows.erase(window) == 0)
        return ReportFailure(DirectXEngineHookError::kWindowNotRegistered);
    window->m_hook = nullptr;
    window->m_exclusive = false;
    return true;
}

bool DirectXEngineHook::RegisterInputObject(DirectInputObject* object)
{
    if (!s_instance)
        return ReportNotInstalled();
    // Checked before creating, because a second creation would overwrite the pointer to the
    // DirectInput object already held.
    if (s_instance->m_inputObjects.contains(object))
        return ReportFailure(DirectXEngineHookError::kInputObjectRegistered);
    if (FAILED(DirectInputCreateA(s_instance->m_instance, kDirectInputVersion, &object->m_directInput, nullptr))) {
        object->m_directInput = nullptr;
        return ReportFailure(DirectXEngineHookError::kDirectInputCreateFailed);
    }
    // Inserted only after creation succeeded, so a failed object never enters the set.
    s_instance->m_inputObjects.insert(object);
    return true;
}

bool DirectXEngineHook::UnregisterInputObject(DirectInputObject* object)
{
    if (!s_instance)
        return ReportNotInstalled();
    if (s_instance->m_inputObjects.erase(object) == 0)
        return ReportFailure(DirectXEngineHookError::kInputObjectNotRegistered);
    object->ReleaseAll();
    return true;
}

}
