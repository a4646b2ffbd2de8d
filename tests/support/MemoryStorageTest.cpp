/*
 * Builds a storage system over two in-memory engines, each with one drive, and gives it to the
 * test's services. The destructor destroys that system before it clears the services' pointer.
 */
#include "tests/support/MemoryStorageTest.h"

#include "framework/storage/Path.h"

namespace Ravo::Omk {

MemoryStorageTest::MemoryStorageTest()
{
    m_system = CreateStorageSystem(nullptr);
    m_memory = new MemoryStorageEngine(0x30100, "Memory Storage Engine");
    m_other = new MemoryStorageEngine(0x30101, "Other Memory Engine");
    m_hd0 = &m_memory->AddDrive("HD0", "C");
    m_rd0 = &m_other->AddDrive("RD0", "E");
    if (!m_system || !CreateStorageEngine(m_memory) || !m_system->AddEngine(m_memory)
        || !CreateStorageEngine(m_other) || !m_system->AddEngine(m_other))
        ADD_FAILURE() << "the test's storage system could not be made";
    m_services.SetStorageSystem(m_system);
}

MemoryStorageTest::~MemoryStorageTest()
{
    if (m_system)
        DestroyResourceSystem(m_system);
    m_services.SetStorageSystem(nullptr);
}

Path MemoryStorageTest::ParsedPath(char const* text)
{
    Path path;
    EXPECT_TRUE(path.Parse(text)) << text;
    return path;
}

std::vector<unsigned char> MemoryStorageTest::Bytes(std::size_t n, unsigned char seed)
{
    std::vector<unsigned char> bytes(n);
    // 256 * 7 is a multiple of 256, so without the i >> 8 term the bytes would repeat every 256;
    // with it, byte 256 is seed + 1, not seed.
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 7 + (i >> 8));
    return bytes;
}

}
