#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceHandle.h"

namespace Ravo::Omk {

// Takes the first entry with the handle's id out of the list; nothing when none has it.
template <class Handle>
void RemoveById(BasicList<Handle*>& handles, ResourceHandle const* handle)
{
    for (auto it = handles.begin(); it != handles.end(); ++it) {
        if ((*it)->Id() == handle->Id()) {
            handles.erase(it);
            return;
        }
    }
}

}
