#pragma once

namespace Ravo::Omk {

// Owns a buffer allocated with new char[] and frees it when it goes.
class ScopedBuffer {
public:
    // Takes the buffer; a null buffer is not owned.
    explicit ScopedBuffer(char* buffer) noexcept : m_buffer(buffer), m_owned(buffer != nullptr) {}
    // Takes the other's buffer; the other no longer owns it.
    ScopedBuffer(ScopedBuffer&& other) noexcept : m_buffer(other.m_buffer), m_owned(other.m_owned)
    {
        other.m_owned = false;
    }
    ScopedBuffer(ScopedBuffer const&) = delete;
    ScopedBuffer& operator=(ScopedBuffer const&) = delete;
    ScopedBuffer& operator=(ScopedBuffer&&) = delete;
    ~ScopedBuffer()
    {
        if (m_owned)
            delete[] m_buffer;
    }

    // The buffer, owned by this record; may be null.
    char* Get() const noexcept { return m_buffer; }

private:
    char* m_buffer;
    bool m_owned;
};

}
