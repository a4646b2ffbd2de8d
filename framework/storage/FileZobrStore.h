#pragma once

#include "framework/storage/ZobrStore.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

class File;

// The bytes of a ZOBR container in a file of the storage system. The file's own failures are
// reported by the file; the store only answers whether a transfer went through whole.
class FileZobrStore : public ZobrStore {
public:
    // A store over the open file, which the store owns and closes.
    explicit FileZobrStore(std::unique_ptr<File> file);
    ~FileZobrStore() override;

    std::uint64_t Size() const override;
    bool SetSize(std::uint64_t size) override;
    bool Writeable() const override;
    bool Read(std::uint64_t offset, std::uint64_t length, void* buffer) override;
    bool Write(std::uint64_t offset, std::uint64_t length, void const* buffer) override;
    // The file's own name.
    String Name() const override;

    // True when the file may be written and is open for writing.
    static bool Writes(File const& file);
    // The file (owned by the store).
    File& StorageFile() const { return *m_file; }

private:
    std::unique_ptr<File> m_file;
};

}
