#pragma once

#include "framework/core/BasicContainer.h"

#include <list>

namespace Ravo::Omk {

// A doubly linked list.
template <class T>
using BasicList = BasicContainer<std::list<T>>;

}
