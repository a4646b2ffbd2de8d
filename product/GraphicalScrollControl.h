#pragma once

#include "app/display/GraphicalControl.h"
#include "framework/core/BasicVector.h"
#include "framework/core/Point.h"

#include <cstdint>

class ScrollTabControl;

// Shows a part of a larger control through its own rectangle. From its repeated key
// "SubControl" it makes its own controls (graphical children of it, Messenger children of
// its Messenger parent, so that scripts reach them by name beside it), owns them and deletes
// them, the newest first. Among them the key "GraphicalControl" names the scrolled control,
// and "HorizontalTab" and "VerticalTab" the scroll tabs of each axis; all three compare
// names exactly, letter case included, and skip names that find nothing fitting. Each tick
// it watches the scrolled control's position and size and the size of its parent (the
// view); the scroll range of an axis is the content's extent beyond the view's, and every
// tab gets the range as its maximum and the position as its value. A tab's new value moves
// the scrolled control so that the matching part shows. The scroll control draws nothing
// and is never hit.
class GraphicalScrollControl : public GraphicalControl {
public:
    // Tab changes and tab updates call each other; deeper than this the exchange stops until
    // the outermost change has returned.
    static constexpr unsigned kMaxTabDepth = 16;

    // The control under the parent (not owned) from its script (not owned; may be null),
    // with nothing made, found or scrolled.
    GraphicalScrollControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
    // Deletes the controls it made, the newest first.
    ~GraphicalScrollControl() override;

    // "GraphicalScrollControl".
    Ravo::Omk::String const& GetClassName() const override;
    // The control's Init; MessengerError::kGeneralFailure and false when it fails.
    bool Init() override;
    // Compares the scrolled control's position and size and its parent's size with those
    // recorded; on a change records them and brings the tabs up to date.
    void Tick() override;
    // Accepts.
    bool OnActivate() override;
    // The control's Attach, then its "SubControl" controls (with a Messenger parent), the
    // tabs and the scrolled control, whose geometry is recorded and given to the tabs. False
    // after a report (MessengerError::kGeneralFailure) when the Attach fails, without a
    // script, or when a control cannot be made.
    bool Attach(GraphicalControl* parent, GraphicalControl* after) override;
    // Never hit.
    bool HitTest(Ravo::Omk::Point const& point) override;
    // Draws nothing.
    void Draw(Ravo::Omk::Rect const& clip) override;
    // Has no pictures; true.
    bool ReloadGraphics() override;

    // A tab's new value: the position of each axis that the tab scrolls, then ApplyScroll.
    // True.
    virtual bool OnTabValueChanged(std::uint32_t value, ScrollTabControl* tab);
    // Whether the control is among the horizontal tabs, the vertical tabs, or the scrolled
    // control.
    virtual bool IsHorizontalTab(GraphicalControl const* control) const;
    virtual bool IsVerticalTab(GraphicalControl const* control) const;
    virtual bool IsScrolledControl(GraphicalControl const* control) const;
    // The first control made whose name is exactly the text, letter case included, when it
    // is graphical; null otherwise.
    virtual GraphicalControl* FindCreatedControl(Ravo::Omk::String const& name) const;
    // Takes the scrolled control's size and its view's afresh, updates the ranges, moves the
    // scrolled control to minus the positions and brings the tabs up to date. True.
    virtual bool ApplyScroll();
    // Updates the ranges, then gives every tab its axis's range as maximum and position as
    // value. True.
    virtual bool UpdateTabs();

    // The positions and ranges of the two axes.
    std::uint32_t GetHorizontalPosition() const { return m_horizontalPosition; }
    std::uint32_t GetHorizontalRange() const { return m_horizontalRange; }
    std::uint32_t GetVerticalPosition() const { return m_verticalPosition; }
    std::uint32_t GetVerticalRange() const { return m_verticalRange; }
    // The scrolled control (not owned by the caller), or null.
    GraphicalControl* GetScrolledControl() const { return m_scrolled; }
    // Every control made, parents before their children.
    Ravo::Omk::BasicVector<Control*> const& GetCreatedControls() const { return m_created; }

private:
    using Tabs = Ravo::Omk::BasicVector<ScrollTabControl*>;

    // Adds the created tabs that the key's values name to the tabs, as their owner.
    void FindTabs(Script& script, Ravo::Omk::String const& key, Tabs& tabs);
    // Records the scrolled control's position, its size and its parent's size.
    void Measure();
    // The range of each axis from the recorded sizes, each position keeping its share.
    void UpdateRanges();

    Ravo::Omk::BasicVector<Control*> m_created;
    std::uint32_t m_horizontalPosition = 0;
    std::uint32_t m_horizontalRange = 0;
    std::uint32_t m_verticalPosition = 0;
    std::uint32_t m_verticalRange = 0;
    Ravo::Omk::Point m_offset;
    Ravo::Omk::Point m_contentSize;
    Ravo::Omk::Point m_viewSize;
    Tabs m_horizontalTabs;
    Tabs m_verticalTabs;
    GraphicalControl* m_scrolled = nullptr;
    // How deep tab changes nest now, and whether the guard cut the exchange off.
    unsigned m_tabDepth = 0;
    bool m_tabExchangeCut = false;
};

// The creator of the class "GraphicalScrollControl": the control after its Init, or null
// after the Init's report. The caller owns the object; its parent owns it once it is linked.
Messenger* CreateGraphicalScrollControl(Ravo::Omk::String const& name, Messenger* parent, Script* script);
