#pragma once

namespace Ravo::Omk {

// A standard container with a virtual destructor and nothing else added; it is used through
// the standard container's own interface. BasicList, BasicDeque, BasicSet, BasicMultiset and
// BasicMap name its instances; BasicVector derives from it.
template <class Standard>
class BasicContainer : public Standard {
public:
    using Standard::Standard;

    BasicContainer() = default;
    BasicContainer(BasicContainer const&) = default;
    BasicContainer(BasicContainer&&) = default;
    BasicContainer& operator=(BasicContainer const&) = default;
    BasicContainer& operator=(BasicContainer&&) = default;
    // Destroys the elements; a container of pointers frees the pointers only.
    virtual ~BasicContainer();
};

// Defined outside the class so that a container may be a member of its own element type
// (a tree node holding its children): defined inside, some compilers instantiate it with the
// class, while the element type is still incomplete.
template <class Standard>
BasicContainer<Standard>::~BasicContainer() = default;

}
