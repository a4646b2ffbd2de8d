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
    virtual ~BasicContainer() = default;
};

}
