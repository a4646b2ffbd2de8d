#pragma once

#include "framework/core/BasicList.h"
#include "framework/core/ResourceHandle.h"
#include "framework/storage/Path.h"

#include <optional>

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

// The path a criterion names: its file's, else its path; an empty one for a new empty
// resource (create), none for an open that names nothing.
template <class Criterion>
std::optional<Path> WantedPath(Criterion const& criterion, bool create)
{
    Path wanted;
    if (criterion.file)
        wanted.AssignFile(*criterion.file);
    else if (criterion.path)
        wanted.Assign(*criterion.path);
    else if (!create)
        return std::nullopt;
    return wanted;
}

// The first open handle of the path, kept open and streaming as asked, to share; null
// when there is none.
template <class Handle>
Handle* FindShareable(BasicList<Handle*> const& handles, Path const& wanted, bool keepFileOpen, bool streaming)
{
    for (Handle* open : handles) {
        Path path;
        if (!open->GetPath(path) || !SamePath(path, wanted))
            continue;
        if (open->IsFileOpen() == keepFileOpen && open->IsStreaming() == streaming)
            return open;
    }
    return nullptr;
}

}
