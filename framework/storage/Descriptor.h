#pragma once

#include "framework/core/String.h"

#include <cstdint>

namespace Ravo::Omk {

// One directory entry as Enumerate reports it. Times are the platform's file times
// (100-nanosecond intervals since 1 January 1601 UTC).
struct Descriptor {
    String m_name;
    bool m_isDirectory = false;
    bool m_readable = false;
    bool m_writeable = false;
    bool m_deletable = false;
    bool m_archived = false;
    bool m_hidden = false;
    std::uint64_t m_creationTime = 0;
    std::uint64_t m_lastWriteTime = 0;
    std::uint64_t m_lastAccessTime = 0;
    std::uint64_t m_size = 0;
};

}
