#pragma once

#include "framework/storage/DirectoryHandle.h"

namespace Ravo::Omk {

// The directory handle base of the engines over ZOBR containers.
class ZobrDirectoryHandle : public DirectoryHandle {
public:
    // A directory of the engine (not owned) with the given names.
    explicit ZobrDirectoryHandle(ResourceEngine* engine, String const& name = String(),
                                 String const& nativeName = String(), String const& separator = String())
        : DirectoryHandle(engine, name, nativeName, separator)
    {
    }
    ~ZobrDirectoryHandle() override = default;
};

}
