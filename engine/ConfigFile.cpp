#include "engine/ConfigFile.h"

#include "engine/ConfigError.h"
#include "framework/core/Error.h"
#include "framework/storage/AccessStatus.h"
#include "framework/storage/AccessStyle.h"
#include "framework/storage/Directory.h"
#include "framework/storage/File.h"
#include "framework/storage/Path.h"

#include <cstdint>
#include <memory>

using Ravo::Omk::AccessStatus;
using Ravo::Omk::AccessStyle;
using Ravo::Omk::Directory;
using Ravo::Omk::File;
using Ravo::Omk::Path;
using Ravo::Omk::ReportFailure;
using Ravo::Omk::String;

namespace {

// Write only, no sharing: nobody reads a file while it is being written.
AccessStyle const kWriteStyle(false, true, false, false);

// Ends the transfer; true when it moved exactly `length` bytes.
bool Completed(AccessStatus* status, std::uint64_t length)
{
    if (!status)
        return false;
    bool const complete = status->IsComplete() && status->m_length == length;
    status->Release();
    return complete;
}

// Writes all the bytes at the start of the file and cuts the file behind them.
bool WriteWhole(File& file, char const* bytes, std::uint32_t length)
{
    if (length != 0 && !Completed(file.Write(0, length, bytes), length))
        return false;
    return file.SetSize(length);
}

// A temporary file beside the target, written first and then put in the target's
// place. Until it has taken that place the temporary file is deleted when this goes.
class Replacement {
public:
    explicit Replacement(Path const& target)
        : m_target(target)
        , m_temporaryName(target.m_name + ".tmp")
    {
    }

    ~Replacement()
    {
        m_file.reset();
        if (m_created && !m_done)
            Folder().Delete(m_temporaryName);
    }

    // Creates the temporary file, or opens and reuses one left behind; false after the
    // storage objects' reports.
    bool Create()
    {
        Path const temporary(&m_temporaryName, m_target.m_directory);
        m_created = m_file->Create(temporary, kWriteStyle, true);
        return m_created;
    }

    File& Written() { return *m_file; }

    String TemporaryText() const { return Path(&m_temporaryName, m_target.m_directory).FullText(true, false); }

    // Renames the written file to the target's name. A target that exists is renamed
    // aside first, and back when the written file cannot follow, so that a failure
    // leaves the target as it was.
    bool Replace()
    {
        String const& name = m_target.m_name;
        if (!Folder().HasFile(name)) {
            m_done = m_file->Name(name);
            return m_done;
        }

        String const asideName = name + ".bak";
        if (Folder().HasFile(asideName))
            Folder().Delete(asideName);
        auto old = std::make_unique<File>();
        if (!old->Open(m_target, kWriteStyle, false) || !old->Name(asideName))
            return false;
        if (!m_file->Name(name)) {
            old->Name(name);
            return false;
        }
        m_done = true;
        old.reset();
        Folder().Delete(asideName);
        return true;
    }

private:
    // Open whenever the temporary file was created in it.
    Directory const& Folder() const { return *m_target.m_directory; }

    Path const& m_target;
    String const m_temporaryName;
    std::unique_ptr<File> m_file = std::make_unique<File>();
    bool m_created = false;
    bool m_done = false;
};

}

ConfigFile::ReadResult ConfigFile::Read(Path const& path, Contents& contents)
{
    contents.clear();
    Directory const* directory = path.m_directory;
    if (path.m_name.IsEmpty() || !directory || !directory->IsOpen() || !directory->HasFile(path.m_name))
        return ReadResult::kMissing;

    File file;
    if (!file.Open(path, AccessStyle(), false))
        return ReadResult::kFailed;
    std::uint64_t const size = file.Size();
    if (size == 0)
        return ReadResult::kRead;
    if (size > String::kMaxLength) {
        ReportFailure(ConfigError::kReadFailed, path.FullText(true, false));
        return ReadResult::kFailed;
    }
    contents.resize(size);
    if (!Completed(file.Read(0, size, contents.data()), size)) {
        contents.clear();
        ReportFailure(ConfigError::kReadFailed, path.FullText(true, false));
        return ReadResult::kFailed;
    }
    return ReadResult::kRead;
}

bool ConfigFile::Write(Path const& path, String const& text)
{
    return Write(path, text.CStr(), text.Length());
}

bool ConfigFile::Write(Path const& path, char const* bytes, std::uint32_t length)
{
    if (path.m_name.IsEmpty())
        return false;
    Replacement replacement(path);
    if (!replacement.Create())
        return false;
    if (!WriteWhole(replacement.Written(), bytes, length))
        return ReportFailure(ConfigError::kWriteFailed, replacement.TemporaryText());
    if (!replacement.Replace())
        return ReportFailure(ConfigError::kReplaceFailed, path.FullText(true, false));
    return true;
}
