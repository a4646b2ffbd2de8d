/*
 * Opens a keyboard through the current input device system and keeps a typed view of whatever
 * handle is attached.
 */
#include "framework/media/input/Keyboard.h"

#include "framework/core/ApplicationServices.h"
#include "framework/media/input/InputDeviceSearchCriterion.h"
#include "framework/media/input/InputDeviceSystem.h"
#include "framework/media/input/KeyboardHandle.h"

namespace Ravo::Omk {

Keyboard::~Keyboard()
{
    // Must run here: once this destructor ends, virtual calls no longer reach the overrides of
    // Keyboard.
    ReleaseHandle();
}

void Keyboard::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    // A null handle casts to null, which clears the view.
    m_keyboardHandle = dynamic_cast<KeyboardHandle*>(handle);
}

bool Keyboard::Open(std::int32_t const* index, String const* name)
{
    InputDeviceSearchCriterion const criterion(InputDeviceSearchCriterion::kKeyboard, index, name);
    return OpenThrough(ApplicationServices::CurrentInputDeviceSystem(), criterion);
}

void Keyboard::OnKeyDown(std::uint32_t)
{
}

void Keyboard::OnKeyUp(std::uint32_t)
{
}

}
