/*
 * Opens a mouse through the current input device system and keeps a typed view of whatever handle
 * is attached.
 */
#include "framework/media/input/Mouse.h"

#include "framework/core/ApplicationServices.h"
#include "framework/media/input/InputDeviceSearchCriterion.h"
#include "framework/media/input/InputDeviceSystem.h"
#include "framework/media/input/MouseHandle.h"

namespace Ravo::Omk {

Mouse::~Mouse()
{
    // Must run here: once this destructor ends, virtual calls no longer reach the overrides of
    // Mouse.
    ReleaseHandle();
}

void Mouse::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // The view changes with each attached handle; null in gives null out.
    m_mouseHandle = dynamic_cast<MouseHandle*>(handle);
}

bool Mouse::Open(std::int32_t const* index, String const* name)
{
    InputDeviceSearchCriterion const criterion(InputDeviceSearchCriterion::kMouse, index, name);
    return OpenThrough(ApplicationServices::CurrentInputDeviceSystem(), criterion);
}

void Mouse::OnButtonDown(std::uint32_t)
{
}

void Mouse::OnButtonUp(std::uint32_t)
{
}

void Mouse::OnAxisMoved(std::uint32_t, std::int32_t)
{
}

}
