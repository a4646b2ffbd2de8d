/*
 * Builds a criterion addressed to the input device system; the two pointers are stored as given,
 * so their targets must outlive it.
 */
#include "framework/media/input/InputDeviceSearchCriterion.h"

#include "framework/media/input/InputDeviceSystem.h"

namespace Ravo::Omk {

InputDeviceSearchCriterion::InputDeviceSearchCriterion(std::int32_t deviceKind, std::int32_t const* index,
    String const* name)
    : ResourceSearchCriterion(InputDeviceSystem::kId, kPlainSearch)
    , DeviceKind(deviceKind)
    , Index(index)
    , Name(name)
{
}

}
