/*
 * Formats an ident in decimal for reports; a wildcard shows as 0, as in "3.0".
 */
#include "framework/storage/ZobrChunkIdent.h"

#include <string>

namespace Ravo::Omk {

String ZobrStorageEngine::ZobrChunkIdent::Text() const
{
    return String((std::to_string(m_type) + "." + std::to_string(m_id)).c_str());
}

}
