#pragma once

#include "framework/storage/ZobrStore.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace Ravo::Omk {

// A ZOBR container's bytes held in memory, for checking and building containers without a
// file. A capacity stands in for a full disk: growing past it fails.
class MemoryZobrStore : public ZobrStore {
public:
    // Holds a copy of bytes under the given name; writeable false makes every change fail.
    MemoryZobrStore(String name, std::vector<std::uint8_t> bytes = {}, bool writeable = true);
    ~MemoryZobrStore() override = default;

    // The store's operations over the buffer; a write may start at the end, not past it.
    std::uint64_t Size() const override { return m_bytes.size(); }
    bool SetSize(std::uint64_t size) override;
    bool Writeable() const override { return m_writeable; }
    bool Read(std::uint64_t offset, std::uint64_t length, void* buffer) override;
    bool Write(std::uint64_t offset, std::uint64_t length, void const* buffer) override;
    String Name() const override { return m_name; }

    // The bytes as they stand.
    std::vector<std::uint8_t> const& Bytes() const { return m_bytes; }
    // Makes growing past capacity bytes fail, as on a full disk.
    void SetCapacity(std::uint64_t capacity) { m_capacity = capacity; }

private:
    String m_name;
    std::vector<std::uint8_t> m_bytes;
    bool m_writeable;
    std::uint64_t m_capacity = std::numeric_limits<std::uint64_t>::max();
};

}
