/*
 * Ties a sound request to the sound system's id before callers fill it in.
 */
#include "framework/media/SoundSearchCriterion.h"

#include "framework/media/SoundSystem.h"

namespace Ravo::Omk {

SoundSearchCriterion::SoundSearchCriterion()
    : ResourceSearchCriterion(SoundSystem::kId, kPlainSearch)
{
}

}
