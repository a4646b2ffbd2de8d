/*
 * Makes, lists and deletes the handles of keyboards, mice and joysticks. NewHandle turns a search
 * criterion into one of three virtual opens, and DeleteHandle picks the matching delete by the
 * handle's own kind, so a derived engine can change how devices are made without touching the
 * dispatch. In between, PostOpen enters a handle in m_handles and PreClose takes it out. The list
 * holds bare pointers, so PreClose has to run before DeleteHandle frees the handle.
 */
#include "framework/media/input/InputDeviceEngine.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceCreation.h"
#include "framework/core/TextHelpers.h"
#include "framework/media/input/InputDeviceErrors.h"
#include "framework/media/input/InputDeviceSearchCriterion.h"
#include "framework/media/input/JoystickHandle.h"
#include "framework/media/input/KeyboardHandle.h"
#include "framework/media/input/MouseHandle.h"

#include <new>

namespace Ravo::Omk {

InputDeviceEngine::InputDeviceEngine(std::uint32_t id, String const& name)
    : ResourceEngine(id, name)
{
}

InputDeviceEngine::~InputDeviceEngine() = default;

ResourceHandle* InputDeviceEngine::NewHandle(ResourceSearchCriterion const& criterion, Resource*)
{
    // A criterion of another class casts to null and is reported under the same code as an unknown
    // kind.
    auto const* device = dynamic_cast<InputDeviceSearchCriterion const*>(&criterion);
    if (!device)
        return ReportFailureNull(InputDeviceEngineError::kUnknownDeviceKind);
    switch (device->DeviceKind) {
    case InputDeviceSearchCriterion::kKeyboard:
        if (KeyboardHandle* handle = OpenKeyboard(device->Index, device->Name))
            return handle;
        return ReportFailureNull(InputDeviceEngineError::kOpenKeyboardFailed);
    case InputDeviceSearchCriterion::kMouse:
        if (MouseHandle* handle = OpenMouse(device->Index, device->Name))
            return handle;
        return ReportFailureNull(InputDeviceEngineError::kOpenMouseFailed);
    case InputDeviceSearchCriterion::kJoystick:
        if (JoystickHandle* handle = OpenJoystick(device->Index, device->Name))
            return handle;
        return ReportFailureNull(InputDeviceEngineError::kOpenJoystickFailed);
    default:
        return ReportFailureNull(InputDeviceEngineError::kUnknownDeviceKind);
    }
}

bool InputDeviceEngine::DeleteHandle(ResourceHandle* handle, Resource*)
{
    // A handle that is still shared counts as success and stays alive.
    if (handle->ReferenceCount() > 0)
        return true;
    auto* device = dynamic_cast<InputDeviceHandle*>(handle);
    bool deleted = true;
    // A handle that is not an input device counts as kind 0 and takes the default branch. The
    // static casts below are unchecked, so a class that answers kKeyboard must really be a
    // KeyboardHandle, and likewise for the other kinds.
    switch (device ? device->GetDeviceKind() : 0) {
    case InputDeviceSearchCriterion::kKeyboard:
        deleted = DeleteKeyboard(static_cast<KeyboardHandle*>(device));
        break;
    case InputDeviceSearchCriterion::kMouse:
        deleted = DeleteMouse(static_cast<MouseHandle*>(device));
        break;
    case InputDeviceSearchCriterion::kJoystick:
        deleted = DeleteJoystick(static_cast<JoystickHandle*>(device));
        break;
    default:
        delete handle;
        return true;
    }
    // The report is made only when the delete answered false.
    return deleted || ReportFailure(InputDeviceEngineError::kDeleteFailed);
}

bool InputDeviceEngine::PostOpen(ResourceSearchCriterion const& criterion, Resource* resource, ResourceHandle* handle)
{
    if (auto* device = dynamic_cast<InputDeviceHandle*>(handle))
        m_handles.push_back(device);
    return ResourceEngine::PostOpen(criterion, resource, handle);
}

bool InputDeviceEngine::PreClose(ResourceHandle* handle, Resource* resource)
{
    // A refusal by the base step leaves the list and the filters as they were.
    if (!ResourceEngine::PreClose(handle, resource))
        return false;
    if (handle->ReferenceCount() > 0)
        return true;
    std::uint32_t const id = handle->Id();
    m_handles.remove_if([id](InputDeviceHandle const* open) { return open->Id() == id; });
    if (auto* device = dynamic_cast<InputDeviceHandle*>(handle)) {
        // Each pass asks for the smallest key afresh, since a removed filter can't serve as the
        // next starting point. With keys 3 and 8, 3 goes, then 8, then null ends the loop.
        while (InputDeviceFilter* filter = device->NextFilter(nullptr))
            device->RemoveFilter(filter);
    }
    return true;
}

KeyboardHandle* InputDeviceEngine::OpenKeyboard(std::int32_t const*, String const*)
{
    // The nothrow form gives null when memory runs out, which NewHandle reports as
    // kOpenKeyboardFailed.
    return new (std::nothrow) KeyboardHandle(this);
}

MouseHandle* InputDeviceEngine::OpenMouse(std::int32_t const*, String const*)
{
    return new (std::nothrow) MouseHandle(this);
}

JoystickHandle* InputDeviceEngine::OpenJoystick(std::int32_t const*, String const*)
{
    return new (std::nothrow) JoystickHandle(this);
}

bool InputDeviceEngine::DeleteKeyboard(KeyboardHandle* handle)
{
    delete handle;
    return true;
}

bool InputDeviceEngine::DeleteMouse(MouseHandle* handle)
{
    delete handle;
    return true;
}

bool InputDeviceEngine::DeleteJoystick(JoystickHandle* handle)
{
    delete handle;
    return true;
}

InputDeviceEngine* CreateInputDeviceEngine(InputDeviceEngine* given)
{
    return CreateOnBase(given, CreateResourceEngine, InputDeviceEngine::kId,
        String(DefaultResourceName("Input Device Engine")));
}

}
