#pragma once

#include "framework/storage/VolumeHandle.h"

namespace Ravo::Omk {

// The volume handle base of the engines over ZOBR containers.
class ZobrVolumeHandle : public VolumeHandle {
public:
    // A volume of the engine (not owned) with the given names.
    explicit ZobrVolumeHandle(ResourceEngine* engine, String const& name = String(),
                              String const& nativeName = String(), String const& separator = String())
        : VolumeHandle(engine, name, nativeName, separator)
    {
    }
    ~ZobrVolumeHandle() override = default;
};

}
