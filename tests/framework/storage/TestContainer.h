#pragma once

// A ZobrFile opened over bytes in memory, for the container's tests.

#include "framework/storage/MemoryZobrStore.h"
#include "framework/storage/ZobrChunk.h"
#include "framework/storage/ZobrFile.h"
#include "tests/support/TestServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using ZobrFile = Ravo::Omk::ZobrStorageEngine::ZobrFile;
using ZobrChunk = Ravo::Omk::ZobrStorageEngine::ZobrChunk;
using Ident = Ravo::Omk::ZobrStorageEngine::ZobrChunkIdent;

class TestContainer {
public:
    // Opens the bytes (an empty vector makes a new container); Opened() tells whether it worked.
    explicit TestContainer(std::vector<std::uint8_t> bytes = {}, bool writeable = true, char const* name = "test.zob");

    bool Opened() const { return m_file.IsOpen(); }
    ZobrFile& File() { return m_file; }
    Ravo::Omk::MemoryZobrStore& Store() { return *m_store; }
    std::vector<std::uint8_t> const& Bytes() const { return m_store->Bytes(); }
    // The tree as the independent reader sees it, or "invalid: <reason>".
    std::string Tree() const;

private:
    ZobrFile m_file;
    Ravo::Omk::MemoryZobrStore* m_store;
    // Stands in for the store when the open failed and the container dropped it.
    std::unique_ptr<Ravo::Omk::MemoryZobrStore> m_failed;
};

// The codes of the reports recorded so far, oldest first.
std::vector<Ravo::Omk::ErrorId> ReportedCodes(Ravo::Omk::TestServices const& services);
