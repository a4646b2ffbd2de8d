/*
 * Keeps a filter's order key and supplies a Filter that leaves events unchanged.
 */
#include "framework/media/input/InputDeviceFilter.h"

namespace Ravo::Omk {

InputDeviceFilter::InputDeviceFilter(std::uint32_t orderKey)
    : m_orderKey(orderKey)
{
}

InputDeviceFilter::~InputDeviceFilter() = default;

void InputDeviceFilter::Filter(InputDeviceEvent&)
{
}

}
