#pragma once

#include "framework/core/BasicContainer.h"

#include <cstdint>
#include <vector>

namespace Ravo::Omk {

// A vector that also tells its size as a 32-bit count.
template <class T>
class BasicVector : public BasicContainer<std::vector<T>> {
public:
    using BasicContainer<std::vector<T>>::BasicContainer;

    // The number of elements; 0 when the vector holds no storage.
    std::uint32_t Size() const noexcept { return static_cast<std::uint32_t>(this->size()); }
};

}
