/*
 * Keeps a scrolled control and its scroll tabs in agreement over one position and range per axis.
 * Attach makes the controls and looks up the tabs and the scrolled control among them. After that,
 * changes come in two ways: a tab reports a value, which moves the content through ApplyScroll, or
 * Tick notices a changed geometry. Both end in UpdateTabs, whose calls can lead back into
 * OnTabValueChanged, so a depth count and a cut flag bound the recursion.
 */
#include "product/GraphicalScrollControl.h"

#include "engine/ClassRegistrar.h"
#include "engine/ControlServices.h"
#include "engine/FragmentStream.h"
#include "engine/MessengerError.h"
#include "engine/Script.h"
#include "product/ScrollTabControl.h"

#include <algorithm>
#include <memory>

using Ravo::Omk::BasicVector;
using Ravo::Omk::Point;
using Ravo::Omk::Rect;
using Ravo::Omk::String;

namespace {

String const& GraphicalScrollControlClassName()
{
    static String const name("GraphicalScrollControl");
    return name;
}

ClassRegistrar const s_registrar(GraphicalScrollControlClassName(), &CreateGraphicalScrollControl);

// The range of one axis: how far the content reaches beyond the view.
std::uint32_t Range(std::int32_t content, std::int32_t view)
{
    // Content 800 wide in a view of 600 gives 200, and content that fits gives 0. The subtraction
    // is done in 64 bits because a negative view could overflow 32.
    return content > view ? std::uint32_t(std::int64_t(content) - view) : 0;
}

// The position that keeps its share of the old range in the new one, to the nearest whole
// number, halves upward.
std::uint32_t Rescaled(std::uint32_t position, std::uint32_t oldRange, std::uint32_t newRange)
{
    // Without an old range there is no share to keep, and the division below would be by zero.
    if (oldRange == 0)
        return 0;
    // Adding half the divisor rounds: position 50 of 200 in a new range of 101 is (5050 + 100) /
    // 200 = 25. The 64-bit product cannot overflow.
    return std::uint32_t((std::uint64_t(position) * newRange + oldRange / 2) / oldRange);
}

bool Contains(BasicVector<ScrollTabControl*> const& tabs, GraphicalControl const* control)
{
    return std::find(tabs.begin(), tabs.end(), control) != tabs.end();
}

}

GraphicalScrollControl::GraphicalScrollControl(String const& name, Messenger* parent, Script* script)
    : GraphicalControl(name, parent, script)
{
}

GraphicalScrollControl::~GraphicalScrollControl()
{
    // Before the scroll control leaves its own parent: the tabs tell it of changes while
    // they go.
    m_horizontalTabs.clear();
    m_verticalTabs.clear();
    m_scrolled = nullptr;
    // Parents stand before their children in the list, so going from the back deletes children
    // first. Each entry is taken out before its control is deleted, and a tab loses its owner
    // first so that it no longer refers to this half-destroyed object.
    while (!m_created.empty()) {
        Control* const control = m_created.back();
        m_created.pop_back();
        if (auto* const tab = dynamic_cast<ScrollTabControl*>(control))
            tab->SetOwner(nullptr);
        delete control;
    }
}

String const& GraphicalScrollControl::GetClassName() const
{
    return GraphicalScrollControlClassName();
}

bool GraphicalScrollControl::Init()
{
    if (!GraphicalControl::Init())
        return MessengerError::Fail();
    return true;
}

void GraphicalScrollControl::Tick()
{
    if (m_scrolled == nullptr || m_scrolled->GetParentControl() == nullptr)
        return;
    // ApplyScroll records the offset it sets, so a scroll made here is not taken for an outside
    // change on the next tick.
    if (m_scrolled->GetPosition() == m_offset && m_scrolled->GetSize() == m_contentSize
        && m_scrolled->GetParentControl()->GetSize() == m_viewSize)
        return;
    Measure();
    UpdateTabs();
    Invalidate();
}

bool GraphicalScrollControl::OnActivate()
{
    return true;
}

bool GraphicalScrollControl::Attach(GraphicalControl* parent, GraphicalControl* after)
{
    if (!GraphicalControl::Attach(parent, after))
        return MessengerError::Fail();
    Script* const script = GetDefiningScript();
    if (script == nullptr)
        return MessengerError::Fail();
    // Without a Messenger parent nothing is made, and the lookups below, which search only the
    // created controls, find nothing.
    if (GetParent() != nullptr) {
        ControlServices* const services = ControlServices::Current();
        if (services == nullptr
            || !services->CreateChildControls(script, GetName(), String("SubControl"), GetParent(), m_created, this))
            return MessengerError::Fail();
    }
    FindTabs(*script, String("HorizontalTab"), m_horizontalTabs);
    FindTabs(*script, String("VerticalTab"), m_verticalTabs);
    BasicVector<Fragment>* value = nullptr;
    if (script->GetFragments(GetName(), String("GraphicalControl"), value) && !value->empty()) {
        String name;
        // Only the first value of the key is used.
        FragmentStream(*value).ReadString(name);
        m_scrolled = FindCreatedControl(name);
    }
    // The geometry from the start: a tab that moves before the first tick scrolls the
    // content at its real size.
    if (m_scrolled != nullptr && m_scrolled->GetParentControl() != nullptr) {
        Measure();
        UpdateTabs();
    }
    SetTransparent(true);
    return true;
}

bool GraphicalScrollControl::HitTest(Point const&)
{
    return false;
}

