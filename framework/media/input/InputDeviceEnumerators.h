#pragma once

#include "framework/core/ResourceEnumerator.h"

#include <cstdint>

namespace Ravo::Omk {

// Tells every Keyboard on a handle that a key went down or up.
class KeyboardKeyEnumerator : public ResourceEnumerator {
public:
    KeyboardKeyEnumerator(std::uint32_t code, bool pressed);
    // OnKeyDown or OnKeyUp of a Keyboard; other front objects are passed over.
    void Visit(Resource* resource) override;

private:
    std::uint32_t m_code;
    bool m_pressed;
};

// Tells every Mouse on a handle that a button went down or up.
class MouseButtonEnumerator : public ResourceEnumerator {
public:
    MouseButtonEnumerator(std::uint32_t button, bool pressed);
    // OnButtonDown or OnButtonUp of a Mouse; other front objects are passed over.
    void Visit(Resource* resource) override;

private:
    std::uint32_t m_button;
    bool m_pressed;
};

// Tells every Mouse on a handle how its axes moved.
class MouseAxisEnumerator : public ResourceEnumerator {
public:
    MouseAxisEnumerator(std::int32_t dx, std::int32_t dy, std::int32_t dz);
    // OnAxisMoved of a Mouse for the axes 0, 1 and 2 in turn, each only when it moved.
    void Visit(Resource* resource) override;

private:
    std::int32_t m_deltas[3];
};

}
