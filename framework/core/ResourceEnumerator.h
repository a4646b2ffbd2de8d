#pragma once

namespace Ravo::Omk {

class Resource;

// The visitor of the front objects attached to one handle
// (ResourceHandle::EnumerateResources).
class ResourceEnumerator {
public:
    virtual ~ResourceEnumerator();

    // Called once for each attached front object; the base does nothing.
    virtual void Visit(Resource* resource);
};

}
