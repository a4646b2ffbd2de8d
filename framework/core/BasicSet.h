#pragma once

#include "framework/core/BasicContainer.h"
#include "framework/core/Less.h"

#include <set>

namespace Ravo::Omk {

// An ordered set of unique keys under the order class Order.
template <class T, class Order = Less<T>>
using BasicSet = BasicContainer<std::set<T, Order>>;

}
