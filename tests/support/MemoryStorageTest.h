#pragma once

#include "framework/storage/StorageSystem.h"
#include "tests/support/MemoryStorageEngine.h"
#include "tests/support/TestServices.h"

#include <vector>

namespace Ravo::Omk {

class Path;

// A fixture whose tests run with a real storage system over two in-memory engines, installed
// in the test's services with the recording error engine:
// - m_memory ("Memory Storage Engine", 0x30100) serves the drive HD0 (native C), whose root
//   is m_hd0;
// - m_other ("Other Memory Engine", 0x30101) serves the drive RD0 (native E), root m_rd0.
// The storage system is destroyed after the test's own objects, closing what is left.
class MemoryStorageTest : public ReportingTest {
protected:
    MemoryStorageTest();
    ~MemoryStorageTest() override;

    // A path parsed from the text; the test fails when it does not parse.
    Path ParsedPath(char const* text);
    // n bytes of a pattern that starts at seed.
    static std::vector<unsigned char> Bytes(std::size_t n, unsigned char seed = 1);

    StorageSystem* m_system = nullptr;
    MemoryStorageEngine* m_memory = nullptr;
    MemoryStorageEngine* m_other = nullptr;
    MemoryNode* m_hd0 = nullptr;
    MemoryNode* m_rd0 = nullptr;
};

}
