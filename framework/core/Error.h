#pragma once

#include "framework/core/ErrorId.h"
#include "framework/core/Resource.h"

#include <cstddef>
#include <cstdint>

namespace Ravo::Omk {

class ErrorHandle;
class String;

// A report front object. A failure site constructs one, reports once with a code
// and an optional context text, and destroys it; the report stays in the error
// system's history. The accessors answer from the attached report.
class Error : public Resource {
public:
    Error();
    ~Error() override;

    // Stores the handle and its view as a report (null when it is not one).
    void Attach(ResourceHandle* handle) override;

    // Reports code with a copy of the context (null for none) through the
    // application's error system. Does nothing when this Error carries a report
    // already or when there is no error system.
    virtual void Report(ErrorId code, String const* context);

    // Attaches the report at index (0 the newest) of the error system's history,
    // or of its first engine's list, and returns its code. Returns GenericErrorId
    // and changes nothing when this Error carries a report or there is no error
    // system; GenericErrorId when there is no such report (reported).
    virtual ErrorId Retrieve(std::uint32_t index, bool fromHistory);

    // The report's code, or GenericErrorId without a report.
    virtual ErrorId Code() const;
    // The report's context text (owned by the report), or null.
    virtual String const* Message() const;
    // True when the report's severity is 1; false without a report.
    virtual bool Failed() const;
    // True when the report's severity is 0; false without a report.
    virtual bool Succeeded() const;
    // Bits 16-55 of the code (base | kind << 32), or 0 without a report.
    virtual std::uint64_t Facility() const;
    // Bits 0-15 of the code, or 0 without a report.
    virtual std::uint16_t CodeNumber() const;
    // Bits 56-63 of the code, or 0 without a report.
    virtual std::uint8_t Severity() const;
    // Bits 48-55 of the code, or 0 without a report.
    virtual std::uint8_t FacilityKind() const;

    // The attached report, or null.
    ErrorHandle* AttachedReport() const { return m_report; }

private:
    ErrorHandle* m_report = nullptr;
};

// Reports code with the context (null for none) through a short-lived Error and
// returns false, so that a failing operation can end with it.
bool ReportFailure(ErrorId code, String const* context = nullptr);
bool ReportFailure(ErrorId code, String const& context);
// The same for an operation that returns a pointer: reports and returns null.
std::nullptr_t ReportFailureNull(ErrorId code, String const* context = nullptr);
std::nullptr_t ReportFailureNull(ErrorId code, String const& context);

}
