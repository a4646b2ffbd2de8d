/*
 * Walks a folder tree depth first with an explicit stack of frames, each holding a folder, its
 * listing and the position reached in it. The top frame supplies the next entry; a folder to
 * descend into is opened and pushed, and a used-up frame is popped.
 */
#include "tools/zobrtool/TreeWalk.h"

#include "framework/core/BasicList.h"
#include "framework/storage/Directory.h"

#include <memory>
#include <vector>

namespace ZobrTool {

using namespace Ravo::Omk;

namespace {

struct Frame {
    // Null in the root's frame, since the caller owns root; in the others it keeps the folder
    // alive until the frame is popped.
    std::unique_ptr<Directory> owned;
    Directory const* directory = nullptr;
    std::string prefix;
    std::vector<Descriptor> entries;
    std::size_t next = 0;
};

std::vector<Descriptor> Entries(Directory const& directory)
{
    BasicList<Descriptor*> listed;
    directory.Enumerate("*", listed);
    std::vector<Descriptor> entries;
    for (Descriptor* entry : listed) {
        entries.push_back(*entry);
        delete entry;
    }
    return entries;
}

}

bool WalkTree(Directory const& root,
              std::function<WalkStep(std::string const&, int, Descriptor const&, Directory const&)> const& visit,
              std::string& why)
{
    std::vector<Frame> frames(1);
    frames.back().directory = &root;
    frames.back().entries = Entries(root);
    while (!frames.empty()) {
        Frame& frame = frames.back();
        if (frame.next == frame.entries.size()) {
            frames.pop_back();
            continue;
        }
        Descriptor const entry = frame.entries[frame.next++];
        std::string const path = frame.prefix + entry.m_name.CStr();
        Directory const& parent = *frame.directory;
        // With a folder a below root that holds b, the visits are "a" at depth 0, then "a/b" at
        // depth 1.
        WalkStep const step = visit(path, int(frames.size()) - 1, entry, parent);
        if (step == WalkStep::kStop) {
            why = "stopped at " + path;
            return false;
        }
        if (!entry.m_isDirectory || step == WalkStep::kSkipChildren)
            continue;
        auto folder = std::make_unique<Directory>();
        if (!folder->Open(entry.m_name, parent, false)) {
            why = "the folder " + path + " does not open";
            return false;
        }
        Frame child;
        child.entries = Entries(*folder);
        child.directory = folder.get();
        child.owned = std::move(folder);
        child.prefix = path + "/";
        // The push may move the frames, so frame must not be used after it; the directory pointers
        // stay good because the folders live on the heap.
        frames.push_back(std::move(child));
    }
    return true;
}

}
