/*
 * Ties every storage criterion to the storage system's id and the plain search mode.
 */
#include "framework/storage/StorageSearchCriterion.h"

#include "framework/storage/StorageSystem.h"

namespace Ravo::Omk {

StorageSearchCriterion::StorageSearchCriterion()
    : ResourceSearchCriterion(kStorageSystemId, kPlainSearch)
{
}

StorageSearchCriterion::~StorageSearchCriterion() = default;

}
