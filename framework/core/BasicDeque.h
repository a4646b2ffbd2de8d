#pragma once

#include "framework/core/BasicContainer.h"

#include <deque>

namespace Ravo::Omk {

// A double-ended queue.
template <class T>
using BasicDeque = BasicContainer<std::deque<T>>;

}
