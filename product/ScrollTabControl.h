#pragma once

#include "product/ThumbControl.h"

#include <cstdint>

class GraphicalScrollControl;

// The thumb of a scroll bar: its value runs from 0 to the maximum that its scroll control
// sets (the scroll range), and every change of the value tells the scroll control that owns
// it, which moves the scrolled control and the other tabs to match. Scripts may set it with
// "MaxValue", "Value", "Strech" and "Offset" (each without an argument changes nothing). It
// sends no messages of its own, not even those of a press or release.
class ScrollTabControl : public ThumbControl {
public:
    // The tab under the parent (not owned) from its script (not owned; may be null), along the
    // axis, without an owner.
    ScrollTabControl(Ravo::Omk::String const& name, Messenger* parent, Script* script, Axis axis);
    ~ScrollTabControl() override;

    // "ScrollTabControl".
    Ravo::Omk::String const& GetClassName() const override;
    // "MaxValue" n, "Value" n, "Strech" b and "Offset" d, each repainting the tab when it
    // changes something; always true. Other messages go to the image control.
    bool HandleMessage(Fragment const& message, Messenger* sender) override;

    // The value lowered to the maximum; a new one is stored and told to the owner. True.
    bool SetValue(std::uint32_t value) override;

    // The scroll control told of every change (not owned; null for none).
    void SetOwner(GraphicalScrollControl* owner) { m_owner = owner; }
    GraphicalScrollControl* GetOwner() const { return m_owner; }

private:
    GraphicalScrollControl* m_owner = nullptr;
};

// The tab of a horizontal scroll bar, dragged along x: the class "HorizontalScrollTabControl".
class HorizontalScrollTabControl : public ScrollTabControl {
public:
    // A horizontal tab under the parent (not owned) from its script (not owned; may be null).
    HorizontalScrollTabControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);

    // "HorizontalScrollTabControl".
    Ravo::Omk::String const& GetClassName() const override;
};

// The tab of a vertical scroll bar, dragged along y: the class "VerticalScrollTabControl".
class VerticalScrollTabControl : public ScrollTabControl {
public:
    // A vertical tab under the parent (not owned) from its script (not owned; may be null).
    VerticalScrollTabControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);

    // "VerticalScrollTabControl".
    Ravo::Omk::String const& GetClassName() const override;
};
