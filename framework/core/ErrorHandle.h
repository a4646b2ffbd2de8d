#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ErrorId.h"
#include "framework/core/ResourceHandle.h"

#include <cstdint>
#include <memory>

namespace Ravo::Omk {

class String;

// One stored report: its code and its own copy of the context text.
class ErrorHandle : public ResourceHandle {
public:
    // A report of the engine (not owned) with code and a copy of message (null for none).
    ErrorHandle(ResourceEngine* engine, ErrorId code, String const* message);
    ~ErrorHandle() override;

    virtual ErrorId Code() const;
    // The context text, owned by the report; null when the report had none.
    virtual String const* Message() const;

private:
    ErrorId m_code;
    std::unique_ptr<String> m_message;
};

// The report index places before the newest of reports (newest last), or null.
ErrorHandle* FindNewest(BasicList<ErrorHandle*> const& reports, std::uint32_t index);

// Takes the report with the handle's id out of reports.
void RemoveReport(BasicList<ErrorHandle*>& reports, ResourceHandle const* handle);

}
