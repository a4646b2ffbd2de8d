#pragma once

#include "framework/storage/FileHandle.h"

namespace Ravo::Omk {

// The file handle base of the engines over ZOBR containers.
class ZobrFileHandle : public FileHandle {
public:
    // A file of the engine (not owned) with the given names and style.
    explicit ZobrFileHandle(ResourceEngine* engine, String const& name = String(),
                            String const& nativeName = String(), AccessStyle const& style = AccessStyle())
        : FileHandle(engine, name, nativeName, style)
    {
    }
    ~ZobrFileHandle() override = default;
};

}
