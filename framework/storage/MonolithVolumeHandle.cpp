/*
 * Presents an opened archive as a volume. The constructor takes the names and flags from the
 * container once, while Verify and ArchiveFile ask the container at each call. The operations that
 * make sense only for a drive end in Refuse, which reports the operation's name and yields false.
 */
#include "framework/storage/MonolithVolumeHandle.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/storage/File.h"
#include "framework/storage/MonolithChunk.h"
#include "framework/storage/StorageNames.h"
#include "framework/storage/ZobrFile.h"

namespace Ravo::Omk {

namespace {

// The methods that return a number pass this result on directly and rely on false converting to 0.
bool Refuse(char const* operation)
{
    return ReportFailure(ResourceSystemError::kNotSupported, String(operation));
}

}

MonolithVolumeHandle::MonolithVolumeHandle(ResourceEngine* engine, std::unique_ptr<ZobrFile> file,
                                           std::unique_ptr<MonolithChunk> root)
    : ZobrVolumeHandle(engine, String(), String(), ":"), m_zobrFile(std::move(file)), m_rootChunk(std::move(root))
{
    if (File* archive = ArchiveFile()) {
        // The base was built with empty names, because they can be read only once m_zobrFile is
        // set.
        m_name = *archive->FullName(false, false);
        m_nativeName = *archive->FullName(false, true);
        m_readable = archive->Readable();
        // Writeability is asked of the container's store, whereas readability comes from the file
        // itself.
        m_writeable = m_zobrFile->Store()->Writeable();
    } else {
        ReportFailure(StorageEngineError::kNoFileDirectory, String("ZobrFile::Readable"));
        ReportFailure(StorageEngineError::kNoFileDirectory, String("ZobrFile::Writeable"));
    }
}

MonolithVolumeHandle::~MonolithVolumeHandle()
{
    // The explicit resets fix the order. Left to the compiler, members are destroyed in reverse
    // order of declaration, so the root chunk would go before the container.
    m_zobrFile.reset();
    m_rootChunk.reset();
}

bool MonolithVolumeHandle::Lock()
{
    return Refuse("MonolithVolumeHandle::Lock");
}

bool MonolithVolumeHandle::Unlock()
{
    return Refuse("MonolithVolumeHandle::Unlock");
}

bool MonolithVolumeHandle::Insert()
{
    return Refuse("MonolithVolumeHandle::Insert");
}

bool MonolithVolumeHandle::Remove()
{
    return Refuse("MonolithVolumeHandle::Remove");
}

bool MonolithVolumeHandle::Lockable()
{
    return Refuse("MonolithVolumeHandle::Lockable");
}

bool MonolithVolumeHandle::Removable()
{
    return Refuse("MonolithVolumeHandle::Removable");
}

bool MonolithVolumeHandle::Verify()
{
    return m_zobrFile && m_zobrFile->Verify();
}

File* MonolithVolumeHandle::ArchiveFile()
{
    return m_zobrFile ? m_zobrFile->StorageFile() : nullptr;
}

std::uint64_t MonolithVolumeHandle::Size()
{
    return Refuse("MonolithVolumeHandle::Size");
}

std::uint64_t MonolithVolumeHandle::Free()
{
    return Refuse("MonolithVolumeHandle::Free");
}

std::uint32_t MonolithVolumeHandle::ClusterSize()
{
    return Refuse("MonolithVolumeHandle::ClusterSize");
}

std::uint32_t MonolithVolumeHandle::ReadAhead()
{
    return Refuse("MonolithVolumeHandle::ReadAhead");
}

bool MonolithVolumeHandle::SetLabel(String const& label)
{
    return Refuse("MonolithVolumeHandle::Label");
}

String const& MonolithVolumeHandle::Label()
{
    // The result is dropped because the method has to return a reference; m_name lives as long as
    // the volume.
    Refuse("MonolithVolumeHandle::Label");
    return m_name;
}

std::uint32_t MonolithVolumeHandle::Serial()
{
    return Refuse("MonolithVolumeHandle::Serial");
}

bool MonolithVolumeHandle::IsNamed(String const& text)
{
    // For a volume named "data.zob", the text "data.zob" matches in the first test and "data" in
    // the second.
    return SameName(m_name, text) || SameName(m_name, text + ZobrStorageEngine::kExtension);
}

}
