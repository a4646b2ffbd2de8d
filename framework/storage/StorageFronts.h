#pragma once

#include "framework/core/ApplicationServices.h"
#include "framework/core/Error.h"
#include "framework/core/Resource.h"
#include "framework/storage/StorageSearchCriterion.h"
#include "framework/storage/StorageSystem.h"

#include <utility>

// The steps that the open operations of Volume, Directory and File share.
namespace Ravo::Omk::StorageFronts {

// Reports ResourceSystemError::kAlreadyOpen with the class name and returns true when front
// is open already, so that a second open cannot lose the first handle.
bool IsOpenAlready(Resource const& front, char const* className);

// True when name may name an entry in the handle's directory (see
// StorageEngine::AcceptEntryName); otherwise reports StorageEngineError::kInvalidName and
// returns false.
bool AcceptEntryName(ResourceHandle* handle, String const& name);

// Opens front through the application's storage system and attaches the handle. Without a
// system reports ResourceSystemError::kNoSystem; when the open fails reports
// ResourceSystemError::kOpenFailed, then failure with the text that asked() gives. False
// then.
template <class AskedText>
bool Open(Resource& front, StorageSearchCriterion const& criterion, ErrorId failure, AskedText asked)
{
    StorageSystem* system = ApplicationServices::CurrentStorageSystem();
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    if (ResourceHandle* handle = system->Open(criterion, &front)) {
        front.Attach(handle);
        return true;
    }
    ReportFailure(ResourceSystemError::kOpenFailed);
    String const text = asked();
    return ReportFailure(failure, text);
}

// Calls op on the typed handle with the arguments; without a handle reports
// ResourceSystemError::kNoHandle and returns none.
template <class Handle, class Result, class... Parameters, class... Arguments>
Result Forward(Handle* handle, Result (Handle::*op)(Parameters...), Result none, Arguments&&... arguments)
{
    if (!handle) {
        ReportFailure(ResourceSystemError::kNoHandle);
        return none;
    }
    return (handle->*op)(std::forward<Arguments>(arguments)...);
}

// The same for an operation that returns a text kept by the handle: its address, or null.
template <class Handle, class... Parameters, class... Arguments>
String const* ForwardText(Handle* handle, String const& (Handle::*op)(Parameters...), Arguments&&... arguments)
{
    if (!handle)
        return ReportFailureNull(ResourceSystemError::kNoHandle);
    return &(handle->*op)(std::forward<Arguments>(arguments)...);
}

// Attaches out to target through the storage system's Reopen. Reports
// ResourceSystemError::kNoSystem (no system) or ResourceSystemError::kReopenFailed (no
// handle) and returns false.
bool Share(Resource& out, ResourceHandle* target);

}
