/*
 * Ends a transfer by handing the status to its owner.
 */
#include "framework/storage/AccessStatus.h"

#include "framework/core/Error.h"
#include "framework/core/ResourceSystem.h"
#include "framework/storage/FileHandle.h"

namespace Ravo::Omk {

AccessStatus::AccessStatus() = default;

AccessStatus::~AccessStatus() = default;

bool AccessStatus::Release()
{
    if (!m_owner)
        return ReportFailure(ResourceSystemError::kNoHandle);
    // The status is deleted in this call; touch no member afterwards.
    return m_owner->ReleaseStatus(this);
}

}
