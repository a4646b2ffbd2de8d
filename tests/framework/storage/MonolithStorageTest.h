#pragma once

// A storage system with the in-memory drive engines and the Monolith engine after them, and
// helpers that put archives into the drive's folder HD0:/Data and use files by path.

#include "MonolithImage.h"

#include "framework/storage/AccessStyle.h"
#include "framework/storage/MonolithStorageEngine.h"
#include "tests/support/FileText.h"
#include "tests/support/MemoryStorageTest.h"

#include <memory>
#include <string>

namespace Ravo::Omk {

class File;

class MonolithStorageTest : public MemoryStorageTest {
protected:
    MonolithStorageTest();

    // Puts the archive of root into HD0:/Data as fileName and returns its node.
    MemoryNode& PutArchive(char const* fileName, MonolithImage::Entry const& root);
    // The archive file's bytes read back as a tree, or a text naming what is wrong with them.
    std::string ArchiveTree(char const* fileName) const;
    // The file of the path text, opened with the style; null (and a test failure when
    // expected) when it does not open.
    std::unique_ptr<File> OpenFile(char const* text, AccessStyle const& style = AccessStyle(), bool mayCreate = false,
                                   bool expected = true);
    // Every byte of the file, or "<failed>".
    static std::string ReadAll(File& file);

    static AccessStyle ReadWrite() { return AccessStyle(true, true, true, true); }

    MonolithStorageEngine* m_monolith = nullptr;
    MemoryNode* m_data = nullptr;
};

}
