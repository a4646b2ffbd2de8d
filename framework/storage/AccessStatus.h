#pragma once

#include <cstdint>

namespace Ravo::Omk {

class FileHandle;

// The record of one transfer of a file. Made by the handle's Read or Write and pending on
// that handle until Release (or until the handle goes); readers test IsComplete before
// they use the data.
class AccessStatus {
public:
    static constexpr std::uint32_t kIncomplete = 0;
    static constexpr std::uint32_t kComplete = 1;

    AccessStatus();
    // Frees nothing; the owning handle frees owned data.
    virtual ~AccessStatus();

    // Ends the transfer through the owning handle, which deletes the status (and the data it
    // owns). Without an owner reports ResourceSystemError::kNoHandle and returns false.
    bool Release();

    // All asked-for bytes were transferred.
    bool IsComplete() const { return m_state == kComplete; }

    // The caller's buffer, or one the transfer allocated.
    void* m_data = nullptr;
    // Where in the file the transfer starts.
    std::uint64_t m_offset = 0;
    // The bytes asked for; once carried out, the bytes transferred.
    std::uint32_t m_length = 0;
    // kIncomplete or kComplete.
    std::uint32_t m_state = kIncomplete;
    // The status allocated the data and frees it with itself.
    bool m_ownsData = false;
    // The handle that made the status and keeps it pending (not owned).
    FileHandle* m_owner = nullptr;
};

}