void GraphicalScrollControl::Draw(Rect const&)
{
}

bool GraphicalScrollControl::ReloadGraphics()
{
    return true;
}

bool GraphicalScrollControl::OnTabValueChanged(std::uint32_t value, ScrollTabControl* tab)
{
    // The tabs' own changes come back here while UpdateTabs sets them; the exchange ends
    // once they agree. Tabs that never agree are cut off at the depth guard: no level of the
    // exchange sets a tab again until the outermost change has returned.
    if (m_tabDepth >= kMaxTabDepth) {
        m_tabExchangeCut = true;
        return true;
    }
    ++m_tabDepth;
    // Two separate tests, since one tab may be listed for both axes and then sets both positions.
    if (IsHorizontalTab(tab))
        m_horizontalPosition = value;
    if (IsVerticalTab(tab))
        m_verticalPosition = value;
    Invalidate();
    // The new position survives the rescaling inside as long as the range is unchanged; if the
    // content has been resized since the last measurement, it is scaled to the new range.
    ApplyScroll();
    // Only the outermost change lifts the cut; clearing it at an inner level would let the loops
    // in UpdateTabs start the exchange again.
    if (--m_tabDepth == 0)
        m_tabExchangeCut = false;
    return true;
}

bool GraphicalScrollControl::IsHorizontalTab(GraphicalControl const* control) const
{
    return Contains(m_horizontalTabs, control);
}

bool GraphicalScrollControl::IsVerticalTab(GraphicalControl const* control) const
{
    return Contains(m_verticalTabs, control);
}

bool GraphicalScrollControl::IsScrolledControl(GraphicalControl const* control) const
{
    return control != nullptr && control == m_scrolled;
}

GraphicalControl* GraphicalScrollControl::FindCreatedControl(String const& name) const
{
    for (Control* const control : m_created) {
        // The first match ends the search, even when it is not graphical and the result is null.
        if (control->GetName() == name)
            return dynamic_cast<GraphicalControl*>(control);
    }
    return nullptr;
}

bool GraphicalScrollControl::ApplyScroll()
{
    // Fresh sizes must come before the ranges. Without a scrolled control in a parent, the sizes
    // recorded last stay in use.
    if (m_scrolled != nullptr && m_scrolled->GetParentControl() != nullptr)
        Measure();
    UpdateRanges();
    // Scrolling right or down moves the content the other way: positions 120 and 30 place it at
    // (-120, -30). This replaces the offset that Measure has just read.
    m_offset = Point(-std::int32_t(m_horizontalPosition), -std::int32_t(m_verticalPosition));
    if (m_scrolled != nullptr)
        m_scrolled->SetPosition(m_offset);
    return UpdateTabs();
}

bool GraphicalScrollControl::UpdateTabs()
{
    // Repeating this after ApplyScroll changes nothing: with equal old and new ranges a position
    // comes out as itself, and a zero range gives 0.
    UpdateRanges();
    for (ScrollTabControl* const tab : m_horizontalTabs) {
        // Tested before each tab, because setting the previous one may have re-entered
        // OnTabValueChanged and reached the depth limit.
        if (m_tabExchangeCut)
            return true;
        // The maximum goes first, so the tab already has the new range when the position arrives.
        // Both members are read afresh for each tab, so later tabs get what a nested change has
        // stored.
        tab->SetMaxValue(m_horizontalRange);
        tab->SetValue(m_horizontalPosition);
    }
    for (ScrollTabControl* const tab : m_verticalTabs) {
        if (m_tabExchangeCut)
            return true;
        tab->SetMaxValue(m_verticalRange);
        tab->SetValue(m_verticalPosition);
    }
    return true;
}

void GraphicalScrollControl::FindTabs(Script& script, String const& key, Tabs& tabs)
{
    BasicVector<Fragment>* names = nullptr;
    if (!script.GetFragments(GetName(), key, names))
        return;
    for (Fragment const& name : *names) {
        auto* const tab = dynamic_cast<ScrollTabControl*>(FindCreatedControl(name.Text().ToString()));
        // A name listed twice adds its tab once.
        if (tab == nullptr || Contains(tabs, tab))
            continue;
        tabs.push_back(tab);
        tab->SetOwner(this);
    }
}

void GraphicalScrollControl::Measure()
{
    // Needs a scrolled control that has a parent; callers check both beforehand.
    m_offset = m_scrolled->GetPosition();
    m_contentSize = m_scrolled->GetSize();
    m_viewSize = m_scrolled->GetParentControl()->GetSize();
}

void GraphicalScrollControl::UpdateRanges()
{
    std::uint32_t const horizontal = Range(m_contentSize.x, m_viewSize.x);
    std::uint32_t const vertical = Range(m_contentSize.y, m_viewSize.y);
    // The positions are scaled before the ranges are overwritten, since the old range is the
    // divisor. When a range grows from 200 to 400, position 50 becomes 100.
    m_horizontalPosition = Rescaled(m_horizontalPosition, m_horizontalRange, horizontal);
    m_verticalPosition = Rescaled(m_verticalPosition, m_verticalRange, vertical);
    m_horizontalRange = horizontal;
    m_verticalRange = vertical;
}

Messenger* CreateGraphicalScrollControl(String const& name, Messenger* parent, Script* script)
{
    auto control = std::make_unique<GraphicalScrollControl>(name, parent, script);
    if (!control->Init())
        return nullptr;
    return control.release();
}
