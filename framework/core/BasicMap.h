#pragma once

#include "framework/core/BasicContainer.h"
#include "framework/core/Less.h"

#include <map>

namespace Ravo::Omk {

// An ordered map with unique keys under the order class Order.
template <class Key, class Value, class Order = Less<Key>>
using BasicMap = BasicContainer<std::map<Key, Value, Order>>;

}
