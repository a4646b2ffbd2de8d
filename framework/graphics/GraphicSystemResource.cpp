/*
 * Defines the constructor and destructor, which leave their work to Resource.
 */
#include "framework/graphics/GraphicSystemResource.h"

namespace Ravo::Omk {

GraphicSystemResource::GraphicSystemResource() = default;

GraphicSystemResource::~GraphicSystemResource() = default;

}
