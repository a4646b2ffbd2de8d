/*
 * Opens a container over a memory store, keeps a plain pointer to the store for inspection, and
 * describes the stored bytes through a separate parser.
 */
#include "TestContainer.h"

#include "ZobrImage.h"

#include <memory>

TestContainer::TestContainer(std::vector<std::uint8_t> bytes, bool writeable, char const* name)
{
    auto store = std::make_unique<Ravo::Omk::MemoryZobrStore>(name, std::move(bytes), writeable);
    // Taken before the move, which empties store. After a failed open this pointer must be
    // replaced, or Bytes() would read a destroyed store.
    m_store = store.get();
    if (!m_file.Open(std::move(store), true)) {
        m_failed = std::make_unique<Ravo::Omk::MemoryZobrStore>(name);
        m_store = m_failed.get();
    }
}

std::string TestContainer::Tree() const
{
    std::vector<ZobrImage::Chunk> chunks;
    std::string why;
    if (!ZobrImage::Parse(Bytes(), chunks, why))
        return "invalid: " + why;
    return ZobrImage::Describe(chunks);
}

std::vector<Ravo::Omk::ErrorId> ReportedCodes(Ravo::Omk::TestServices const& services)
{
    std::vector<Ravo::Omk::ErrorId> codes;
    for (Ravo::Omk::RecordedReport const& report : services.Reports())
        codes.push_back(report.code);
    return codes;
}
