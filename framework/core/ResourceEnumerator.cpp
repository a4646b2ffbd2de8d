/*
 * Supplies the default visitor, which ignores the front objects it is shown.
 */
#include "framework/core/ResourceEnumerator.h"

namespace Ravo::Omk {

ResourceEnumerator::~ResourceEnumerator() = default;

void ResourceEnumerator::Visit(Resource*)
{
}

}
