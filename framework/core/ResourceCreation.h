#pragma once

#include <memory>
#include <utility>

namespace Ravo::Omk {

// The body of a system's or an engine's create function: runs createBase (the
// create function of the class it derives from, or its own set-up) on given, or
// on a new T made from arguments when given is null. Returns the object, or null
// when createBase fails, deleting it then only when it was made here.
template <class T, class CreateBase, class... Arguments>
T* CreateOnBase(T* given, CreateBase&& createBase, Arguments&&... arguments)
{
    std::unique_ptr<T> made;
    if (!given) {
        made = std::make_unique<T>(std::forward<Arguments>(arguments)...);
        given = made.get();
    }
    if (!createBase(given))
        return nullptr;
    made.release();
    return given;
}

}
