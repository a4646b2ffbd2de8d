#pragma once

#include "framework/core/String.h"

#include <functional>

namespace Ravo::Omk {

// The default order of the ordered containers: the value order of T.
template <class T>
struct Less {
    bool operator()(T const& a, T const& b) const { return a < b; }
};

// Pointers in address order.
template <class T>
struct Less<T*> {
    bool operator()(T* a, T* b) const noexcept { return std::less<T*>()(a, b); }
};

// Strings by String::Compare: byte-wise and case-sensitive.
template <>
struct Less<String> {
    bool operator()(String const& a, String const& b) const noexcept { return a.Compare(b) < 0; }
};

}
