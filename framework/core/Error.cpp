/*
 * Carries a failure from the place where it happens to the application's error system, and reads
 * stored reports back. Report and Retrieve each fill a criterion with pointers to their own
 * locals, pass it to the system's Open and attach the handle that comes back. The accessors then
 * take the code from that handle and split it into fields. An Error takes one report at most,
 * because both calls stop once it has a handle.
 */
#include "framework/core/Error.h"

#include "framework/core/ApplicationServices.h"
#include "framework/core/ErrorHandle.h"
#include "framework/core/ErrorSearchCriterion.h"
#include "framework/core/ErrorSystem.h"
#include "framework/core/String.h"

namespace Ravo::Omk {

Error::Error() = default;

Error::~Error()
{
    m_report = nullptr;
}

void Error::Attach(ResourceHandle* handle)
{
    Resource::Attach(handle);
    m_report = dynamic_cast<ErrorHandle*>(handle);
}

void Error::Report(ErrorId code, String const* context)
{
    if (HasHandle())
        return;
    ErrorSystem* system = ApplicationServices::CurrentErrorSystem();
    if (!system)
        return;
    ErrorSearchCriterion criterion(true);
    criterion.m_code = &code;
    // Declared outside the if because the criterion keeps a pointer to it, which must stay valid
    // until Open returns.
    String copy;
    if (context) {
        copy = *context;
        criterion.m_context = &copy;
    }
    if (ResourceHandle* handle = system->Open(criterion, this))
        Attach(handle);
}

ErrorId Error::Retrieve(std::uint32_t index, bool fromHistory)
{
    if (HasHandle())
        return GenericErrorId;
    ErrorSystem* system = ApplicationServices::CurrentErrorSystem();
    if (!system)
        return GenericErrorId;
    ErrorSearchCriterion criterion(false);
    criterion.m_index = &index;
    criterion.m_fromHistory = &fromHistory;
    ResourceHandle* handle = system->Open(criterion, this);
    if (!handle)
        return GenericErrorId;
    Attach(handle);
    return Code();
}

ErrorId Error::Code() const
{
    return m_report ? m_report->Code() : GenericErrorId;
}

String const* Error::Message() const
{
    return m_report ? m_report->Message() : nullptr;
}

bool Error::Failed() const
{
    // Without a report both this and Succeeded are false, so neither is the negation of the other.
    return m_report && ErrorSeverity(m_report->Code()) == 1;
}

bool Error::Succeeded() const
{
    return m_report && ErrorSeverity(m_report->Code()) == 0;
}

std::uint64_t Error::Facility() const
{
    // For ErrorEngineError::kNoCode, 0x0102000100000001, this gives 0x200010000, with code number
    // 1, kind 2 and severity 1.
    return m_report ? ErrorFacilityValue(m_report->Code()) : 0;
}

std::uint16_t Error::CodeNumber() const
{
    return m_report ? ErrorCodeNumber(m_report->Code()) : 0;
}

std::uint8_t Error::Severity() const
{
    return m_report ? ErrorSeverity(m_report->Code()) : 0;
}

std::uint8_t Error::FacilityKind() const
{
    return m_report ? ErrorFacilityKind(m_report->Code()) : 0;
}

bool ReportFailure(ErrorId code, String const* context)
{
    // The Error dies on return; the report outlives it through the reference that
    // ErrorEngine::Report took with no resource.
    Error error;
    error.Report(code, context);
    return false;
}

bool ReportFailure(ErrorId code, String const& context)
{
    return ReportFailure(code, &context);
}

std::nullptr_t ReportFailureNull(ErrorId code, String const* context)
{
    ReportFailure(code, context);
    return nullptr;
}

std::nullptr_t ReportFailureNull(ErrorId code, String const& context)
{
    return ReportFailureNull(code, &context);
}

}
