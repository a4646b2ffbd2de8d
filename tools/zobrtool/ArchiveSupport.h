#pragma once

#include "framework/storage/Descriptor.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Volume.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Ravo::Omk {
class Path;
}

namespace ZobrTool {

class CommandContext;

// Files are copied in blocks of this many bytes.
inline constexpr std::uint64_t kCopyBlock = 1 << 20;

// The number of files and folders, and the bytes of the files, of a tree.
struct Totals {
    std::uint64_t files = 0;
    std::uint64_t folders = 0;
    std::uint64_t bytes = 0;

    void Count(Ravo::Omk::Descriptor const& entry);
    // "2 files, 1 folder, 10 bytes".
    std::string Text() const;
};

// Parses the archive's host path and checks its extension; false after a message.
bool ArchivePath(CommandContext& context, std::string const& archive, Ravo::Omk::Path& path);

// An existing archive opened for reading only: its file, its volume and its root folder,
// closed in the reverse order.
struct OpenedArchive {
    std::unique_ptr<Ravo::Omk::File> file;
    Ravo::Omk::Volume volume;
    Ravo::Omk::Directory root;
};

// Opens the archive of the host path for reading; false after a message.
bool OpenArchive(CommandContext& context, std::string const& archive, OpenedArchive& opened);

}
