#pragma once

#include "framework/core/ResourceEngine.h"

#include <cstdint>

namespace Ravo::Omk {

// The base of the timer engines; their ids are 0x4xxxx.
class TimerEngine : public ResourceEngine {
public:
    TimerEngine(std::uint32_t id, String const& name);
};

}
