#pragma once

#include "engine/ConfigWriter.h"
#include "framework/core/BasicVector.h"
#include "framework/core/String.h"

#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace Ravo::Omk {
class Path;
}

// The file steps that Config and Script share: reading a whole file into memory, and
// replacing a file by a text so that a failure leaves the old file as it was.
class ConfigFile {
    // Leaves the elements that a vector grows by unset, for a read to fill.
    template <class T>
    struct UnsetElements : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UnsetElements<U>;
        };
        UnsetElements() = default;
        template <class U>
        UnsetElements(UnsetElements<U> const&) noexcept
        {
        }
        template <class U, class... Arguments>
        void construct(U* p, Arguments&&... arguments)
        {
            if constexpr (sizeof...(Arguments) == 0)
                ::new (static_cast<void*>(p)) U;
            else
                ::new (static_cast<void*>(p)) U(std::forward<Arguments>(arguments)...);
        }
    };

public:
    // A file's bytes.
    class Contents : public std::vector<char, UnsetElements<char>> {
    public:
        std::uint32_t Size() const { return static_cast<std::uint32_t>(size()); }
    };

    enum class ReadResult {
        // The path has no name or no open directory, or the directory holds no such
        // file; nothing is reported.
        kMissing,
        // The file does not open or read whole; reported.
        kFailed,
        // The file's bytes are in the contents (none for an empty file).
        kRead,
    };

    // Reads the file that the path names, shared for reading, in one read.
    static ReadResult Read(Ravo::Omk::Path const& path, Contents& contents);

    // Writes the text to a temporary file beside the one that the path names and puts
    // it in that file's place only when every byte was written. False after a report
    // when anything fails (the old file is then kept), and without a report for a
    // path whose name is empty.
    static bool Write(Ravo::Omk::Path const& path, Ravo::Omk::String const& text);
    // Writes `length` bytes, which may hold NULs, as Write does.
    static bool Write(Ravo::Omk::Path const& path, char const* bytes, std::uint32_t length);
    // Writes the text of the sections (ConfigWriter::AppendSections) as Write does.
    template <class Sections>
    static bool WriteSections(Ravo::Omk::Path const& path, Sections const& sections)
    {
        ConfigWriter writer;
        writer.AppendSections(sections);
        return Write(path, writer.Text());
    }
};
