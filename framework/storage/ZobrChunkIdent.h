#pragma once

#include "framework/core/String.h"
#include "framework/storage/ZobrStorageEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// The name of a chunk: (type, id). In a search 0 matches any type or any id.
class ZobrStorageEngine::ZobrChunkIdent {
public:
    // The ident (type, id).
    ZobrChunkIdent(std::uint16_t type = 0, std::uint16_t id = 0) : m_type(type), m_id(id) {}
    virtual ~ZobrChunkIdent() = default;

    // The type, and the id; 0 matches anything in a search.
    std::uint16_t Type() const { return m_type; }
    std::uint16_t Id() const { return m_id; }
    // True when a chunk of this type and id matches the ident, 0 being a wildcard.
    bool Matches(std::uint16_t type, std::uint16_t id) const
    {
        return (m_type == 0 || m_type == type) && (m_id == 0 || m_id == id);
    }
    // The ident as reports give it: type and id in decimal with a full stop between ("3.1").
    String Text() const;

private:
    std::uint16_t m_type;
    std::uint16_t m_id;
};

}
