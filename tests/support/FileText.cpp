/*
 * Hands the text to the file in one write and judges the returned status: a null status or a
 * length short of the text is a failure, and a status is released once it has been read.
 */
#include "tests/support/FileText.h"

#include "framework/storage/AccessStatus.h"
#include "framework/storage/File.h"

namespace Ravo::Omk {

bool WriteText(File& file, std::uint64_t offset, std::string const& text)
{
    AccessStatus* status = file.Write(offset, text.size(), text.data());
    if (!status)
        return false;
    bool const complete = status->IsComplete() && status->m_length == text.size();
    status->Release();
    return complete;
}

}
