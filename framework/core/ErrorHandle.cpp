/*
 * Stores a report's code with its own copy of the text, and holds the list searches that the error
 * engine and the error system share.
 */
#include "framework/core/ErrorHandle.h"

#include "framework/core/String.h"

#include <iterator>

namespace Ravo::Omk {

ErrorHandle::ErrorHandle(ResourceEngine* engine, ErrorId code, String const* message)
    : ResourceHandle(engine)
    , m_code(code)
    , m_message(message ? std::make_unique<String>(*message) : nullptr)
{
}

ErrorHandle::~ErrorHandle() = default;

ErrorId ErrorHandle::Code() const
{
    return m_code;
}

String const* ErrorHandle::Message() const
{
    return m_message.get();
}

ErrorHandle* FindNewest(BasicList<ErrorHandle*> const& reports, std::uint32_t index)
{
    if (index >= reports.size())
        return nullptr;
    auto entry = reports.end();
    // Index 0 steps back one from the end; with three reports, index 2 steps back three, to the
    // oldest.
    std::advance(entry, -std::ptrdiff_t(index) - 1);
    return *entry;
}

void RemoveReport(BasicList<ErrorHandle*>& reports, ResourceHandle const* handle)
{
    for (auto entry = reports.begin(); entry != reports.end(); ++entry) {
        if ((*entry)->Id() == handle->Id()) {
            reports.erase(entry);
            // Erasing invalidates the iterator, so the loop must end here.
            return;
        }
    }
}

}
