#pragma once

#include <cstdint>

namespace Ravo::Omk {

struct InputDeviceEvent;

// Sees every event of the handle it is installed on before the handle processes it,
// and may change it; an event whose type it sets to 0 is not processed. Filters run in
// ascending order of their keys, which are unique on one handle. The handle does not
// own its filters.
class InputDeviceFilter {
public:
    explicit InputDeviceFilter(std::uint32_t orderKey);
    virtual ~InputDeviceFilter();

    std::uint32_t OrderKey() const { return m_orderKey; }

    // Does nothing in the base.
    virtual void Filter(InputDeviceEvent& event);

private:
    std::uint32_t m_orderKey;
};

// Orders filters by their keys, ascending, as unsigned numbers.
// Transparent, so that a set of filters is searched by a key alone.
struct InputDeviceFilterSort {
    using is_transparent = void;

    bool operator()(InputDeviceFilter const* a, InputDeviceFilter const* b) const
    {
        return a->OrderKey() < b->OrderKey();
    }
    bool operator()(InputDeviceFilter const* a, std::uint32_t key) const { return a->OrderKey() < key; }
    bool operator()(std::uint32_t key, InputDeviceFilter const* b) const { return key < b->OrderKey(); }
};

}
