/*
 * An inert joystick handle: polling adds no events of its own and processing changes nothing.
 */
#include "framework/media/input/DirectXJoystickHandle.h"

namespace Ravo::Omk {

DirectXJoystickHandle::DirectXJoystickHandle(ResourceEngine* engine)
    : JoystickHandle(engine)
{
}

void DirectXJoystickHandle::Poll(InputDeviceEventQueue&)
{
}

void DirectXJoystickHandle::ProcessEvent(InputDeviceEvent&)
{
}

}
