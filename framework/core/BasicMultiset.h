#pragma once

#include "framework/core/BasicContainer.h"
#include "framework/core/Less.h"

#include <set>

namespace Ravo::Omk {

// An ordered set that keeps equal keys side by side, under the order class Order.
template <class T, class Order = Less<T>>
using BasicMultiset = BasicContainer<std::multiset<T, Order>>;

}
