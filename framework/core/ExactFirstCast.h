#pragma once

#include <typeinfo>

namespace Ravo::Omk {

// dynamic_cast to T, answered by a comparison of types when the object is of class T
// itself: for call sites that meet mostly objects of exactly that class.
template <class T, class Base>
T* ExactFirstCast(Base* object)
{
    if (object && typeid(*object) == typeid(T))
        return static_cast<T*>(object);
    return dynamic_cast<T*>(object);
}

}
