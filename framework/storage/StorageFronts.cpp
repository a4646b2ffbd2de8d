/*
 * Holds the steps that storage front objects share when they open: refusing a second open,
 * checking a name and attaching to an existing handle. Failures are reported here, so callers need
 * only pass the result on; note that IsOpenAlready returns true when the open must be refused.
 */
#include "framework/storage/StorageFronts.h"

#include "framework/storage/StorageEngine.h"
#include "framework/storage/StorageNames.h"

namespace Ravo::Omk::StorageFronts {

bool IsOpenAlready(Resource const& front, char const* className)
{
    if (!front.HasHandle())
        return false;
    ReportFailure(ResourceSystemError::kAlreadyOpen, className);
    return true;
}

bool AcceptEntryName(ResourceHandle* handle, String const& name)
{
    if (StorageEngine* engine = StorageEngineOf(handle))
        return engine->AcceptEntryName(name);
    // Without a storage engine there is no engine rule to ask, so only the general component test
    // applies.
    if (IsSafeComponent(name))
        return true;
    return ReportFailure(StorageEngineError::kInvalidName, name);
}

bool Share(Resource& out, ResourceHandle* target)
{
    StorageSystem* system = ApplicationServices::CurrentStorageSystem();
    if (!system)
        return ReportFailure(ResourceSystemError::kNoSystem);
    ResourceHandle* handle = system->Reopen(target, &out);
    if (!handle)
        return ReportFailure(ResourceSystemError::kReopenFailed);
    out.Attach(handle);
    return true;
}

}
