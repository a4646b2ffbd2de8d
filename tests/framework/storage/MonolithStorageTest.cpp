/*
 * Sets up the storage system with the Monolith engine added last, and moves archives between entry
 * trees, in-memory nodes and opened files. Archives go in through the independent writer and come
 * back through the independent parser, so the engine is not asked to confirm its own output.
 */
#include "MonolithStorageTest.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"

namespace Ravo::Omk {

MonolithStorageTest::MonolithStorageTest()
{
    m_monolith = CreateMonolithStorageEngine(nullptr);
    if (!m_monolith || !m_system->AddEngine(m_monolith))
        ADD_FAILURE() << "the Monolith engine could not be added";
    m_data = &m_hd0->AddFolder("Data");
}

MemoryNode& MonolithStorageTest::PutArchive(char const* fileName, MonolithImage::Entry const& root)
{
    return m_data->AddFile(fileName, MonolithImage::Archive(root));
}

std::string MonolithStorageTest::ArchiveTree(char const* fileName) const
{
    MemoryNode const* file = m_data->Find(fileName);
    if (!file)
        return "<no file>";
    MonolithImage::Entry root;
    std::string why;
    // Failures come back in angle brackets while a described tree uses braces, so a comparison
    // with an expected tree fails and shows the reason.
    if (!MonolithImage::Parse(file->data, root, why))
        return "<" + why + ">";
    return MonolithImage::Describe(root);
}

std::unique_ptr<File> MonolithStorageTest::OpenFile(char const* text, AccessStyle const& style, bool mayCreate,
                                                    bool expected)
{
    auto file = std::make_unique<File>();
    Path path;
    if (!path.Parse(text) || !file->Open(path, style, mayCreate)) {
        if (expected)
            ADD_FAILURE() << "could not open " << text;
        return nullptr;
    }
    return file;
}

std::string MonolithStorageTest::ReadAll(File& file)
{
    AccessStatus* status = file.Read(0, file.Size(), nullptr);
    if (!status)
        return "<failed>";
    // The text is copied before Release, since the bytes are reached through the status.
    std::string const text = status->IsComplete()
        ? std::string(static_cast<char const*>(status->m_data), status->m_length)
        : "<failed>";
    status->Release();
    return text;
}

}
