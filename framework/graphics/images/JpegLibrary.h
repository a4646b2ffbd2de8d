#pragma once
// The JPEG library (its version 62 interface) behind classes: the error manager, the two
// library objects and the managers of their source and destination memory. Only the
// JPEG codec's own sources include this header.

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace Ravo::Omk {

class JCommon;
class JCompress;
class JDecompress;

// The library's error record. An error leaves the library through a jump back to the
// frame that runs the library calls (Run): no C++ exception crosses the library's C
// frames. Warnings and trace messages are dropped.
class JErrorManager {
public:
    JErrorManager();
    virtual ~JErrorManager() = default;
    JErrorManager(JErrorManager const&) = delete;
    JErrorManager& operator=(JErrorManager const&) = delete;

    // Calls step(); false when the library raised an error on the way (or step gave
    // false). step must hold no object with a destructor of its own: the jump passes
    // over its frame.
    template <class Step>
    bool Run(Step& step)
    {
        if (setjmp(m_jump) != 0)
            return false;
        return step();
    }

    // The text of the library's last error.
    void Describe(JCommon& common, char (&text)[JMSG_LENGTH_MAX]);
    bool Failed() const { return m_failed; }

    jpeg_error_mgr record;

protected:
    // Notes the failure; the library's callback then jumps back to Run.
    virtual void ErrorExit(JCommon* common);
    virtual void EmitMessage(JCommon* common, int level) {}
    virtual void OutputMessage(JCommon* common) {}
    virtual void FormatMessage(JCommon* common, char* buffer) {}
    virtual void ResetErrorManager(JCommon* common) {}

private:
    static JCommon* Common(j_common_ptr info);
    [[noreturn]] static void OnErrorExit(j_common_ptr info);
    static void OnEmitMessage(j_common_ptr info, int level);
    static void OnOutputMessage(j_common_ptr info);
    static void OnFormatMessage(j_common_ptr info, char* buffer);
    static void OnResetErrorManager(j_common_ptr info);

    // The library's own formatter, for Describe.
    void (*m_libraryFormat)(j_common_ptr, char*) = nullptr;
    std::jmp_buf m_jump;
    bool m_failed = false;
};

// The base of the two library objects: their error manager, and a progress monitor
// (none).
class JCommon {
public:
    explicit JCommon(JErrorManager& errors)
        : errorManager(&errors)
    {
    }
    virtual ~JCommon() = default;
    JCommon(JCommon const&) = delete;
    JCommon& operator=(JCommon const&) = delete;

    // The library object's common part.
    virtual j_common_ptr Info() = 0;

    JErrorManager* errorManager;
    jpeg_progress_mgr* progress = nullptr;
};

// Where a decompressor's bytes come from. In the base, there are none beyond those given.
class JSourceManager {
public:
    JSourceManager();
    virtual ~JSourceManager() = default;

    virtual void InitSource(JDecompress* decompress) {}
    // False: no more input, and the library suspends.
    virtual bool FillInputBuffer(JDecompress* decompress) { return false; }
    virtual void SkipInputData(JDecompress* decompress, long count) {}
    virtual bool ResyncToRestart(JDecompress* decompress, int desired);
    virtual void TermSource(JDecompress* decompress) {}

    jpeg_source_mgr record;

private:
    static JSourceManager* Of(j_decompress_ptr info);
};

// The bytes of a whole file in memory.
class MemSourceManager : public JSourceManager {
public:
    MemSourceManager(std::uint8_t const* bytes, std::uint32_t count)
        : data(bytes)
        , length(count)
    {
    }

    void InitSource(JDecompress* decompress) override;
    // Moves on by count, at most to the end.
    void SkipInputData(JDecompress* decompress, long count) override;

    std::uint8_t const* data;
    std::uint32_t length;
};

// Where a compressor's bytes go. In the base, nowhere beyond the space given.
class JDestinationManager {
public:
    JDestinationManager();
    virtual ~JDestinationManager() = default;

    virtual void InitDestination(JCompress* compress) {}
    // False: no room, and the library suspends.
    virtual bool EmptyOutputBuffer(JCompress* compress) { return false; }
    virtual void TermDestination(JCompress* compress) {}

    jpeg_destination_mgr record;

private:
    static JDestinationManager* Of(j_compress_ptr info);
};

// A buffer in memory that doubles whenever it is full.
class MemDestinationManager : public JDestinationManager {
public:
    explicit MemDestinationManager(std::size_t initialSize);

    void InitDestination(JCompress* compress) override;
    // Doubles the buffer; false when the memory cannot be had.
    bool EmptyOutputBuffer(JCompress* compress) override;

    // The bytes written so far.
    std::size_t Written() const { return m_size - record.free_in_buffer; }
    // The buffer, whose first Written() bytes are the output; the manager lets it go.
    std::unique_ptr<std::uint8_t[]> Take() { return std::move(m_buffer); }

private:
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_size;
};

// A decompressor reading from its source manager.
class JDecompress : public JCommon {
public:
    JDecompress(JErrorManager& errors, JSourceManager& source);
    // Destroys the library object when it was made.
    ~JDecompress() override;

    // Makes the library object; to be called inside the error manager's Run.
    void Create();
    j_common_ptr Info() override { return reinterpret_cast<j_common_ptr>(&info); }

    jpeg_decompress_struct info;
    JSourceManager* sourceManager;

private:
    bool m_created = false;
};

// A compressor writing to its destination manager.
class JCompress : public JCommon {
public:
    JCompress(JErrorManager& errors, JDestinationManager& destination);
    // Destroys the library object when it was made.
    ~JCompress() override;

    // Makes the library object; to be called inside the error manager's Run.
    void Create();
    j_common_ptr Info() override { return reinterpret_cast<j_common_ptr>(&info); }

    jpeg_compress_struct info;
    JDestinationManager* destinationManager;

private:
    bool m_created = false;
};

}
