#pragma once

#include "framework/core/String.h"

#include <cstdint>

namespace Ravo::Omk {

// The bytes under an open ZOBR container: an open file of the storage system, or a buffer in
// memory. A store reports nothing itself; the container reports its failures.
class ZobrStore {
public:
    virtual ~ZobrStore() = default;

    // The number of bytes held.
    virtual std::uint64_t Size() const = 0;
    // Cuts or extends (with zero bytes) to size bytes; false, with the bytes unchanged, when it cannot.
    virtual bool SetSize(std::uint64_t size) = 0;
    // True when the bytes may be written and resized.
    virtual bool Writeable() const = 0;
    // Copies the length bytes at offset into buffer; false unless all of them were there.
    virtual bool Read(std::uint64_t offset, std::uint64_t length, void* buffer) = 0;
    // Stores length bytes at offset, extending the bytes when the run reaches past their end
    // (not when it starts past it); false unless all of them were stored.
    virtual bool Write(std::uint64_t offset, std::uint64_t length, void const* buffer) = 0;
    // The name that reports give: the file's own name.
    virtual String Name() const = 0;
};

}
